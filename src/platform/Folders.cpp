#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Folders {

QString Preferences() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString Desktop() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString Resources() {
    const QString overridden = qEnvironmentVariable("TREVINDO_RESOURCES");
    if (!overridden.isEmpty()) return QDir::cleanPath(overridden);
    QDir dir(QCoreApplication::applicationDirPath());
    return QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../Resources")));
}

QString GetFolderItem(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return {};
    const QFileInfo info(path);
    if (!info.exists()) return {};
    return info.absoluteFilePath();
}

QString WhyUnwritable(const QString& path) {
    // By the effective ids, which the writes themselves go by.
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0) return {};
    return QString::fromLocal8Bit(std::strerror(errno));
}

void RemoveDeadLink(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(name.constData(), &st) != 0 &&
        (errno == ENOENT || errno == ELOOP || errno == ENOTDIR))
        ::unlink(name.constData());
}

bool CreatePrivateFile(const QString& path) {
    RemoveDeadLink(path);
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    return fd >= 0 && ::close(fd) == 0;
}

void MakePrivate(const QString& file) {
    const QByteArray name = QFile::encodeName(file);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0 && (st.st_mode & 07177) != 0) ::chmod(name.constData(), 0600);
}

} // namespace Folders

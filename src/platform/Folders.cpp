/*
 * Finds the user's folders through Qt, and works on settings items named by a folder descriptor
 * held open and a name in it, using the *at calls so that the folder's path is never used again.
 * An empty name stands for the folder itself, as ".". CreatePrivateFile first removes a dead link
 * at the name, so that its O_EXCL create puts the file in the link's place.
 */
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <dirent.h>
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
    // An executable in "/b/MacOS" gives "/b/MacOS/../Resources", which cleanPath turns into
    // "/b/Resources".
    return QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../Resources")));
}

QString GetFolderItem(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return {};
    const QFileInfo info(path);
    if (!info.exists()) return {};
    return info.absoluteFilePath();
}

namespace {
const char* NameIn(const QByteArray& name) {
    return name.isEmpty() ? "." : name.constData();
}
} // namespace

QString WhyUnwritable(int folder, const QByteArray& name) {
    // By the effective ids, which the writes themselves go by.
    if (::faccessat(folder, NameIn(name), W_OK, AT_EACCESS) == 0) return {};
    return QString::fromLocal8Bit(std::strerror(errno));
}

QList<QByteArray> Names(int folder) {
    QList<QByteArray> names;
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Once fdopendir succeeds, the descriptor belongs to the listing and closedir closes it; only
    // when fdopendir fails is it closed here.
    DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!listing) {
        if (fd >= 0) ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(listing))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names << QByteArray(entry->d_name);
    ::closedir(listing);
    return names;
}

bool Exists(int folder, const QByteArray& name) {
    struct stat st {};
    return ::fstatat(folder, NameIn(name), &st, 0) == 0;
}

void RemoveDeadLink(int folder, const QByteArray& name) {
    struct stat st {};
    // The link is removed only where following it fails with ENOENT, ELOOP or ENOTDIR; a link that
    // leads to something, or a failure such as EACCES, leaves it in place.
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode) &&
        ::fstatat(folder, name.constData(), &st, 0) != 0 &&
        (errno == ENOENT || errno == ELOOP || errno == ENOTDIR))
        ::unlinkat(folder, name.constData(), 0);
}

bool CreatePrivateFile(int folder, const QByteArray& name) {
    RemoveDeadLink(folder, name);
    const int fd =
        ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    return fd >= 0 && ::close(fd) == 0;
}

void MakePrivate(int folder, const QByteArray& name) {
    // The file at the name itself, never what a link there leads to, and never waiting on a lease.
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    // Mode 0644 masks to 0044, so it becomes 0600; modes 0600 and 0400 mask to 0 and are left
    // unchanged.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07177) != 0)
        ::fchmod(fd, 0600);
    ::close(fd);
}

} // namespace Folders

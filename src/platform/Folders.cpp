#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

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

bool MakePrivateFolder(const QString& path) {
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent)) return false;
    return QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool CreatePrivateFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner);
}

void MakePrivate(const QString& file) {
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace Folders

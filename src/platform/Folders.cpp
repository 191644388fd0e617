#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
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

} // namespace Folders

#include "platform/DesktopServices.h"

#include "platform/Process.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>

#ifndef Q_OS_MACOS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace {

// A leading "-" makes a program read the text as an option ("xdg-open --help" prints its usage).
bool ReadAsOption(const QString& text) {
    return text.startsWith(u'-');
}

void StartOpener(const QStringList& arguments) {
    // Whether the opener could be started, and what it then does, is its own matter: nothing that it
    // reports is read.
    Process::Start(DesktopServices::Opener(), arguments);
}

#ifndef Q_OS_MACOS
void LaunchDesktopEntry(const QString& path) {
    if (Process::Start(QStringLiteral("gio"), {QStringLiteral("launch"), path}) != ENOENT) return;
    // gtk-launch knows an entry only by its id, the file name, and finds it in the data folders.
    const QString id = QFileInfo(path).fileName();
    if (!ReadAsOption(id)) Process::Start(QStringLiteral("gtk-launch"), {id});
}
#endif

} // namespace

namespace DesktopServices {

QString Opener() {
#ifdef Q_OS_MACOS
    return QStringLiteral("open");
#else
    return QStringLiteral("xdg-open");
#endif
}

void OpenUrl(const QString& address) {
    if (!ReadAsOption(address)) StartOpener({address});
}

void Launch(const QString& path) {
    if (!ReadAsOption(path)) StartOpener({path});
}

void LaunchApplication(const QString& path) {
#ifdef Q_OS_MACOS
    Launch(path);
#else
    if (ReadAsOption(path)) return;
    const QFileInfo item(path);
    if (item.isFile() && path.endsWith(QLatin1String(".desktop"))) {
        LaunchDesktopEntry(path);
        return;
    }
    // A file that the system refuses to run as a program (a document with the executable bit, as
    // every file on some drives has) is a document after all.
    if (item.isFile() && item.isExecutable() && Process::Start(path, {}) != ENOEXEC) return;
    Launch(path);
#endif
}

void Reveal(const QString& path) {
    if (ReadAsOption(path)) return;
#ifdef Q_OS_MACOS
    StartOpener({QStringLiteral("-R"), path});
#else
    const QString parent = QFileInfo(path).absolutePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Launch(parent);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Asked without waiting: a file manager started by the call can take a while to answer, and the
    // window should not freeze meanwhile. Only a refused call falls back to the parent folder.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, QCoreApplication::instance(),
                     [parent](QDBusPendingCallWatcher* w) {
                         if (QDBusPendingReply<>(*w).isError()) Launch(parent);
                         w->deleteLater();
                     });
#endif
}

} // namespace DesktopServices

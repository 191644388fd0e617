#include "platform/DesktopServices.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#ifndef Q_OS_MACOS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace {

void StartOpener(const QStringList& arguments) {
    // Whether the opener could be started, and what it then does, is its own matter: nothing that it
    // reports is read.
    QProcess::startDetached(DesktopServices::Opener(), arguments);
}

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
    StartOpener({address});
}

void Launch(const QString& path) {
    StartOpener({path});
}

void Reveal(const QString& path) {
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

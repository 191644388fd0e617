// The session-bus module: the file manager's ShowItems call through QtDBus, loaded at the first
// reveal so that the bus libraries stay out of start-up.

#include "platform/ModuleInterfaces.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

extern "C" Q_DECL_EXPORT bool trevindo_dbus_show_items(const QStringList& uris,
                                                       std::function<void()> refused) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    // Asked without waiting: a file manager started by the call can take a while to answer, and the
    // window should not freeze meanwhile.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, QCoreApplication::instance(),
                     [refused = std::move(refused)](QDBusPendingCallWatcher* w) {
                         if (QDBusPendingReply<>(*w).isError()) refused();
                         w->deleteLater();
                     });
    return true;
}

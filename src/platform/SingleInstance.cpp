#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {

// The user's runtime folder: XDG_RUNTIME_DIR, private to the user (Qt makes or checks it 0700).
QString RuntimeFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder;
}

const QByteArray kActivate = QByteArrayLiteral("activate\n");

} // namespace

QString SingleInstance::LockPathFor(const QString& name) {
    return QDir(RuntimeFolder()).absoluteFilePath(name + QStringLiteral(".lock"));
}

SingleInstance::SingleInstance(const QString& name)
    : lockPath_(LockPathFor(name)),
      socketPath_(QDir(RuntimeFolder()).absoluteFilePath(name + QStringLiteral(".socket"))),
      lock_(lockPath_) {
    // Only a holder that is gone makes the lock stale, never its age: the program may run for weeks.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
    server_.reset();
    if (claimed_) lock_.unlock();
}

bool SingleInstance::Claim() {
    if (claimed_) return true;
    if (!lock_.tryLock(0)) return false;
    claimed_ = true;
    // A socket file left by a holder that crashed would make listening fail; the lock says it is ours.
    QLocalServer::removeServer(socketPath_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::Accept);
    if (!server_->listen(socketPath_))
        qWarning("The one-instance socket %s cannot listen: %s", qPrintable(socketPath_),
                 qPrintable(server_->errorString()));
    return true;
}

void SingleInstance::Accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) return;
            if (socket->readLine() == kActivate) emit Activated();
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::HandOver(int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kActivate);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // The running instance hangs up once it has read the request.
    socket.waitForDisconnected(timeoutMs);
    return true;
}

SingleInstance::Outcome SingleInstance::ClaimOrHandOver(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (Claim()) return Outcome::Claimed;
        if (HandOver(int(qBound(qint64(100), deadline.remainingTime(), qint64(1000)))))
            return Outcome::HandedOver;
        // The holder is starting or ending: its socket is not there yet or any more.
        if (deadline.hasExpired()) return Outcome::Unreachable;
        QThread::msleep(100);
    }
}

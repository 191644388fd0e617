#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0 // where it is missing, SO_NOSIGPIPE on the socket does its work
#endif

namespace {

// The user's runtime folder: XDG_RUNTIME_DIR, private to the user (Qt makes or checks it 0700).
QString RuntimeFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder;
}

const QByteArray kActivate = QByteArrayLiteral("activate\n");

// A stream socket of the Unix domain that no child inherits and that never blocks; -1 on failure.
int MakeSocket() {
    int type = SOCK_STREAM;
#ifdef SOCK_CLOEXEC
    type |= SOCK_CLOEXEC | SOCK_NONBLOCK;
#endif
    const int fd = ::socket(AF_UNIX, type, 0);
    if (fd < 0) return -1;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
#ifdef SO_NOSIGPIPE
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
    return fd;
}

// The socket's address; false when the path is too long for one.
bool AddressOf(const QString& path, sockaddr_un* address) {
    const QByteArray file = QFile::encodeName(path);
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (file.size() >= qsizetype(sizeof address->sun_path)) return false;
    std::memcpy(address->sun_path, file.constData(), size_t(file.size()));
    return true;
}

// Waits until the socket is ready for `events` or the deadline passes; false on the deadline.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, int(qMax(qint64(0), deadline.remainingTime())));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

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
    StopListening();
    if (claimed_) lock_.unlock();
}

void SingleInstance::StopListening() {
    serverNotifier_.reset();
    if (server_ >= 0) ::close(server_);
    server_ = -1;
}

bool SingleInstance::Claim() {
    if (claimed_) return true;
    if (!lock_.tryLock(0)) return false;
    claimed_ = true;
    // A socket file left by a holder that crashed would make listening fail; the lock says it is ours.
    const QByteArray file = QFile::encodeName(socketPath_);
    ::unlink(file.constData());
    sockaddr_un address;
    const char* failure = nullptr;
    server_ = MakeSocket();
    if (server_ < 0)
        failure = "no socket";
    else if (!AddressOf(socketPath_, &address))
        failure = "the path is too long";
    // The socket is the user's alone; nobody can connect between binding and listening.
    else if (::bind(server_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
             ::chmod(file.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(server_, 16) != 0)
        failure = std::strerror(errno);
    if (failure) {
        qWarning("The one-instance socket %s cannot listen: %s", qPrintable(socketPath_), failure);
        StopListening();
        return true;
    }
    if (QCoreApplication::instance()) Answer();
    return true;
}

void SingleInstance::Answer() {
    if (server_ < 0 || serverNotifier_) return;
    serverNotifier_ = std::make_unique<QSocketNotifier>(server_, QSocketNotifier::Read);
    connect(serverNotifier_.get(), &QSocketNotifier::activated, this, &SingleInstance::Accept);
}

void SingleInstance::Accept() {
    for (;;) {
        const int client = ::accept(server_, nullptr, nullptr);
        if (client < 0) return; // none waiting any more
        ::fcntl(client, F_SETFD, FD_CLOEXEC);
        ::fcntl(client, F_SETFL, ::fcntl(client, F_GETFL) | O_NONBLOCK);
        // Read up to the request's line end, then hang up; the notifier, a child of this object, goes
        // with it, and the connection with the notifier.
        auto* notifier = new QSocketNotifier(client, QSocketNotifier::Read, this);
        auto received = std::make_shared<QByteArray>();
        auto hangUp = [notifier] {
            notifier->setEnabled(false);
            notifier->deleteLater();
        };
        QObject::connect(notifier, &QObject::destroyed, [client] { ::close(client); });
        connect(notifier, &QSocketNotifier::activated, this, [this, client, received, hangUp] {
            char buffer[64];
            for (;;) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n > 0) {
                    received->append(buffer, n);
                    const qsizetype end = received->indexOf('\n');
                    if (end < 0 && received->size() < 256) continue;
                    if (received->left(end + 1) == kActivate) emit Activated();
                } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                    return; // more to come
                }
                hangUp(); // the line, its end, or a failure
                return;
            }
        });
    }
}

bool SingleInstance::HandOver(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    sockaddr_un address;
    if (!AddressOf(socketPath_, &address)) return false;
    const int fd = MakeSocket();
    if (fd < 0) return false;
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Nobody listens (yet or any more), or the listener's queue is full: the caller tries again.
        if (errno != EINPROGRESS) return false;
        int error = 0;
        socklen_t size = sizeof error;
        if (!WaitFor(fd, POLLOUT, deadline) || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 ||
            error != 0)
            return false;
    }
    for (qsizetype sent = 0; sent < kActivate.size();) {
        const ssize_t n =
            ::send(fd, kActivate.constData() + sent, size_t(kActivate.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        const bool later = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
        if (!later || !WaitFor(fd, POLLOUT, deadline)) return false;
    }
    // The running instance hangs up once it has read the request.
    while (WaitFor(fd, POLLIN, deadline)) {
        char byte;
        const ssize_t n = ::recv(fd, &byte, 1, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
    }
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

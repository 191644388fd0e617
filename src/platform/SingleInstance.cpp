#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0 // where it is missing, SO_NOSIGPIPE on the socket does its work
#endif

namespace {

// Why `path` may not hold the lock and the socket; empty when it may: a real folder (a link could be
// turned elsewhere), the user's own, and closed to everyone else.
QString Unfit(const QByteArray& path) {
    struct stat info;
    if (::lstat(path.constData(), &info) != 0) return QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(info.st_mode)) return QStringLiteral("it is a link");
    if (!S_ISDIR(info.st_mode)) return QStringLiteral("it is not a folder");
    if (info.st_uid != ::geteuid()) return QStringLiteral("it belongs to another user");
    if (info.st_mode & (S_IRWXG | S_IRWXO))
        return QStringLiteral("others have access to it (mode %1)")
            .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

struct RuntimeFolder {
    QString path;
    QString problem; // why it may not be used; empty when it may
};

// The user's runtime folder: XDG_RUNTIME_DIR where it is set and private, or else a folder of the
// user's own in the temporary folder, made private from the start. One that is there already is
// checked, never trusted or changed: another user may have made it first.
RuntimeFolder FindRuntimeFolder() {
    const QByteArray given = qgetenv("XDG_RUNTIME_DIR");
    if (!given.isEmpty() && Unfit(given).isEmpty()) return {QFile::decodeName(given), {}};
    QString application = QCoreApplication::applicationName();
    if (application.isEmpty()) application = QStringLiteral("runtime");
    const QString path = QDir::tempPath() + u'/' + application + u'-' + QString::number(::geteuid());
    const QByteArray folder = QFile::encodeName(path);
    QString problem;
    if (::mkdir(folder.constData(), S_IRWXU) != 0 && errno != EEXIST)
        problem = QString::fromLocal8Bit(std::strerror(errno));
    else
        problem = Unfit(folder);
    if (!problem.isEmpty())
        problem = QStringLiteral("the folder %1 cannot hold the lock file (%2)").arg(path, problem);
    return {path, problem};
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

// Whether the open file is still the one at `path`.
bool SameFile(int fd, const QByteArray& path) {
    struct stat opened, named;
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

QString SingleInstance::LockPathFor(const QString& name) {
    return QDir(FindRuntimeFolder().path).absoluteFilePath(name + QStringLiteral(".lock"));
}

SingleInstance::SingleInstance(const QString& name) : acceptRetry_(new QTimer(this)) {
    const RuntimeFolder folder = FindRuntimeFolder();
    folderProblem_ = folder.problem;
    lockPath_ = QDir(folder.path).absoluteFilePath(name + QStringLiteral(".lock"));
    socketPath_ = QDir(folder.path).absoluteFilePath(name + QStringLiteral(".socket"));
    acceptRetry_->setSingleShot(true);
    acceptRetry_->setInterval(kAcceptRetryMs);
    connect(acceptRetry_, &QTimer::timeout, this, &SingleInstance::WatchServer);
}

SingleInstance::~SingleInstance() {
    StopAnswering();
    Unlock();
}

void SingleInstance::StopAnswering() {
    acceptRetry_->stop();
    serverNotifier_.reset();
    // The peers' notifiers close their connections as they go.
    qDeleteAll(findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly));
    peers_ = 0;
    if (server_ >= 0) ::close(server_);
    server_ = -1;
    // The lock is still held: the socket file is this instance's and nobody else's to remove.
    if (bound_) ::unlink(QFile::encodeName(socketPath_).constData());
    bound_ = false;
}

void SingleInstance::Unlock() {
    if (lockFd_ < 0) return;
    // Removed before it is let go, so that a waiting successor never locks a file that is about to
    // go; and only while it is still this instance's file.
    const QByteArray file = QFile::encodeName(lockPath_);
    if (SameFile(lockFd_, file)) ::unlink(file.constData());
    ::close(lockFd_);
    lockFd_ = -1;
}

bool SingleInstance::Claim() {
    if (Claimed()) return true;
    error_.clear();
    if (!folderProblem_.isEmpty()) {
        error_ = folderProblem_;
        return false;
    }
    const QByteArray lockFile = QFile::encodeName(lockPath_);
    const auto cannotMake = [this](int failure) {
        error_ = QStringLiteral("the lock file %1 could not be made (%2)")
                     .arg(lockPath_, QString::fromLocal8Bit(std::strerror(failure)));
        return false;
    };
    // A holder that ends removes the file before it lets go of the lock: a lock taken on a file that is
    // no longer at the path holds nothing, and is taken again on the file that is there now.
    for (int attempt = 0; attempt < 8 && lockFd_ < 0; ++attempt) {
        // Private from its first byte; never made through a link.
        const int fd =
            ::open(lockFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        if (fd < 0) return cannotMake(errno);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int failure = errno;
            ::close(fd);
            if (failure == EWOULDBLOCK || failure == EAGAIN || failure == EINTR) return false; // held
            return cannotMake(failure);
        }
        if (SameFile(fd, lockFile))
            lockFd_ = fd;
        else
            ::close(fd);
    }
    if (lockFd_ < 0) return false; // others keep taking and freeing it: as good as held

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
    else if (::bind(server_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        failure = std::strerror(errno);
    if (!failure) {
        bound_ = true;
        // The socket is the user's alone; nobody can connect between binding and listening.
        if (::chmod(file.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(server_, 16) != 0)
            failure = std::strerror(errno);
    }
    if (failure) {
        qWarning("The one-instance socket %s cannot listen: %s", qPrintable(socketPath_), failure);
        StopAnswering();
        return true;
    }
    if (QCoreApplication::instance()) Answer();
    return true;
}

void SingleInstance::Answer() {
    if (server_ < 0 || serverNotifier_) return;
    serverNotifier_ = std::make_unique<QSocketNotifier>(server_, QSocketNotifier::Read);
    connect(serverNotifier_.get(), &QSocketNotifier::activated, this, &SingleInstance::Accept);
    WatchServer();
}

void SingleInstance::WatchServer() {
    // Not while a few peers are being served (the rest wait in the queue), nor while accepting has
    // just failed: the socket stays readable, and watching it would wake the loop at once, forever.
    if (serverNotifier_) serverNotifier_->setEnabled(peers_ < kMaxPeers && !acceptRetry_->isActive());
}

void SingleInstance::Accept() {
    while (peers_ < kMaxPeers) {
        const int client = ::accept(server_, nullptr, nullptr);
        if (client >= 0) {
            Serve(client);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED) continue;
        // Anything but an empty queue (no descriptor or memory left): the peer stays queued and is
        // tried again a little later.
        if (errno != EAGAIN && errno != EWOULDBLOCK) acceptRetry_->start();
        break;
    }
    WatchServer();
}

void SingleInstance::Serve(int client) {
    ::fcntl(client, F_SETFD, FD_CLOEXEC);
    ::fcntl(client, F_SETFL, ::fcntl(client, F_GETFL) | O_NONBLOCK);
    ++peers_;
    // Read up to the request's line end, then hang up; the notifier, a child of this object, goes with
    // it, and the connection with the notifier. A peer that is slow to send its line is hung up on: it
    // would hold one of the few places.
    auto* notifier = new QSocketNotifier(client, QSocketNotifier::Read, this);
    QObject::connect(notifier, &QObject::destroyed, [client] { ::close(client); });
    auto* deadline = new QTimer(notifier);
    deadline->setSingleShot(true);
    auto received = std::make_shared<QByteArray>();
    auto hangUp = [this, notifier, deadline] {
        if (!notifier->isEnabled()) return; // already
        notifier->setEnabled(false);
        deadline->stop();
        notifier->deleteLater();
        --peers_;
        WatchServer();
    };
    connect(deadline, &QTimer::timeout, this, hangUp);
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
    deadline->start(kPeerTimeoutMs);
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
        if (!error_.isEmpty()) return Outcome::Failed;
        if (HandOver(int(qBound(qint64(100), deadline.remainingTime(), qint64(1000)))))
            return Outcome::HandedOver;
        // The holder is starting or ending: its socket is not there yet or any more.
        if (deadline.hasExpired()) return Outcome::Unreachable;
        QThread::msleep(100);
    }
}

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
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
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

// Makes the folder and any missing parent, each for the user alone from its first byte; one that is
// there already is left as it is.
bool MakeFolders(const QByteArray& path) {
    if (::mkdir(path.constData(), S_IRWXU) == 0 || errno == EEXIST) return true;
    if (errno != ENOENT) return false;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0 || !MakeFolders(path.left(slash))) return false;
    return ::mkdir(path.constData(), S_IRWXU) == 0 || errno == EEXIST;
}

// The user's own cache folder: XDG_CACHE_HOME where it is an absolute path, else ".cache" in the
// home folder.
QString CacheFolder() {
    const QString given = qEnvironmentVariable("XDG_CACHE_HOME");
    if (QDir::isAbsolutePath(given)) return QDir::cleanPath(given);
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        if (const passwd* user = ::getpwuid(::geteuid())) home = QFile::decodeName(user->pw_dir);
    return QDir::cleanPath(home + QStringLiteral("/.cache"));
}

// The user's runtime folder: XDG_RUNTIME_DIR where it is set and private, or else a folder of the
// application's in the user's own cache folder, made private from the start. A shared place (the
// temporary folder) is never used: another user could make the folder there first and so keep the
// program from starting. One that is there already is checked, never trusted or changed.
RuntimeFolder FindRuntimeFolder() {
    const QByteArray given = qgetenv("XDG_RUNTIME_DIR");
    if (!given.isEmpty() && Unfit(given).isEmpty()) return {QFile::decodeName(given), {}};
    QString application = QCoreApplication::applicationName();
    if (application.isEmpty()) application = QStringLiteral("runtime");
    const QString path = CacheFolder() + u'/' + application + QStringLiteral("-runtime");
    const QByteArray folder = QFile::encodeName(path);
    QString problem;
    if (!MakeFolders(folder))
        problem = QString::fromLocal8Bit(std::strerror(errno));
    else
        problem = Unfit(folder);
    if (!problem.isEmpty())
        problem = QStringLiteral("the folder %1 cannot hold the lock file (%2)").arg(path, problem);
    return {path, problem};
}

const QByteArray kActivate = QByteArrayLiteral("activate\n");
// What the running instance writes back once its window has come forward.
const char kAnswer = '\n';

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

// Connects the socket, waiting by the deadline for a place in the listener's queue where it is full
// (launches at the same time, or peers that hold their places): the system lets the waiting
// connections in, in their order of arrival, as the listener takes connections from the queue. A
// non-blocking connect would be refused at once, and retrying it now and then would let others in
// first. False when nobody listens or the deadline passed.
bool ConnectBy(int fd, const sockaddr_un& address, const QDeadlineTimer& deadline) {
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const auto nonBlocking = qScopeGuard([fd, flags] { ::fcntl(fd, F_SETFL, flags); });
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0) return false; // a time limit of 0 would wait forever
        const timeval limit{time_t(left / 1000), suseconds_t(left % 1000 * 1000)};
        if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
        if (errno != EINTR) return false;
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
        if (::chmod(file.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(server_, kQueue) != 0)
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
                if (received->left(end + 1) == kActivate) {
                    emit Activated();
                    // Only now is the hand-over done: the later launch ends once it reads this.
                    ::send(client, &kAnswer, 1, MSG_NOSIGNAL);
                }
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                return; // more to come
            }
            hangUp(); // the line, its end, or a failure
            return;
        }
    });
    deadline->start(kPeerTimeoutMs);
}

bool SingleInstance::HandOver(const QDeadlineTimer& deadline) {
    sockaddr_un address;
    if (!AddressOf(socketPath_, &address)) return false;
    const int fd = MakeSocket();
    if (fd < 0) return false;
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    if (!ConnectBy(fd, address, deadline)) return false;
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
    // A request sent is not yet a request taken: the system queues it even for an instance that is
    // stopped or hangs. Done only once the instance has answered; a hang-up without the answer (the
    // instance ending) or silence until the deadline is no hand-over.
    while (WaitFor(fd, POLLIN, deadline)) {
        char byte;
        const ssize_t n = ::recv(fd, &byte, 1, 0);
        if (n == 1) return byte == kAnswer;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return false;
    }
    return false;
}

SingleInstance::Outcome SingleInstance::ClaimOrHandOver(int timeoutMs) {
    // One deadline for the whole: waiting for a place in the queue, sending, waiting for the answer,
    // and the retries while the holder is starting or ending.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (Claim()) return Outcome::Claimed;
        if (!error_.isEmpty()) return Outcome::Failed;
        if (HandOver(deadline)) return Outcome::HandedOver;
        if (deadline.hasExpired()) return Outcome::Unreachable;
        // The holder is starting or ending: its socket is not there yet or any more.
        QThread::msleep(ulong(qBound(qint64(1), deadline.remainingTime(), qint64(100))));
    }
}

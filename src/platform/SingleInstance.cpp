#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0 // where it is missing, SO_NOSIGPIPE on the socket does its work
#endif

namespace {

// The socket beside the settings; hidden, as it is no setting of the user.
constexpr char kSocketName[] = ".socket";

// Makes the folder and any missing parent, each for the user alone from its first byte; one that is
// there already is left as it is.
bool MakeFolders(const QByteArray& path) {
    if (::mkdir(path.constData(), S_IRWXU) == 0 || errno == EEXIST) return true;
    if (errno != ENOENT) return false;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0 || !MakeFolders(path.left(slash))) return false;
    return ::mkdir(path.constData(), S_IRWXU) == 0 || errno == EEXIST;
}

const QByteArray kActivate = QByteArrayLiteral("activate\n");
// What the running instance writes back once it has taken the request.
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

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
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
bool ConnectBy(int fd, const sockaddr* address, socklen_t length, const QDeadlineTimer& deadline) {
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const auto nonBlocking = qScopeGuard([fd, flags] { ::fcntl(fd, F_SETFL, flags); });
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0) return false; // a time limit of 0 would wait forever
        const timeval limit{time_t(left / 1000), suseconds_t(left % 1000 * 1000)};
        if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) return false;
        if (::connect(fd, address, length) == 0) return true;
        if (errno != EINTR) return false;
    }
}

enum class Request { Incomplete, Activate, Other };

// Reads what a peer has sent so far into `received`: its request once the line is whole; Other for a
// line that is no request or too long, a hang-up before the line's end, or a failure.
Request ReadRequest(int fd, QByteArray& received) {
    char buffer[64];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            received.append(buffer, n);
            const qsizetype end = received.indexOf('\n');
            if (end >= 0) return received.left(end + 1) == kActivate ? Request::Activate : Request::Other;
            if (received.size() >= 256) return Request::Other;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Request::Incomplete : Request::Other;
        }
    }
}

// Whether the process at the other end of the connected socket is this process's user. Asked of a
// socket that anyone may reach, so that neither end serves or believes another user.
bool SameUser(int fd) {
#ifdef SO_PEERCRED
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
#else
    uid_t user;
    gid_t group;
    return ::getpeereid(fd, &user, &group) == 0 && user == ::geteuid();
#endif
}

} // namespace

struct SingleInstance::Address {
    sockaddr_un address;
    socklen_t length;
    bool byName;
    const sockaddr* Generic() const { return reinterpret_cast<const sockaddr*>(&address); }
};

QString SingleInstance::SocketPathIn(const QString& folder) {
    return QDir(folder).absoluteFilePath(QLatin1String(kSocketName));
}

SingleInstance::SingleInstance(const QString& folder)
    : folder_(QDir(folder).absolutePath()), socketPath_(SocketPathIn(folder_)) {}

SingleInstance::~SingleInstance() {
    StopAnswering();
    // Closing the folder frees the lock.
    if (folderFd_ >= 0) ::close(folderFd_);
}

bool SingleInstance::OpenFolder() {
    if (folderFd_ >= 0) return true;
    const QByteArray folder = QFile::encodeName(folder_);
    const auto open = [&folder] { return ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); };
    folderFd_ = open();
    if (folderFd_ < 0 && errno == ENOENT && MakeFolders(folder)) folderFd_ = open();
    if (folderFd_ >= 0) return true;
    error_ = QStringLiteral("the settings folder %1 cannot be used (%2)").arg(folder_, SystemError(errno));
    return false;
}

// Named by its path where that fits in an address, else through the open folder, whose name in the
// process's own descriptor folder is short whatever the folder's path.
bool SingleInstance::AddressBeside(Address* address) const {
    for (const QByteArray& path :
         {QFile::encodeName(socketPath_),
          QByteArray("/proc/self/fd/") + QByteArray::number(folderFd_) + '/' + kSocketName}) {
        std::memset(address, 0, sizeof *address);
        address->address.sun_family = AF_UNIX;
        address->byName = false;
        if (path.size() >= qsizetype(sizeof address->address.sun_path)) continue;
        std::memcpy(address->address.sun_path, path.constData(), size_t(path.size()));
        address->length = sizeof address->address;
        return true;
    }
    return false;
}

// A name outside the file system (Linux's abstract socket names): the user, and the folder's device
// and inode, the same however the folder is reached.
bool SingleInstance::AddressByName(Address* address) const {
#ifdef Q_OS_LINUX
    struct stat folder;
    if (::fstat(folderFd_, &folder) != 0) return false;
    const QByteArray name = QStringLiteral("Trevindo/%1/%2/%3")
                                .arg(::geteuid())
                                .arg(qulonglong(folder.st_dev))
                                .arg(qulonglong(folder.st_ino))
                                .toLatin1();
    std::memset(address, 0, sizeof *address);
    address->address.sun_family = AF_UNIX;
    // The name starts after a leading zero byte and ends with the address's length.
    std::memcpy(address->address.sun_path + 1, name.constData(), size_t(name.size()));
    address->length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
    address->byName = true;
    return true;
#else
    Q_UNUSED(address);
    return false;
#endif
}

void SingleInstance::StopAnswering() {
    if (answering_.joinable()) {
        const char stop = 0;
        while (::write(wake_[1], &stop, 1) < 0 && errno == EINTR) {
        }
        answering_.join();
    }
    for (int& fd : wake_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    if (server_ >= 0) ::close(server_);
    server_ = -1;
    // The lock is still held: the socket file is this instance's and nobody else's to remove.
    if (bound_) ::unlinkat(folderFd_, kSocketName, 0);
    bound_ = false;
    byName_ = false;
}

bool SingleInstance::Claim() {
    if (Claimed()) return true;
    error_.clear();
    if (!OpenFolder()) return false;
    int failure;
    do {
        if (::flock(folderFd_, LOCK_EX | LOCK_NB) == 0) {
            locked_ = true;
            break;
        }
        failure = errno;
    } while (failure == EINTR);
    if (!locked_) {
        if (failure == EWOULDBLOCK || failure == EAGAIN) return false; // held
        error_ =
            QStringLiteral("the settings folder %1 cannot be locked (%2)").arg(folder_, SystemError(failure));
        return false;
    }
    if (const char* failed = Listen()) {
        qWarning("The one-instance socket for %s cannot listen: %s", qPrintable(folder_), failed);
        StopAnswering();
    } else if (QCoreApplication::instance()) {
        Answer();
    }
    return true;
}

const char* SingleInstance::Listen() {
    Address address;
    // A socket file left by a holder that crashed would make binding fail; the lock says it is ours.
    ::unlinkat(folderFd_, kSocketName, 0);
    if (AddressBeside(&address) && !ListenOn(address)) return nullptr;
    StopAnswering();
    if (!AddressByName(&address)) return "no socket can be made beside the settings";
    return ListenOn(address);
}

const char* SingleInstance::ListenOn(const Address& address) {
    server_ = MakeSocket();
    if (server_ < 0) return "no socket";
    if (::bind(server_, address.Generic(), address.length) != 0) return std::strerror(errno);
    bound_ = !address.byName;
    byName_ = address.byName;
    // The socket beside the settings is the user's alone; nobody can connect between binding and
    // listening.
    if (bound_ && ::fchmodat(folderFd_, kSocketName, S_IRUSR | S_IWUSR, 0) != 0) return std::strerror(errno);
    if (::listen(server_, kQueue) != 0) return std::strerror(errno);
    return nullptr;
}

void SingleInstance::Answer() {
    if (server_ < 0 || answering_.joinable()) return;
    if (::pipe2(wake_, O_CLOEXEC) != 0) {
        qWarning("The one-instance socket cannot answer: %s", std::strerror(errno));
        return;
    }
    answering_ = std::thread([this] { Serve(); });
}

// The answering thread: takes a few peers at a time, reads each one's request, answers it and has the
// interface come forward, and hangs up on a peer that is slow to send its line (it would hold one of
// the few places). Ends when told through the wake pipe.
void SingleInstance::Serve() {
    using Clock = std::chrono::steady_clock;
    struct Peer {
        int fd;
        Clock::time_point deadline;
        QByteArray received;
    };
    std::vector<Peer> peers;
    const auto hangUp = [&peers](size_t i) {
        ::close(peers[i].fd);
        peers.erase(peers.begin() + qsizetype(i));
    };
    // After a failed accept the socket stays readable: watching it would wake the loop at once, forever.
    Clock::time_point acceptAgain;
    for (;;) {
        const Clock::time_point now = Clock::now();
        const bool room = peers.size() < size_t(kMaxPeers);
        const bool accepting = room && now >= acceptAgain;
        std::vector<pollfd> watched{{wake_[0], POLLIN, 0}, {accepting ? server_ : -1, POLLIN, 0}};
        Clock::time_point next = Clock::time_point::max();
        if (room && !accepting) next = acceptAgain;
        for (const Peer& peer : peers) {
            watched.push_back({peer.fd, POLLIN, 0});
            next = std::min(next, peer.deadline);
        }
        int timeoutMs = -1;
        if (next != Clock::time_point::max())
            timeoutMs =
                int(std::chrono::ceil<std::chrono::milliseconds>(std::max(next - now, Clock::duration()))
                        .count());
        const int ready = ::poll(watched.data(), nfds_t(watched.size()), timeoutMs);
        if (ready < 0 && errno != EINTR)
            std::this_thread::sleep_for(std::chrono::milliseconds(kAcceptRetryMs));
        if (ready < 0) continue;
        if (watched[0].revents) return;

        // Each peer that sent something is read up to its request's line end, then hung up on.
        for (size_t i = peers.size(); i-- > 0;) {
            Peer& peer = peers[i];
            if (!watched[2 + i].revents) {
                if (Clock::now() >= peer.deadline) hangUp(i);
                continue;
            }
            const Request request = ReadRequest(peer.fd, peer.received);
            if (request == Request::Incomplete) continue;
            if (request == Request::Activate) {
                // Taken: the interface comes forward once its thread is free, and the later launch ends
                // now.
                emit Activated();
                ::send(peer.fd, &kAnswer, 1, MSG_NOSIGNAL);
            }
            hangUp(i); // the request, anything else, or a failure
        }

        if (!accepting || !watched[1].revents) continue;
        while (peers.size() < size_t(kMaxPeers)) {
            const int client = ::accept4(server_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client >= 0 && byName_ && !SameUser(client)) {
                ::close(client); // another user, who may reach a named socket but has nothing to ask
                continue;
            }
            if (client >= 0) {
                peers.push_back({client, Clock::now() + std::chrono::milliseconds(kPeerTimeoutMs), {}});
                continue;
            }
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Anything but an empty queue (no descriptor or memory left): the peer stays queued and is
            // tried again a little later.
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                acceptAgain = Clock::now() + std::chrono::milliseconds(kAcceptRetryMs);
            break;
        }
    }
}

bool SingleInstance::HandOver(const QDeadlineTimer& deadline) {
    if (!OpenFolder()) return false;
    Address beside, byName;
    const bool hasBeside = AddressBeside(&beside), hasByName = AddressByName(&byName);
    for (const Address* address : {hasBeside ? &beside : nullptr, hasByName ? &byName : nullptr}) {
        if (!address) continue;
        const int fd = MakeSocket();
        if (fd < 0) return false;
        const auto closing = qScopeGuard([fd] { ::close(fd); });
        if (!ConnectBy(fd, address->Generic(), address->length, deadline)) {
            if (deadline.hasExpired()) return false;
            continue; // nobody listens there: the instance may listen at the other place
        }
        // Anyone may listen at the name: only an instance of this user is asked.
        if (address->byName && !SameUser(fd)) return false;
        return Ask(fd, deadline);
    }
    return false;
}

bool SingleInstance::Ask(int fd, const QDeadlineTimer& deadline) {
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

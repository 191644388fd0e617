#include "platform/SingleInstance.h"

#include "platform/QuitState.h"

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
#include <utility>
#include <vector>

#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0 // where it is missing, SO_NOSIGPIPE on the socket does its work
#endif

namespace {

// The socket and the lock file beside the settings; hidden, as they are no settings of the user.
constexpr char kSocketName[] = ".socket";
constexpr char kLockName[] = ".lock";

// Makes the folder and any missing parent, each for the user alone from its first byte; one that is
// there already is left as it is. `made` tells whether the folder itself was made here.
bool MakeFolders(const QByteArray& path, bool* made = nullptr) {
    const auto makeIt = [&path, made] {
        const bool done = ::mkdir(path.constData(), S_IRWXU) == 0;
        if (made) *made = done;
        return done || errno == EEXIST;
    };
    if (makeIt()) return true;
    if (errno != ENOENT) return false;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0 || !MakeFolders(path.left(slash))) return false;
    return makeIt();
}

const QByteArray kActivate = QByteArrayLiteral("activate\n");
// What the running instance writes back once it has taken the request; or, once its quit has begun,
// that it is quitting: the later launch then waits for the lock and starts.
const char kAnswer = '\n';
const char kQuitting = 'q';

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

// Whether the process at the other end of the connected socket is this process's user: neither end
// serves or believes another user.
bool SameUser(int fd) {
    const LockHolder peer = LockHolders::OfPeer(fd);
    return peer.user && !peer.Stranger();
}

} // namespace

struct SingleInstance::Address {
    sockaddr_un address;
    socklen_t length;
    bool byName;
    const sockaddr* Generic() const { return reinterpret_cast<const sockaddr*>(&address); }
    // A socket name without its leading zero byte.
    QByteArray Name() const {
        return QByteArray(address.sun_path + 1, int(length - offsetof(sockaddr_un, sun_path) - 1));
    }
};

std::optional<LockHolder> SingleInstance::NameHolder(const Address& name) {
    const int fd = MakeSocket();
    if (fd < 0) return LockHolder{};
    // The listener's credentials where a connection can be had; else (nobody listens, or the queue is
    // full: anyone may fill it) the owner of the socket that holds the name, as the system lists it.
    std::optional<LockHolder> holder;
    if (::connect(fd, name.Generic(), name.length) == 0)
        holder = LockHolders::OfPeer(fd);
    else
        holder = LockHolders::OfSocketName(name.Name());
    ::close(fd);
    return holder;
}

std::optional<LockHolder> SingleInstance::CopyBeside() const {
    struct stat there;
    if (::fstatat(folderFd_, kSocketName, &there, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(there.st_mode))
        return std::nullopt;
    Address beside;
    const int fd = AddressBeside(&beside) ? MakeSocket() : -1;
    if (fd < 0) return std::nullopt;
    std::optional<LockHolder> copy;
    if (::connect(fd, beside.Generic(), beside.length) == 0) {
        if (const LockHolder peer = LockHolders::OfPeer(fd); peer.Own()) copy = peer;
    } else if ((errno == EAGAIN || errno == EWOULDBLOCK) && there.st_uid == ::geteuid()) {
        copy = LockHolder{0, there.st_uid}; // it listens, its queue full of launches
    }
    ::close(fd);
    return copy;
}

QString SingleInstance::SocketPathIn(const QString& folder) {
    return QDir(folder).absoluteFilePath(QLatin1String(kSocketName));
}

QString SingleInstance::LockPathIn(const QString& folder) {
    return QDir(folder).absoluteFilePath(QLatin1String(kLockName));
}

SingleInstance::SingleInstance(const QString& folder)
    : folder_(QDir(folder).absolutePath()), socketPath_(SocketPathIn(folder_)) {}

SingleInstance::~SingleInstance() {
    StopAnswering();
    // Closing them frees the lock.
    for (const int fd : {server_, lockFd_, folderFd_})
        if (fd >= 0) ::close(fd);
}

bool SingleInstance::OpenFolder() {
    if (folderFd_ >= 0) return true;
    const QByteArray folder = QFile::encodeName(folder_);
    const auto open = [&folder] { return ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); };
    folderFd_ = open();
    if (folderFd_ < 0 && errno == ENOENT && MakeFolders(folder, &madeFolder_)) folderFd_ = open();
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
    // A socket name that is the lock stays bound until this object ends.
    if (locking_ == Lock::Name && claimed_) return;
    if (server_ >= 0) ::close(server_);
    server_ = -1;
    // The lock is still held: the socket file is this instance's and nobody else's to remove.
    if (bound_) ::unlinkat(folderFd_, kSocketName, 0);
    bound_ = false;
    byName_ = false;
}

void SingleInstance::Release() {
    if (server_ >= 0) ::close(server_);
    server_ = -1;
    byName_ = false;
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    locking_ = Lock::None;
}

void SingleInstance::Withdraw() {
    const bool claimed = claimed_;
    claimed_ = false; // the name that is the lock goes too
    StopAnswering();
    // Only what is still the file that this instance made, and is locked by it.
    struct stat made, named;
    if (claimed && madeLock_ && lockFd_ >= 0 && ::fstat(lockFd_, &made) == 0 &&
        ::fstatat(folderFd_, kLockName, &named, AT_SYMLINK_NOFOLLOW) == 0 && made.st_dev == named.st_dev &&
        made.st_ino == named.st_ino)
        ::unlinkat(folderFd_, kLockName, 0);
    Release();
    // Left alone unless it is empty.
    if (claimed && madeFolder_) ::rmdir(QFile::encodeName(folder_).constData());
    madeFolder_ = madeLock_ = false;
}

bool SingleInstance::Claim() {
    if (claimed_) return true;
    error_.clear();
    notes_.clear();
    holder_.reset();
    if (!OpenFolder()) return false;
    QString unlocked; // why the lock file is not the lock, said only where nothing is
    switch (LockFile(&unlocked)) {
    case Taken::Yes: {
        // A copy that started while the folder was read-only holds the socket name, and no lock file.
        // Only a holder known to be the user's is one: anyone may take the name, fill its queue or
        // keep silent there.
        Address name;
        if (const auto holder = AddressByName(&name) ? NameHolder(name) : std::nullopt;
            holder && holder->Own()) {
            Release();
            holder_ = holder;
            return false;
        }
        locking_ = Lock::File;
        break;
    }
    case Taken::Held:
        return false;
    case Taken::No:
        switch (LockName(&unlocked)) {
        case Taken::Yes:
            locking_ = Lock::Name;
            break;
        case Taken::Held:
            return false;
        case Taken::No:
            locking_ = Lock::None;
            if (!unlocked.isEmpty()) notes_ << unlocked;
            notes_
                << QStringLiteral("a second copy with the settings folder %1 is not kept out").arg(folder_);
        }
    }
    // A copy whose lock file the user removed while it ran still answers beside the settings: this one
    // hands over to it rather than take its socket away.
    if (const auto copy = CopyBeside()) {
        Release();
        holder_ = copy;
        return false;
    }
    claimed_ = true;
    if (locking_ != Lock::Name) {
        const QString failed = Listen();
        if (!failed.isEmpty()) {
            notes_ << QStringLiteral("a later launch cannot reach this copy: %1").arg(failed);
            StopAnswering();
        }
    }
    if (QCoreApplication::instance()) Answer();
    return true;
}

SingleInstance::Taken SingleInstance::LockFile(QString* unlocked) {
    const QString path = LockPathIn(folder_);
    const auto cannot = [&](const QString& why) {
        *unlocked = QStringLiteral("the lock file %1 cannot be used (%2)").arg(path, why);
        return Taken::No;
    };
    // Another user's file there (a folder that others may write): not the user's lock, said as a lock
    // held by another user is.
    const auto othersFile = [&](uid_t owner) {
        notes_ << QStringLiteral("the lock file %1 is a file of user %2")
                      .arg(path, LockHolders::UserName(owner));
        return Taken::No;
    };
    // Never through a link, and never waiting: a file of another user's may carry a lease, which
    // would hold the open for as long as the system lets its holder take to give it up.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Made for the user alone from its first byte.
        bool made = true;
        int fd = ::openat(folderFd_, kLockName, O_RDWR | O_CREAT | O_EXCL | kFlags, S_IRUSR | S_IWUSR);
        if (fd < 0 && errno == EEXIST) {
            made = false;
            fd = ::openat(folderFd_, kLockName, O_RDWR | kFlags);
            // The user's own file made read-only is opened to be made the user's to write again.
            if (fd < 0 && errno == EACCES) fd = ::openat(folderFd_, kLockName, O_RDONLY | kFlags);
            if (fd < 0 && errno == ENOENT) continue; // removed meanwhile
        }
        if (fd < 0) {
            const int error = errno;
            struct stat there;
            if (::fstatat(folderFd_, kLockName, &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(there.st_mode) &&
                there.st_uid != ::geteuid())
                return othersFile(there.st_uid);
            return cannot(SystemError(error));
        }
        struct stat opened;
        const auto closing = qScopeGuard([&fd] {
            if (fd >= 0) ::close(fd);
        });
        if (::fstat(fd, &opened) != 0) return cannot(SystemError(errno));
        // Only a regular file of the user's with no other name: what is done to it (its mode made the
        // user's alone) must not reach a file elsewhere.
        if (!S_ISREG(opened.st_mode)) return cannot(QStringLiteral("it is not a file"));
        if (opened.st_uid != ::geteuid()) return othersFile(opened.st_uid);
        if (opened.st_nlink != 1) return cannot(QStringLiteral("it has other names"));
        // Nobody else may open it, and so take its lock.
        if ((opened.st_mode & 0777) != 0600 && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
            return cannot(SystemError(errno));
        if ((::fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDWR) {
            ::close(fd);
            fd = -1;
            continue; // open it for writing now
        }
        int failure;
        do
            failure = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
        while (failure == EINTR);
        if (failure == 0) {
            // Still the file of that name: the lock is no use on one that the user removed meanwhile.
            struct stat named;
            if (::fstatat(folderFd_, kLockName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
                lockFd_ = std::exchange(fd, -1);
                madeLock_ = made;
                return Taken::Yes;
            }
            continue;
        }
        if (failure != EWOULDBLOCK && failure != EAGAIN) return cannot(SystemError(failure)); // no locks here
        const std::optional<LockHolder> holder = LockHolders::OfFile(opened.st_dev, opened.st_ino);
        if (holder && holder->Stranger()) {
            // Only a process with the right to open anybody's file can: no copy of this user's.
            notes_ << QStringLiteral("the lock file %1 is held by %2").arg(path, holder->Describe());
            return Taken::No;
        }
        holder_ = holder;
        return Taken::Held;
    }
    return cannot(SystemError(EAGAIN));
}

SingleInstance::Taken SingleInstance::LockName(QString* unlocked) {
    Address name;
    if (!AddressByName(&name)) return Taken::No; // the lock file's trouble is all there is to say
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Bound and listened on: the lock, and the socket that a later launch asks.
        const int error = ListenOn(name);
        if (error == 0) return Taken::Yes;
        if (server_ >= 0) ::close(server_);
        server_ = -1;
        byName_ = false;
        if (error != EADDRINUSE) {
            *unlocked += QStringLiteral("%1the lock name of the settings folder cannot be had (%2)")
                             .arg(unlocked->isEmpty() ? QString() : QStringLiteral("; "), SystemError(error));
            return Taken::No;
        }
        const std::optional<LockHolder> holder = NameHolder(name);
        if (!holder) continue; // let go meanwhile
        if (holder->Own()) {
            holder_ = holder;
            return Taken::Held;
        }
        // Another user's, or one whose user the system does not tell: no copy of this user's.
        notes_ << QStringLiteral("the lock name of the settings folder %1 is held by %2")
                      .arg(folder_, holder->Describe());
        return Taken::No;
    }
    *unlocked += QStringLiteral("%1the lock name of the settings folder cannot be had (%2)")
                     .arg(unlocked->isEmpty() ? QString() : QStringLiteral("; "), SystemError(EADDRINUSE));
    return Taken::No;
}

QString SingleInstance::Listen() {
    Address address;
    struct stat there;
    const bool occupied = ::fstatat(folderFd_, kSocketName, &there, AT_SYMLINK_NOFOLLOW) == 0;
    // A socket there was left by a holder that crashed, and the lock says it is this one's to replace.
    // Anything else there is not the program's to remove: the socket is named instead.
    if (occupied && S_ISSOCK(there.st_mode)) ::unlinkat(folderFd_, kSocketName, 0);
    if ((!occupied || S_ISSOCK(there.st_mode)) && AddressBeside(&address) && ListenOn(address) == 0)
        return {};
    StopAnswering();
    if (!AddressByName(&address)) return QStringLiteral("no socket can be made beside the settings");
    const int error = ListenOn(address);
    if (error == 0) return {};
    StopAnswering();
    const std::optional<LockHolder> holder = error == EADDRINUSE ? NameHolder(address) : std::nullopt;
    if (holder) return QStringLiteral("its socket name is held by %1").arg(holder->Describe());
    return SystemError(error);
}

int SingleInstance::ListenOn(const Address& address) {
    server_ = MakeSocket();
    if (server_ < 0) return errno;
    if (::bind(server_, address.Generic(), address.length) != 0) return errno;
    bound_ = !address.byName;
    byName_ = address.byName;
    // The socket beside the settings is the user's alone; nobody can connect between binding and
    // listening.
    if (bound_ && ::fchmodat(folderFd_, kSocketName, S_IRUSR | S_IWUSR, 0) != 0) return errno;
    if (::listen(server_, kQueue) != 0) return errno;
    return 0;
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
            if (request == Request::Activate && QuitState::Begun()) {
                // A copy about to end would come forward for nothing, and the launch would be lost:
                // that launch waits for the end and starts.
                ::send(peer.fd, &kQuitting, 1, MSG_NOSIGNAL);
            } else if (request == Request::Activate) {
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
            if (client >= 0 && !SameUser(client)) {
                ::close(client); // another user, who may reach a socket name but has nothing to ask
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

SingleInstance::Reply SingleInstance::HandOver(const QDeadlineTimer& deadline) {
    if (!OpenFolder()) return Reply::None;
    Address beside, byName;
    const bool hasBeside = AddressBeside(&beside), hasByName = AddressByName(&byName);
    for (const Address* address : {hasBeside ? &beside : nullptr, hasByName ? &byName : nullptr}) {
        if (!address) continue;
        const int fd = MakeSocket();
        if (fd < 0) return Reply::None;
        const auto closing = qScopeGuard([fd] { ::close(fd); });
        if (address->byName) {
            // Anyone may hold the name, and fill its queue: a place is waited for only in a queue of
            // the user's own, and only an instance of the user's is asked.
            const bool connected = ::connect(fd, address->Generic(), address->length) == 0;
            std::optional<LockHolder> holder;
            if (connected)
                holder = LockHolders::OfPeer(fd);
            else if (errno == EAGAIN || errno == EWOULDBLOCK)
                holder = LockHolders::OfSocketName(address->Name());
            else
                continue; // nobody listens there
            if (!holder || !holder->Own()) {
                nameHeldBy_ = holder ? holder : LockHolder{};
                continue;
            }
            nameHeldBy_.reset();
            if (!connected && !ConnectBy(fd, address->Generic(), address->length, deadline)) {
                if (deadline.hasExpired()) return Reply::None;
                continue;
            }
        } else if (!ConnectBy(fd, address->Generic(), address->length, deadline)) {
            if (deadline.hasExpired()) return Reply::None;
            continue; // nobody listens there: the instance may listen at the other place
        }
        if (!SameUser(fd)) continue;
        return Ask(fd, deadline);
    }
    return Reply::None;
}

SingleInstance::Reply SingleInstance::Ask(int fd, const QDeadlineTimer& deadline) {
    for (qsizetype sent = 0; sent < kActivate.size();) {
        const ssize_t n =
            ::send(fd, kActivate.constData() + sent, size_t(kActivate.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        const bool later = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
        if (!later || !WaitFor(fd, POLLOUT, deadline)) return Reply::None;
    }
    // A request sent is not yet a request taken: the system queues it even for an instance that is
    // stopped or hangs. Done only once the instance has answered; a hang-up without the answer (the
    // instance ending) or silence until the deadline is no hand-over.
    while (WaitFor(fd, POLLIN, deadline)) {
        char byte;
        const ssize_t n = ::recv(fd, &byte, 1, 0);
        if (n == 1)
            return byte == kAnswer ? Reply::Answered : byte == kQuitting ? Reply::Quitting : Reply::None;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return Reply::None;
    }
    return Reply::None;
}

SingleInstance::Outcome SingleInstance::ClaimOrHandOver(int timeoutMs) {
    // One deadline for the whole: waiting for a place in the queue, sending, waiting for the answer,
    // and the retries while the holder is starting or ending. A holder that says it is quitting is
    // ending: the deadline starts again, as long as it keeps saying so.
    QDeadlineTimer deadline(timeoutMs);
    nameHeldBy_.reset();
    for (;;) {
        if (Claim()) return Outcome::Claimed;
        if (!error_.isEmpty()) return Outcome::Failed;
        switch (HandOver(deadline)) {
        case Reply::Answered:
            return Outcome::HandedOver;
        case Reply::Quitting:
            deadline.setRemainingTime(timeoutMs);
            break;
        case Reply::None:
            if (deadline.hasExpired()) return Outcome::Unreachable;
        }
        // The holder is starting or ending: its socket is not there yet or any more.
        QThread::msleep(ulong(qBound(qint64(1), deadline.remainingTime(), qint64(100))));
    }
}

#include "platform/SingleInstance.h"

#include "platform/SingleInstanceSockets.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

using SingleInstanceSockets::kLockName;
using SingleInstanceSockets::kSocketName;
using SingleInstanceSockets::MakeSocket;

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
    for (const int fd : {server_, lockFd_, quitFd_})
        if (fd >= 0) ::close(fd);
}

bool SingleInstance::OpenFolder() {
    if (held_) return true;
    held_ = HeldFolder::Reach(folder_, &error_);
    if (!held_) return false;
    folderFd_ = held_->Descriptor();
    return true;
}

// Named through the open folder, whose name in the process's own descriptor folder is short whatever the
// folder's path, and leads to this very folder whatever became of its path meanwhile: by the folder's
// path, a link that another user put at its name (where they may write the folder that holds it) would
// take the bind or the ask elsewhere. Where the system has no /proc to show that name, none: the name
// outside the file system stands in (AddressByName).
bool SingleInstance::AddressBeside(Address* address) const {
    if (!held_ || !held_->ShownByProc()) return false;
    const QByteArray path = QFile::encodeName(held_->PathOf(QLatin1String(kSocketName)));
    std::memset(address, 0, sizeof *address);
    address->address.sun_family = AF_UNIX;
    address->byName = false;
    if (path.size() >= qsizetype(sizeof address->address.sun_path)) return false;
    std::memcpy(address->address.sun_path, path.constData(), size_t(path.size()));
    address->length = sizeof address->address;
    return true;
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
    if (claimed) held_->RemoveIfMade();
    madeLock_ = false;
}

bool SingleInstance::Claim() {
    if (claimed_) return true;
    error_.clear();
    notes_.clear();
    holder_.reset();
    if (!OpenFolder()) return false;
    QString unlocked; // why the lock file is not the lock, said only where nothing is
    QString notYours; // a lock file of someone else's, said with what follows from it
    switch (LockFile(&unlocked, &notYours)) {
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
    case Taken::No: {
        const qsizetype at = notes_.size();
        const Taken byName = LockName(&unlocked);
        if (!notYours.isEmpty())
            notes_.insert(at, notYours + (byName == Taken::Yes
                                              ? QStringLiteral(", not yours: a name outside the file system "
                                                               "is the lock instead")
                                              : QStringLiteral(", not yours, so it is not the lock")));
        switch (byName) {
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
    }
    // A copy whose lock file the user removed while it ran still answers beside the settings: this one
    // hands over to it rather than take its socket away.
    if (const auto copy = CopyBeside()) {
        Release();
        holder_ = copy;
        return false;
    }
    claimed_ = true;
    // What was done to the folder as it was reached (others' write permission taken away), said first.
    notes_ = held_->Notes() + notes_;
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

SingleInstance::Taken SingleInstance::LockFile(QString* unlocked, QString* notYours) {
    const QString path = LockPathIn(folder_);
    const auto cannot = [&](const QString& why) {
        *unlocked = QStringLiteral("the lock file %1 cannot be used (%2)").arg(path, why);
        return Taken::No;
    };
    // Another user's file there (a folder that others may write): not the user's lock, said as a lock
    // held by another user is.
    const auto othersFile = [&](uid_t owner) {
        *notYours =
            QStringLiteral("the lock file %1 is a file of user %2").arg(path, LockHolders::UserName(owner));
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
    int error = EADDRINUSE;
    for (int attempt = 0; attempt < 3 && error == EADDRINUSE; ++attempt) {
        // Bound and listened on: the lock, and the socket that a later launch asks.
        error = ListenOn(name);
        if (error == 0) return Taken::Yes;
        if (server_ >= 0) ::close(server_);
        server_ = -1;
        byName_ = false;
        const std::optional<LockHolder> holder = error == EADDRINUSE ? NameHolder(name) : std::nullopt;
        if (!holder) continue; // let go meanwhile, or it cannot be had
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
                     .arg(unlocked->isEmpty() ? QString() : QStringLiteral("; "), SystemError(error));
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

SingleInstance::Outcome SingleInstance::ClaimOrHandOver(int timeoutMs,
                                                        const std::function<void(const Quitting&)>& waiting) {
    // One deadline for the whole: waiting for a place in the queue, sending, waiting for the answer,
    // and the retries while the holder is starting or ending. A holder that says it is quitting is
    // waited for until it hangs up at its quit's end, however long its quit lasts; the deadline then
    // starts again.
    QDeadlineTimer deadline(timeoutMs);
    nameHeldBy_.reset();
    QElapsedTimer quitWait; // since the holder first said it is quitting
    bool told = false;
    for (;;) {
        if (Claim()) return Outcome::Claimed;
        if (!error_.isEmpty()) return Outcome::Failed;
        switch (HandOver(deadline)) {
        case Reply::Answered:
            return Outcome::HandedOver;
        case Reply::Quitting:
            if (!quitWait.isValid()) quitWait.start();
            // A quit that lasts (a box waits for the user's answer, maybe behind other windows) is said,
            // once: otherwise nothing on screen tells why the launch does nothing.
            if (!told && !QuitEnded(int(qMax(qint64(0), kQuitWordMs - quitWait.elapsed())))) {
                told = true;
                if (waiting) waiting(quitting_);
            }
            QuitEnded(-1);
            deadline.setRemainingTime(timeoutMs);
            break;
        case Reply::None:
            if (deadline.hasExpired()) return Outcome::Unreachable;
        }
        // The holder is starting or ending: its socket is not there yet or any more.
        QThread::msleep(ulong(qBound(qint64(1), deadline.remainingTime(), qint64(100))));
    }
}

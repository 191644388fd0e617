/*
 * Gives the one-instance tests their peers of the instance's socket and reads /proc to tell what a
 * process or thread is doing. Flood fills the socket's queue with non-blocking connects until the
 * system refuses with EAGAIN. Follow() then starts blocking connects on threads one at a time, and
 * waits until each is seen inside connect() before starting the next, so they queue in the order
 * started. The waiting checks run a test again and again through Within(). Locked() looks first at
 * a flock on ".lock" and then at an abstract socket name listed in /proc/net/unix.
 */
#include "InstancePeers.h"

#include "TestKit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

int ConnectSilently(const QString& socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

bool ListensAt(const QString& socketPath) {
    const int fd = ConnectSilently(socketPath);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
}

// Readable within the time, then a non-blocking one-byte recv: 0 means end of stream; pending data
// returns 1 (and takes that byte), which counts as not hung up.
bool HungUpOn(int fd, int withinMs) {
    pollfd watched{fd, POLLIN, 0};
    if (::poll(&watched, 1, withinMs) != 1) return false;
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// QDir::System is needed because the entries are links whose targets (sockets, pipes) are no
// files, which QDir otherwise skips.
int OpenDescriptors(qint64 pid) {
    return int(
        QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::System).size());
}

int OpenSockets(qint64 pid) {
    // Each is a link to "socket:[<inode>]".
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    int sockets = 0;
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::System)) {
        char target[64];
        const ssize_t size =
            ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target);
        // readlink writes no terminating NUL, so only `size` bytes are used.
        if (size > 0 && QByteArray(target, int(size)).startsWith("socket:")) ++sockets;
    }
    return sockets;
}

Flood::Flood(const QString& socketPath) {
    address_.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    std::memcpy(address_.sun_path, path.constData(), size_t(path.size()));
    // Each non-blocking connect succeeds while the backlog has room; a full queue fails with
    // EAGAIN. Any other error (no socket, refused) leaves full_ false.
    for (;;) {
        const int fd = Socket(false);
        if (fd >= 0) {
            peers_.push_back(fd);
            continue;
        }
        full_ = errno == EAGAIN;
        break;
    }
}

Flood::~Flood() {
    // Joined first, so no follower still appends to peers_ while they are closed.
    for (std::thread& follower : followers_)
        follower.join();
    for (int fd : peers_)
        ::close(fd);
}

bool Flood::Follow(int count) {
    bool waiting = true;
    for (int i = 0; i < count; ++i) {
        // The thread writes tid once, at its start, and the loop below waits for that write, so
        // the reference never outlives this iteration's variable.
        std::atomic<qint64> tid = 0;
        followers_.emplace_back([this, &tid] {
            tid = ::gettid();
            const int fd = Socket(true);
            const std::lock_guard<std::mutex> lock(mutex_);
            if (fd >= 0) peers_.push_back(fd);
        });
        while (!tid)
            std::this_thread::yield();
        // The check comes before `&& waiting`, so each follower is still waited for after one
        // fails.
        waiting = ThreadWaitingToConnect(tid, TestKit::kWaitMs) && waiting;
    }
    return waiting;
}

// A peer that has sent half a request, or -1 (errno says why); one that waits for a place in a full
// queue gives up after a while.
int Flood::Socket(bool wait) const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (wait ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0) return -1;
    // On a Unix stream socket this send time limit also bounds a blocking connect that waits for a
    // place, which is how a waiting peer gives up after 20 seconds.
    const timeval limit{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) != 0) {
        // close() may change errno, and the constructor reads connect's error.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    ::send(fd, "activ", 5, MSG_NOSIGNAL);
    return fd;
}

namespace {
// Whether `holds` comes true within the time, asked every `stepMs`.
bool Within(int withinMs, int stepMs, const std::function<bool()>& holds) {
    QElapsedTimer clock;
    clock.start();
    // do-while: the test runs at least once, even with a limit of 0.
    do {
        if (holds()) return true;
        QThread::msleep(ulong(stepMs));
    } while (clock.elapsed() < withinMs);
    return false;
}

// Whether the task waits in one of these system calls within the time.
bool InSystemCall(const QString& task, std::initializer_list<long> calls, int withinMs) {
    return Within(withinMs, 2, [&] {
        QFile account(task + QStringLiteral("/syscall"));
        if (!account.open(QIODevice::ReadOnly)) return false;
        // The file starts with the number of the call the task waits in; other first fields, such
        // as "running", match no number.
        const QString number = QString::fromLatin1(account.readAll()).section(' ', 0, 0);
        for (const long call : calls)
            if (number == QString::number(call)) return true;
        return false;
    });
}

bool InConnect(const QString& task, int withinMs) {
    return InSystemCall(task, {SYS_connect}, withinMs);
}
} // namespace

bool SystemCallsShown() {
    QFile account(QStringLiteral("/proc/self/syscall"));
    // Empty or unreadable where the kernel does not show system calls.
    return account.open(QIODevice::ReadOnly) && !account.readAll().isEmpty();
}

bool WaitingToConnect(qint64 pid, int withinMs) {
    return InConnect(QStringLiteral("/proc/%1").arg(pid), withinMs);
}

bool ThreadWaitingToConnect(qint64 tid, int withinMs) {
    return InConnect(QStringLiteral("/proc/self/task/%1").arg(tid), withinMs);
}

bool Sleeping(qint64 pid, int withinMs) {
    return InSystemCall(QStringLiteral("/proc/%1").arg(pid), {SYS_nanosleep, SYS_clock_nanosleep}, withinMs);
}

bool Polling(qint64 pid, int withinMs) {
    return InSystemCall(QStringLiteral("/proc/%1").arg(pid), {SYS_poll, SYS_ppoll}, withinMs);
}

qint64 VoluntarySwitches(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:")) return line.mid(24).trimmed().toLongLong();
    return -1;
}

bool Stopped(qint64 pid, int withinMs) {
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    return Within(withinMs, 2, [&] {
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(tasks.absoluteFilePath(task) + QStringLiteral("/stat"));
            const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
            // The state is two characters after the last ')', since the command name in
            // parentheses may hold ')' itself; any thread not in "T", or unreadable, means not
            // yet.
            if (line.mid(line.lastIndexOf(')') + 2, 1) != "T") return false;
        }
        return true;
    });
}

bool CatchesSignal(qint64 pid, const QString& program, int signal, int withinMs) {
    // Until the child is the program, it is a copy of the process that started it, with that
    // process's handlers.
    const QString wanted = QFileInfo(program).canonicalFilePath();
    bool ended = false;
    const bool seen = Within(withinMs, 10, [&] {
        // The assignment yields true, ending the wait at once; `ended` then makes the result
        // false.
        if (!TestKit::ProcessRunning(pid)) return ended = true; // nothing more to wait for
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != wanted) return false;
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("SigCgt:"))
                    return bool((line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1);
        return false;
    });
    return seen && !ended;
}

QStringList ListeningSockets() {
    // Num RefCount Protocol Flags Type St Inode Path; a listening socket accepts connections (flag
    // 0x10000).
    QFile table(QStringLiteral("/proc/net/unix"));
    QStringList listening;
    if (!table.open(QIODevice::ReadOnly)) return listening;
    // Skips the header line.
    table.readLine();
    for (QByteArray line; !(line = table.readLine()).isEmpty();) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Fields from the eighth on are joined again because a path may hold spaces; abstract
        // names already start with "@".
        if (fields.size() >= 8 && (fields[3].toUInt(nullptr, 16) & 0x10000))
            listening << QString::fromLocal8Bit(fields.mid(7).join(' '));
    }
    return listening;
}

QString LockName(const QString& folder, uid_t user) {
    struct stat id;
    if (::stat(QFile::encodeName(folder).constData(), &id) != 0) return {};
    // For user 1000 and a folder on device 2049, inode 131: "@Trevindo/1000/2049/131".
    return QStringLiteral("@Trevindo/%1/%2/%3")
        .arg(user)
        .arg(qulonglong(id.st_dev))
        .arg(qulonglong(id.st_ino));
}

bool Locked(const QString& folder) {
    // Without waiting: a pipe there would wait for a writer.
    const int fd = ::open(QFile::encodeName(folder + "/.lock").constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        // A non-blocking shared lock fails with EWOULDBLOCK only while someone holds it
        // exclusively; a lock taken here ends with close(). Other failures fall through to the
        // socket name.
        const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        if (held) return true;
    }
    return ListeningSockets().contains(LockName(folder, ::geteuid()));
}

QString ModeOf(const QString& path) {
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return QStringLiteral("missing");
    // 07777 keeps the permission bits with setuid, setgid and sticky: mode 0100600 gives "600".
    return QString::number(info.st_mode & 07777, 8);
}

/*
 * Finds who holds what the program wants to use: the process and user holding a lock on a file
 * (read from /proc/locks), the peer of a connected socket (SO_PEERCRED or getpeereid), or the
 * owner of a bound abstract Unix socket name (the kernel's socket diagnostics, then a scan of
 * /proc for the socket's inode). A process id found is turned into a user by the owner of its
 * /proc folder. LockHolder's Stranger, Own and Describe judge and word the result against the
 * effective user. A lookup that cannot be made yields no holder, or a holder with neither process
 * nor user, rather than an error.
 */
#include "platform/LockHolders.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <netinet/tcp.h>
#endif

namespace {

// The user who owns the process: its folder in /proc is that user's.
std::optional<uid_t> UserOf(qint64 pid) {
    struct stat process;
    // A pid of 0 or less, as the lookups give when no process was found, yields no user without
    // touching /proc.
    if (pid <= 0 || ::stat(QByteArray("/proc/" + QByteArray::number(pid)).constData(), &process) != 0)
        return std::nullopt;
    return process.st_uid;
}

#ifdef Q_OS_LINUX
// The process that has the socket of that inode open, among the processes whose descriptors this user
// may look at; 0 when none is found.
qint64 ProcessWithSocket(quint64 inode) {
    const QByteArray wanted = "socket:[" + QByteArray::number(inode) + ']';
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 id = pid.toLongLong(&number);
        if (!number) continue;
        const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
        // The descriptor entries are links, hence QDir::System; a process whose fd folder cannot
        // be read lists none and is passed over.
        for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            char target[64];
            const ssize_t size =
                ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target);
            // Inode 5678 gives "socket:[5678]", 13 bytes: only a link of exactly that length and
            // text matches, so a longer inode's target cannot match by its prefix.
            if (size == wanted.size() && wanted == QByteArray(target, int(size))) return id;
        }
    }
    return 0;
}
#endif

} // namespace

bool LockHolder::Stranger() const {
    // Both this and Own are false when the user is unknown, so a holder can be neither.
    return user && *user != ::geteuid();
}

bool LockHolder::Own() const {
    return user && *user == ::geteuid();
}

QString LockHolder::Describe() const {
    const QString process = pid > 0 ? QStringLiteral("process %1").arg(pid) : QString();
    // With pid 1234 and no user this gives "process 1234"; with neither, "another process"; with a
    // user but no pid, "a process of user " and the name.
    if (!user) return pid > 0 ? process : QStringLiteral("another process");
    return (pid > 0 ? process : QStringLiteral("a process")) + QStringLiteral(" of user ") +
           LockHolders::UserName(*user);
}

namespace LockHolders {

QString UserName(uid_t user) {
    passwd entry;
    passwd* found = nullptr;
    char buffer[1024];
    // Where the user has no entry, or it does not fit the buffer, the numeric id stands instead.
    if (::getpwuid_r(user, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(user);
}

std::optional<LockHolder> OfFile(dev_t device, ino_t inode) {
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF": the holder's process, then the file as the
    // device's major and minor numbers in hexadecimal and the inode; a waiter's line has "->" second.
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return std::nullopt;
    // Device 8:1 and inode 5678 give "08:01:5678"; a number of more than two hex digits is kept
    // whole, not cut.
    const QByteArray file = QByteArray::number(major(device), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(minor(device), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(quint64(inode));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The first holder line for the file wins; waiters' lines are skipped.
        if (fields.size() < 6 || fields[1] == "->" || fields[5] != file) continue;
        LockHolder holder;
        // A field that does not parse, or is negative, becomes 0: no process.
        holder.pid = qMax(0LL, fields[4].toLongLong());
        holder.user = UserOf(holder.pid);
        return holder;
    }
    return std::nullopt;
}

LockHolder OfPeer(int fd) {
    LockHolder holder;
#ifdef SO_PEERCRED
    ucred peer{};
    socklen_t size = sizeof peer;
    // On failure the holder stays empty, with no process and no user.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0) {
        holder.pid = peer.pid;
        holder.user = peer.uid;
    }
#else
    uid_t user;
    gid_t group;
    if (::getpeereid(fd, &user, &group) == 0) holder.user = user;
#endif
    return holder;
}

std::optional<LockHolder> OfSocketName(const QByteArray& name) {
#ifdef Q_OS_LINUX
    // The system's socket diagnostics list every Unix-domain socket with its name, inode and owner.
    const int diag = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (diag < 0) return std::nullopt;
    struct {
        nlmsghdr header;
        unix_diag_req request;
    } ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    ask.request.sdiag_family = AF_UNIX;
    // Every socket state is asked for, so listening and connected sockets alike are listed.
    ask.request.udiag_states = ~0U;
    ask.request.udiag_show = UDIAG_SHOW_NAME | UDIAG_SHOW_UID;
    // The leading zero byte is how the kernel reports a name in the abstract namespace.
    const QByteArray wanted = '\0' + name;
    std::optional<LockHolder> found;
    quint64 inode = 0;
    // A short send leaves done true, so no reply is waited for.
    bool done = ::send(diag, &ask, sizeof ask, 0) != ssize_t(sizeof ask);
    alignas(nlmsghdr) char buffer[16384];
    while (!done) {
        ssize_t left = ::recv(diag, buffer, sizeof buffer, 0);
        if (left <= 0) break;
        for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, left);
             header = NLMSG_NEXT(header, left)) {
            if (header->nlmsg_type == NLMSG_DONE || header->nlmsg_type == NLMSG_ERROR) {
                done = true;
                break;
            }
            const auto* socket = static_cast<const unix_diag_msg*>(NLMSG_DATA(header));
            // The attributes' length: the message's total less its header and fixed part.
            int length = int(header->nlmsg_len - NLMSG_LENGTH(sizeof *socket));
            bool named = false;
            std::optional<uid_t> user;
            for (auto* attribute = reinterpret_cast<rtattr*>(const_cast<unix_diag_msg*>(socket) + 1);
                 RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
                const QByteArray value(static_cast<const char*>(RTA_DATA(attribute)),
                                       int(RTA_PAYLOAD(attribute)));
                if (attribute->rta_type == UNIX_DIAG_NAME) named = value == wanted;
                if (attribute->rta_type == UNIX_DIAG_UID && value.size() == sizeof(uint32_t)) {
                    uint32_t owner;
                    std::memcpy(&owner, value.constData(), sizeof owner);
                    user = owner;
                }
            }
            // Only the first socket with the name is kept.
            if (named && !found) {
                found = LockHolder{0, user};
                inode = socket->udiag_ino;
            }
        }
    }
    ::close(diag);
    // The process is sought after the netlink socket is closed; when none is found it stays 0, but
    // the owner from the diagnostics still stands.
    if (found) found->pid = ProcessWithSocket(inode);
    return found;
#else
    Q_UNUSED(name);
    return std::nullopt;
#endif
}

bool InAnotherNetwork(qint64 pid) {
    // Each namespace is a file of its own in the namespace file system: the same one, the same file.
    struct stat mine, theirs;
    // True only when both namespaces can be read and differ: a process whose namespace cannot be
    // read counts as sharing ours.
    return pid > 0 && ::stat("/proc/self/ns/net", &mine) == 0 &&
           ::stat(QByteArray("/proc/" + QByteArray::number(pid) + "/ns/net").constData(), &theirs) == 0 &&
           (mine.st_dev != theirs.st_dev || mine.st_ino != theirs.st_ino);
}

} // namespace LockHolders

#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/types.h>

// Who holds a lock that this process could not take, so that a launch can say which process of which
// user keeps it, and tell a copy of its own from somebody else. The system tells what it lets this
// user see: the process of a lock on a file always; for a socket name outside the file system, the
// process where it listens (its credentials), else the user who owns the socket and, where this user
// may look at that process's descriptors, its process.
struct LockHolder {
    qint64 pid = 0;            // 0 where it cannot be known
    std::optional<uid_t> user; // empty where it cannot be known
    // Whether it is known to be another user than this process's.
    bool Stranger() const;
    // Whether it is known to be this process's user: only such a holder may be a copy of the program.
    bool Own() const;
    // "process 123 of user nobody", "a process of user nobody", "process 123", "another process".
    QString Describe() const;
};

namespace LockHolders {
// The user's login name, or the number where the system knows none.
QString UserName(uid_t user);
// The holder of the lock that another open description holds on the file (device and inode), as the
// system lists it; nothing when none is listed.
std::optional<LockHolder> OfFile(dev_t device, ino_t inode);
// The holder of the listening socket at the other end of a connected Unix-domain socket.
LockHolder OfPeer(int fd);
// The holder of the socket bound to the name outside the file system (the name without its leading
// zero byte), listening or not; nothing when the system does not say.
std::optional<LockHolder> OfSocketName(const QByteArray& name);
// Whether the process is known to run in another network namespace than this one (a container or a
// sandbox with a network of its own), where socket names outside the file system are others.
bool InAnotherNetwork(qint64 pid);
} // namespace LockHolders

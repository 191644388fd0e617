#pragma once

// The one-instance tests' helpers on this side of the socket: peers that connect and hold their place,
// and how sockets, locks, files and processes stand.

#include <QString>
#include <QStringList>
#include <mutex>
#include <sys/types.h>
#include <sys/un.h>
#include <thread>
#include <vector>

// A client of the one-instance socket that connects and then says nothing; -1 when it cannot connect.
int ConnectSilently(const QString& socketPath);

// Whether the other end hung up within the time: the next read finds the end of the stream.
bool HungUpOn(int fd, int withinMs);

int OpenDescriptors(qint64 pid);
// How many of those descriptors are sockets.
int OpenSockets(qint64 pid);

// The addresses of the Unix-domain sockets that listen on this system: a path, or "@" and a name
// outside the file system.
QStringList ListeningSockets();

// Whether something listens at the socket file: a connection is taken. (Its address in
// ListeningSockets() is the one it was bound by, which may be another path to the same file.)
bool ListensAt(const QString& socketPath);

// The socket name that stands for the settings folder's lock where no lock file can be had, as
// ListeningSockets() lists it ("@" and the name), for the user.
QString LockName(const QString& folder, uid_t user);
// Whether an instance holds the one-instance lock of the settings folder: its lock file, or that name.
bool Locked(const QString& folder);

// The permission bits of the item (not of what a link leads to) in octal, or "missing".
QString ModeOf(const QString& path);

// Peers of the one-instance socket that each send half a request and then hold their place. The
// first fill the socket's queue; those that Follow() starts wait for a place as a later launch does
// (in the system's order of arrival), so each place that the instance frees is taken at once, before
// anyone who only tries again now and then.
class Flood {
public:
    // Returns once the queue is full (or the peers could not connect at all: Full() says).
    explicit Flood(const QString& socketPath);
    // Waits for the connections that are under way (the instance takes them, or hangs up).
    ~Flood();
    bool Full() const { return full_; }
    // Starts `count` more peers, and returns once each waits for its place; false when one was not
    // seen waiting within thirty seconds.
    bool Follow(int count);

private:
    int Socket(bool wait) const;

    sockaddr_un address_{};
    bool full_ = false;
    std::mutex mutex_;
    std::vector<int> peers_;
    std::vector<std::thread> followers_;
};

// Whether this system shows which call a process waits in (/proc/<pid>/syscall), which the next two
// need.
bool SystemCallsShown();
// Whether the process, or the thread of this process, waits in a connect() (to a full queue) within
// the time.
bool WaitingToConnect(qint64 pid, int withinMs);
bool ThreadWaitingToConnect(qint64 tid, int withinMs);
// Whether the process's main thread sleeps (between the tries of a launch that waits) within the time.
bool Sleeping(qint64 pid, int withinMs);
// Whether the process's main thread waits in a poll() (a launch waiting for a copy to hang up) within
// the time.
bool Polling(qint64 pid, int withinMs);
// How often the process's main thread has given up the processor to wait for something (a sleep, a
// poll, a connection): a wait that keeps asking counts up, one that waits for the thing itself does not.
qint64 VoluntarySwitches(qint64 pid);

// Whether every thread of the process has stopped (after SIGSTOP, which takes effect a moment later)
// within the time.
bool Stopped(qint64 pid, int withinMs);

// Whether the process is the program and catches the signal (has a handler of its own for it) within
// the time; false at once when it has ended.
bool CatchesSignal(qint64 pid, const QString& program, int signal, int withinMs);

#pragma once

// The one-instance tests' helpers on this side of the socket: peers that connect and hold their place,
// what this process writes on its standard error, and how files and processes stand.

#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <atomic>
#include <sys/un.h>
#include <thread>
#include <vector>

// The one-instance socket beside the lock file of that name.
QString SocketPathFor(const QString& name);

// A client of the one-instance socket that connects and then says nothing; -1 when it cannot connect.
int ConnectSilently(const QString& socketPath);

// Whether the other end hung up within the time: the next read finds the end of the stream.
bool HungUpOn(int fd, int withinMs);

int OpenDescriptors(qint64 pid);

// The permission bits of the item (not of what a link leads to) in octal, or "missing".
QString ModeOf(const QString& path);

// Peers of the one-instance socket that each send half a request and then hold their place, coming
// from a thread of their own for as long as they live: they fill the socket's queue first, and then
// take each place that the instance frees as soon as they can, as a flood of connections does.
class Flood {
public:
    // Returns once the queue is full (or the peers could not connect at all: Full() says).
    explicit Flood(const QString& socketPath);
    ~Flood();
    bool Full() const { return full_; }

private:
    void Run();

    sockaddr_un address_{};
    std::vector<int> peers_;
    std::atomic<bool> running_{true};
    std::atomic<bool> full_{false};
    std::thread thread_;
};

// What this process writes on its standard error while one lives.
class StandardError {
public:
    StandardError();
    ~StandardError();
    // Ends the capture and gives what was written, line by line.
    QStringList Lines();

private:
    void Restore();

    QTemporaryFile file_;
    int saved_ = -1;
};

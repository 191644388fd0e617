#pragma once

#include <QObject>
#include <QString>
#include <thread>

class QDeadlineTimer;

// One running instance per settings folder. The first launch locks the settings folder and listens on
// a local socket; a later launch for the same settings finds the folder locked, asks the running
// instance through the socket to come to the front, and ends. Without it two copies would auto-run
// every action twice and write the database and the preferences over each other.
//
// The lock is on the settings folder itself, so every launch finds it the same way, whatever its
// environment (a runtime or cache folder can differ from one launch to the next, or become unusable
// while the program runs); a settings folder reached through a link is still the one folder; and it
// needs no file of its own, so a settings folder that the user or an administrator made read-only
// still starts, runs and hands over. The socket is a plain Unix-domain socket (Qt's local sockets
// would bring the network libraries into start-up for a one-line request): ".socket" beside the
// settings, reached through the open folder where the folder's path is too long for a socket's
// address. Where it cannot be made there (a read-only folder, something else in its place), the
// socket is named after the user and the folder's device and inode instead, outside the file system;
// anyone may reach such a name, so each end checks that the other is the same user. A later launch
// tries the one beside the settings first, then the named one.
//
// Requests are taken and answered on a thread of the instance's own, so that a later launch is
// answered at once even while the program's interface is busy (a run's actions); the program comes
// forward once its interface thread is free. A process whose every thread is stopped or hung does not
// answer, and the later launch says so.
//
// The lock is an advisory lock on the open folder, so the system frees it when the holder ends in
// whatever way.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `folder` is the settings folder that the instance uses; it is made (for the user alone) when it
    // is not there yet.
    explicit SingleInstance(const QString& folder);
    // Stops answering, then frees the lock, so that a successor that takes the lock never has its
    // socket removed by this one.
    ~SingleInstance() override;

    // Takes the lock and starts listening. False when another live instance holds the lock, or when
    // the lock cannot be taken at all; Error() then tells why. Claimed before the application object
    // exists, requests wait in the socket's queue until Answer(). An instance that can listen nowhere
    // still runs, unreachable, and says so on its standard error.
    bool Claim();
    // Why the last Claim could not take the lock, other than another instance holding it (a settings
    // folder that cannot be made, opened or locked); empty when it is held.
    QString Error() const { return error_; }
    // Starts answering requests on the instance's own thread; Activated reaches the application object
    // through its event loop, which must exist.
    void Answer();
    // Stops answering and removes the socket file; the lock stays held until this object ends.
    void StopAnswering();
    // Asks the instance that holds the lock to come to the front: waits for a place in its queue, sends
    // the request and waits for the answer that the instance gives once it has taken it, all by the
    // deadline. True when it answered.
    bool HandOver(const QDeadlineTimer& deadline);
    enum class Outcome { Claimed, HandedOver, Unreachable, Failed };
    // Claims, or hands over to the running instance, retrying for a while when the holder is just
    // starting or ending; everything within the one time limit. Unreachable: the lock stayed taken and
    // nobody answered in time (a stopped or hung instance). Failed: the lock could not be taken at all
    // (Error() says why); nothing was waited for.
    Outcome ClaimOrHandOver(int timeoutMs = 5000);

    // The socket beside the settings of the instance that uses that settings folder, where it can be
    // made there.
    static QString SocketPathIn(const QString& folder);

    // At most this many later launches are served at a time; the others wait in the socket's queue.
    static constexpr int kMaxPeers = 4;
    // The queue holds about this many more, and a launch beyond them waits for a place. Short, so that
    // peers that hold their places without asking (each hung up on after kPeerTimeoutMs) are through
    // within a few of those timeouts: a launch waiting behind them is still answered within its wait.
    static constexpr int kQueue = kMaxPeers;
    // A peer that has not sent its whole request by then is hung up on.
    static constexpr int kPeerTimeoutMs = 1000;
    // After a failed accept (no descriptor or memory left) the socket is left alone for this long.
    static constexpr int kAcceptRetryMs = 500;

    bool Claimed() const { return locked_; }
    QString Folder() const { return folder_; }
    QString SocketPath() const { return socketPath_; }
    // Whether this instance listens on the socket named after the folder rather than beside it.
    bool ListensByName() const { return byName_; }

signals:
    // A later launch asked this instance to come to the front. Emitted on the answering thread: a
    // receiver of the interface's thread is reached through its event loop.
    void Activated();

private:
    struct Address;
    bool OpenFolder();
    // The socket beside the settings, and the one named after the folder; false where there is none.
    bool AddressBeside(Address* address) const;
    bool AddressByName(Address* address) const;
    void Serve();
    // Binds and listens, beside the settings or else by name; what went wrong, or null.
    const char* Listen();
    const char* ListenOn(const Address& address);
    // Asks through a connected socket and waits for the answer.
    static bool Ask(int fd, const QDeadlineTimer& deadline);

    QString folder_;
    QString socketPath_;
    QString error_;
    int folderFd_ = -1; // the settings folder, open, and locked while Claimed()
    bool locked_ = false;
    int server_ = -1;        // the listening socket
    bool bound_ = false;     // the socket file beside the settings is this instance's
    bool byName_ = false;    // listening on the socket named after the folder
    int wake_[2] = {-1, -1}; // tells the answering thread to end
    std::thread answering_;
};

#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QDeadlineTimer;
class QSocketNotifier;
class QTimer;

// One running instance per user. The first launch holds a lock file in the user's runtime folder and
// listens on a local socket beside it; a later launch finds the lock taken, asks the running instance
// through the socket to come to the front, and ends. Without it two copies would auto-run every action
// twice and write the preferences over each other. The socket is a plain Unix-domain socket watched by
// the event loop: Qt's local sockets would bring the network libraries into start-up for a one-line
// request.
//
// The runtime folder is XDG_RUNTIME_DIR, or, where that is missing or not private, a folder in the
// user's own cache folder ("<application>-runtime" in XDG_CACHE_HOME or ~/.cache), never in a place
// shared with other users. Either is used only when it is a real folder (not a link), owned by the user
// and closed to everyone else: in a folder that another user can write to, that user could hold the
// lock and keep the program from starting.
//
// The lock is an advisory lock on the open lock file, so the system frees it when the holder ends in
// whatever way; the file itself is removed by a holder that ends in order.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` names the lock and the socket ("<name>.lock", "<name>.socket").
    explicit SingleInstance(const QString& name);
    // Stops answering, then frees the lock, so that a successor that takes the lock never has its
    // socket removed by this one.
    ~SingleInstance() override;

    // Takes the lock and starts listening. False when another live instance holds the lock, or when
    // the lock cannot be taken at all; Error() then tells why. Claimed before the application object
    // exists, requests wait in the socket's queue until Answer().
    bool Claim();
    // Why the last Claim could not take the lock, other than another instance holding it (a runtime
    // folder that is not private, a lock file that cannot be made); empty when it is held.
    QString Error() const { return error_; }
    // Starts answering requests through the event loop; needs the application object.
    void Answer();
    // Stops answering and removes the socket file; the lock stays held until this object ends.
    void StopAnswering();
    // Asks the instance that holds the lock to come to the front: waits for a place in its queue, sends
    // the request and waits for the answer that the instance gives once it has come forward, all
    // by the deadline. True when it answered.
    bool HandOver(const QDeadlineTimer& deadline);
    enum class Outcome { Claimed, HandedOver, Unreachable, Failed };
    // Claims, or hands over to the running instance, retrying for a while when the holder is just
    // starting or ending; everything within the one time limit. Unreachable: the lock stayed taken and
    // nobody answered in time (a stopped or hung instance). Failed: the lock could not be taken at all
    // (Error() says why); nothing was waited for.
    Outcome ClaimOrHandOver(int timeoutMs = 5000);

    // The lock file of the instance of that name, for whoever waits for it to be freed.
    static QString LockPathFor(const QString& name);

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

    bool Claimed() const { return lockFd_ >= 0; }
    QString LockPath() const { return lockPath_; }
    QString SocketPath() const { return socketPath_; }

signals:
    // A later launch asked this instance to come to the front.
    void Activated();

private:
    void Accept();
    void Serve(int client);
    void PeerEnded();
    void WatchServer();
    void Unlock();

    QString folderProblem_; // why the runtime folder may not be used; empty when it may
    QString lockPath_;
    QString socketPath_;
    QString error_;
    int lockFd_ = -1;    // the open, locked lock file
    int server_ = -1;    // the listening socket
    bool bound_ = false; // the socket file is this instance's
    int peers_ = 0;      // connections being served
    std::unique_ptr<QSocketNotifier> serverNotifier_;
    QTimer* acceptRetry_ = nullptr;
};

#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;

// One running instance per user. The first launch holds a lock file in the user's runtime folder
// (XDG_RUNTIME_DIR) and listens on a local socket beside it; a later launch finds the lock taken,
// asks the running instance through the socket to come to the front, and ends. Without it two copies
// would auto-run every action twice and write the preferences over each other. The socket is a plain
// Unix-domain socket watched by the event loop: Qt's local sockets would bring the network libraries
// into start-up for a one-line request.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` names the lock and the socket ("<name>.lock", "<name>.socket").
    explicit SingleInstance(const QString& name);
    // Stops listening, then frees the lock, so that a successor that takes the lock never has its
    // socket removed by this one.
    ~SingleInstance() override;

    // Takes the lock and starts listening. False when another live instance holds the lock. Claimed
    // before the application object exists, requests wait in the socket's queue until Answer().
    bool Claim();
    // Starts answering requests through the event loop; needs the application object.
    void Answer();
    // Asks the instance that holds the lock to come to the front. True when the request was
    // delivered within the time limit.
    bool HandOver(int timeoutMs = 3000);
    enum class Outcome { Claimed, HandedOver, Unreachable };
    // Claims, or hands over to the running instance, retrying for a while when the holder is just
    // starting or ending. Unreachable: the lock stayed taken and nobody answered in time.
    Outcome ClaimOrHandOver(int timeoutMs = 5000);

    // The lock file of the instance of that name, for whoever waits for it to be freed.
    static QString LockPathFor(const QString& name);

    bool Claimed() const { return claimed_; }
    QString LockPath() const { return lockPath_; }
    QString SocketPath() const { return socketPath_; }

signals:
    // A later launch asked this instance to come to the front.
    void Activated();

private:
    void Accept();
    void StopListening();

    QString lockPath_;
    QString socketPath_;
    QLockFile lock_;
    int server_ = -1; // the listening socket
    std::unique_ptr<QSocketNotifier> serverNotifier_;
    bool claimed_ = false;
};

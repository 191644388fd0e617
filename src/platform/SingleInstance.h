#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/HeldFolder.h"
#include "platform/LockHolders.h"

class QDeadlineTimer;

// One running instance per settings folder. The first launch locks the settings folder and listens on
// a local socket; a later launch for the same settings finds the lock taken, asks the running instance
// through the socket to come to the front, and ends. Without it two copies would auto-run every action
// twice and write the database and the preferences over each other.
//
// The lock is in the settings folder, so every launch finds it the same way, whatever its environment
// (a runtime or cache folder can differ from one launch to the next); a settings folder reached through
// a link is still the one folder. It is an advisory lock on ".lock" there, a regular file of the user's
// alone (0600) with that one name, held open for writing: nobody else can open it, so no other user can
// take the lock, however many may read the folder; a network file system that emulates such locks with
// byte-range locks needs the file open for writing. The system frees the lock when the holder ends in
// whatever way. Anything else at ".lock" (a link, a folder, a pipe, a file with other names, another
// user's file) is left as it is and not used; whose file stands there is said.
//
// Where no such lock can be had (a read-only folder without the file, a file system that cannot lock),
// the lock is a socket name outside the file system instead, made of the user, and the folder's device
// and inode: binding it is taking it, and it is freed with the process. Anyone may bind such a name, so
// only a holder known to be the user's is a copy of the program; a name held by another user's process,
// whatever it does with it, is no copy of ours: the launch says whose it is and starts without a lock,
// and says that too. A copy that holds the lock file first makes sure that no copy of the user's holds
// the name (one that started while the folder was read-only), so that a folder whose mode changes still
// has one copy; a copy that started with the name keeps it while the folder changes.
//
// The socket is a plain Unix-domain socket (Qt's local sockets would bring the network libraries into
// start-up for a one-line request): ".socket" beside the settings, reached through the open folder
// where the folder's path is too long for a socket's address; where it cannot be made there (a
// read-only folder, something else than a socket in its place) it is the socket name. Each end checks
// that the other is the same user. A later launch tries the one beside the settings first, then the
// named one. A socket left at ".socket" is replaced only once nobody of the user's answers there: a
// copy whose lock file the user removed still answers, and is handed over to.
//
// Requests are taken and answered on a thread of the instance's own, so that a later launch is
// answered at once even while the program's interface is busy (a run's actions); the program comes
// forward once its interface thread is free. Once the program's quit has begun (QuitState), a request
// is answered with "quitting" instead (and whether a box that waits for the user's answer holds the
// quit; the box comes to the front): the later launch keeps its connection, waits without asking
// again until this copy hangs up at the end of its quit, then starts. A process whose every thread is
// stopped or hung does not answer, and the later launch says so.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `folder` is the settings folder that the instance uses. Claim reaches it and holds it as
    // HeldFolder does: made (for the user alone) when it is not there yet, not used where another user
    // could have put it or something on the way to it, and taken back from others who may write it.
    explicit SingleInstance(const QString& folder);
    // Stops answering, then frees the lock, so that a successor that takes the lock never has its
    // socket removed by this one.
    ~SingleInstance() override;

    // Takes the lock and starts listening. False when another live instance of this user holds the
    // lock (Holder() tells which, where the system says), or when the settings folder cannot be made,
    // reached or opened (Error() tells why). Claimed before the application object exists, requests wait in
    // the socket's queue until Answer(). True also where no lock can be had at all; an instance that runs
    // without a lock, or that can listen nowhere, runs all the same, and Notes() says so.
    bool Claim();
    // Why the last Claim could not claim, other than another instance holding the lock (a settings
    // folder that cannot be made or opened); empty when it is held.
    QString Error() const { return error_; }
    // What the last claim met that the user should know (others' write permission taken away from the
    // settings folder, or that it could not be; a lock held by another user, none to be had, nowhere to
    // listen), one sentence each.
    QStringList Notes() const { return notes_; }
    // The instance that holds the lock, where the last Claim found it held.
    std::optional<LockHolder> Holder() const { return holder_; }
    // Starts answering requests on the instance's own thread; Activated reaches the application object
    // through its event loop, which must exist.
    void Answer();
    // Stops answering and removes the socket file; the lock stays held until this object ends (a
    // socket name that is the lock stays bound: a later launch that asks meanwhile is hung up on when
    // this object ends, and then takes the lock).
    void StopAnswering();
    // Gives up a claim that the program cannot use (there is no display to show it on): stops
    // answering, frees the lock, and takes away what the claim made in the settings folder (the
    // socket, the lock file and the folder itself, where it made them).
    void Withdraw();
    // Asks the instance that holds the lock to come to the front: waits for a place in its queue, sends
    // the request and waits for the answer that the instance gives once it has taken it, all by the
    // deadline. Answered: it will come to the front. Quitting: it is ending, and the lock will be free;
    // the connection stays open until the instance hangs up at the end of its quit (QuitEnded).
    enum class Reply { None, Answered, Quitting };
    Reply HandOver(const QDeadlineTimer& deadline);
    // The copy that the last hand-over found quitting: its process, and whether its quit waits for the
    // user's answer in a box (brought to the front as it was asked).
    struct Quitting {
        qint64 pid = 0;
        bool box = false;
    };
    // Waits until the copy that said it is quitting hangs up (its quit has ended, or it was killed), or
    // the time is up; true when it did. Never asks again meanwhile.
    bool QuitEnded(int withinMs);
    enum class Outcome { Claimed, HandedOver, Unreachable, Failed };
    // Claims, or hands over to the running instance, retrying for a while when the holder is just
    // starting or ending; everything within the one time limit. A holder that says it is quitting is
    // waited for as long as its quit lasts (it may wait for a run's step, or for the user's answer in a
    // box), without asking again until it hangs up; the time limit then starts again. `waiting` is told
    // once, after kQuitWordMs of such waiting, which copy it waits for and why. Unreachable: the lock
    // stayed taken and nobody answered in time (a stopped or hung instance; or one that something else
    // stands in front of: NameHeldBy(), SocketHeldBy() and Holder() say). Failed: the lock could not be
    // taken at all (Error() says why); nothing was waited for.
    static constexpr int kQuitWordMs = 3000;
    Outcome ClaimOrHandOver(int timeoutMs = 5000, const std::function<void(const Quitting&)>& waiting = {});
    // Where the last hand-over found the socket name held by another user's process, that process:
    // the running copy cannot be reached there.
    std::optional<LockHolder> NameHeldBy() const { return nameHeldBy_; }
    // Where the last hand-over found another user's socket at ".socket" beside the settings (put there
    // in a folder that others may write), its owner: the running copy cannot be reached there.
    std::optional<LockHolder> SocketHeldBy() const { return socketHeldBy_; }
    // While the quit has begun, whether a box that waits for the user's answer holds it: asked on the
    // answering thread, so it must be safe there.
    void SetQuitHeldByBox(std::function<bool()> held) { quitHeldByBox_ = std::move(held); }

    // The socket beside the settings of the instance that uses that settings folder, where it can be
    // made there, and its lock file.
    static QString SocketPathIn(const QString& folder);
    static QString LockPathIn(const QString& folder);

    // At most this many later launches are served at a time; the others wait in the socket's queue.
    static constexpr int kMaxPeers = 4;
    // The queue holds about this many more, and a launch beyond them waits for a place. Short, so that
    // peers that hold their places without asking (each hung up on after kPeerTimeoutMs) are through
    // within a few of those timeouts: a launch waiting behind them is still answered within its wait.
    static constexpr int kQueue = kMaxPeers;
    // At most this many later launches that wait for this copy's quit keep their connection until it
    // ends; any more are hung up on after the answer, and ask again a little later.
    static constexpr int kMaxWaiting = 64;
    // A peer that has not sent its whole request by then is hung up on.
    static constexpr int kPeerTimeoutMs = 1000;
    // After a failed accept (no descriptor or memory left) the socket is left alone for this long.
    static constexpr int kAcceptRetryMs = 500;

    bool Claimed() const { return claimed_; }
    enum class Lock { File, Name, None };
    // How the claimed instance keeps others out.
    Lock Locking() const { return locking_; }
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
    enum class Taken { Yes, Held, No };
    bool OpenFolder();
    // The socket beside the settings, and the one named after the folder; false where there is none.
    bool AddressBeside(Address* address) const;
    bool AddressByName(Address* address) const;
    // The lock on ".lock", and the socket name as the lock. No where it cannot be had: one that another
    // user holds is noted, a lock file of someone else's is said in `notYours` ("the lock file … is a file
    // of user root"), any other reason is added to `unlocked`.
    Taken LockFile(QString* unlocked, QString* notYours);
    Taken LockName(QString* unlocked);
    // Who holds the socket name: the listener at the other end, else the socket that holds it as the
    // system lists it (bound without listening, or listening with a full queue); nothing when it is
    // free.
    static std::optional<LockHolder> NameHolder(const Address& name);
    // A copy of the user's that answers at ".socket" beside the settings (one whose lock file was
    // removed while it ran); nothing when none does.
    std::optional<LockHolder> CopyBeside() const;
    // Gives up the lock just taken, for a copy that holds it otherwise.
    void Release();
    void Serve();
    // Binds and listens, beside the settings or else by name; what went wrong, or empty.
    QString Listen();
    // The error number, or 0.
    int ListenOn(const Address& address);
    // Asks through a connected socket and waits for the answer; `box` tells, for a copy that is
    // quitting, whether a box holds its quit.
    static Reply Ask(int fd, const QDeadlineTimer& deadline, bool* box);

    QString folder_;
    QString socketPath_;
    QString error_;
    QStringList notes_;
    std::optional<LockHolder> holder_;
    std::optional<LockHolder> nameHeldBy_;
    std::optional<LockHolder> socketHeldBy_;
    int quitFd_ = -1; // the connection to a copy that said it is quitting, until it hangs up
    Quitting quitting_;
    std::function<bool()> quitHeldByBox_;
    std::shared_ptr<HeldFolder> held_; // the settings folder, reached and held open
    int folderFd_ = -1;                // its descriptor
    int lockFd_ = -1;                  // ".lock", open and locked while the lock is the file
    bool madeLock_ = false;            // ".lock" was made by this instance
    bool claimed_ = false;
    Lock locking_ = Lock::None;
    int server_ = -1;        // the listening socket; the lock too while the lock is the name
    bool bound_ = false;     // the socket file beside the settings is this instance's
    bool byName_ = false;    // listening on the socket named after the folder
    int wake_[2] = {-1, -1}; // tells the answering thread to end
    std::thread answering_;
};

// One copy per settings folder against other users and against file systems that cannot lock: the
// program runs as a user (nobody), from a copy of its executable that that user may run, and another
// user (root: this test) takes what it can of the user's settings folder: the folder itself, the lock
// file, the socket name that stands for the lock where the folder has no lock file.

#include "TestKit.h"

#include "InstancePeers.h"
#include "UserKit.h"

#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace TestKit;
using namespace UserKit;

namespace {

// The address of the socket name as ListeningSockets() lists it ("@" and the name).
std::pair<sockaddr_un, socklen_t> NameAddress(const QString& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = name.mid(1).toUtf8(); // without the "@"
    std::memcpy(address.sun_path + 1, bytes.constData(), size_t(bytes.size()));
    return {address, socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(bytes.size()))};
}

// A socket of the other user's bound to the name, listening (with a queue of `queue` places more than
// one) or not, and never taking a connection.
int TakeName(const QString& name, bool listening, int queue = 4) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto [address, length] = NameAddress(name);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        (listening && ::listen(fd, queue) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A connection of the other user's own to the name, waiting in its queue; -1 when there is no place.
int ConnectToName(const QString& name) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const auto [address, length] = NameAddress(name);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return fd;
    ::close(fd);
    return -1;
}

// Whether nobody holds a lock on the file: this process can take one at once, and lets it go.
bool Unlocked(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    return free;
}

} // namespace

class TestInstanceUsers : public QObject {
    Q_OBJECT

    std::unique_ptr<Programs> programs_;

private slots:
    void initTestCase() {
        if (::geteuid() != 0) QSKIP("only root can be another user here");
        programs_ = std::make_unique<Programs>();
        QVERIFY(QFile::exists(programs_->program) && QFile::exists(programs_->refuseCalls));
    }

    // Nothing of another user's keeps the user's program from starting: not a lock on the settings
    // folder, which anyone who may read the folder can take; not a lock on the lock file, which only a
    // user with the right to open anybody's files can take; not a lock file of that user's in a folder
    // that others may write. The lock is then the user's own: a later launch hands over to the running
    // copy. A file system that cannot lock has the socket name as the lock, and so does a read-only
    // folder without a lock file; where another user has taken that name too, the copy starts without
    // a lock and says so, whose the name is, and that a later launch cannot reach it: that launch is a
    // copy of its own. A folder whose mode changes while a copy runs still has one copy. `said` is what
    // the first copy says on its standard error (<folder> the settings folder, <pid> this process).
    void anotherUserKeepsNoCopyOut_data() {
        QTest::addColumn<QString>("mode");     // the settings folder's, while the first copy starts
        QTest::addColumn<bool>("lockFile");    // the user's lock file stays from the first run
        QTest::addColumn<QString>("other");    // what the other user takes
        QTest::addColumn<bool>("noLocks");     // on a file system that cannot lock
        QTest::addColumn<QString>("change");   // the folder's mode once the first copy runs
        QTest::addColumn<bool>("keptOut");     // a later launch hands over
        QTest::addColumn<QStringList>("said"); // by the first copy
        const QString file = "<folder>/.lock";
        QTest::newRow("a folder others may read, its lock taken by another user")
            << "0755" << true << "folder" << false << "" << true << QStringList();
        QTest::newRow("a read-only folder without a lock file, its lock taken by another user")
            << "0555" << false << "folder" << false << "" << true << QStringList();
        QTest::newRow("the lock file held by another user")
            << "0700" << true << "lock file" << false << "" << true
            << QStringList{"the lock file " + file + " is held by process <pid> of user root"};
        QTest::newRow("another user's lock file in a folder others may write")
            << "0777" << false << "own lock file" << false << "" << true
            << QStringList{"the lock file " + file +
                           " is a file of user root, not yours: a name outside the file system is the lock "
                           "instead"};
        QTest::newRow("a read-only folder without a lock file, the lock name listened on by another user")
            << "0555" << false << "listening name" << false << "" << false
            << QStringList{
                   "the lock name of the settings folder <folder> is held by process <pid> of user root",
                   "the lock file " + file + " cannot be used (Permission denied)",
                   "a second copy with the settings folder <folder> is not kept out",
                   "a later launch cannot reach this copy: its socket name is held by process <pid> of "
                   "user root"};
        QTest::newRow("a read-only folder without a lock file, the lock name bound by another user")
            << "0555" << false << "bound name" << false << "" << false
            << QStringList{"the lock name of the settings folder <folder> is held by a process of user root",
                           "the lock file " + file + " cannot be used (Permission denied)",
                           "a second copy with the settings folder <folder> is not kept out",
                           "a later launch cannot reach this copy: its socket name is held by a process of "
                           "user root"};
        QTest::newRow("a file system that cannot lock")
            << "0700" << true << "" << true << "" << true << QStringList();
        QTest::newRow("the folder made writable while a copy holds the lock name")
            << "0555" << false << "" << false << "0755" << true << QStringList();
        QTest::newRow("the folder made read-only while a copy holds the lock file")
            << "0700" << true << "" << false << "0500" << true << QStringList();
    }
    void anotherUserKeepsNoCopyOut() {
        QFETCH(QString, mode);
        QFETCH(bool, lockFile);
        QFETCH(QString, other);
        QFETCH(bool, noLocks);
        QFETCH(QString, change);
        QFETCH(bool, keptOut);
        QFETCH(QStringList, said);
        UserHome home;
        const QString settings = home.Settings(), lock = SingleInstance::LockPathIn(settings);
        const QByteArray folder = QFile::encodeName(settings);
        Descriptors taken;
        ChildProcess first, later;
        QVERIFY(FirstRun(home, *programs_));
        if (!lockFile) QVERIFY(QFile::remove(lock));

        // What the other user takes.
        if (other == "folder") {
            taken.push_back(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            QCOMPARE(::flock(taken.back(), LOCK_EX | LOCK_NB), 0);
        } else if (other == "lock file") {
            taken.push_back(::open(QFile::encodeName(lock).constData(), O_RDWR | O_CLOEXEC));
            QCOMPARE(::flock(taken.back(), LOCK_EX | LOCK_NB), 0);
        } else if (other == "own lock file") {
            taken.push_back(::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
            QCOMPARE(::fchmod(taken.back(), 0644), 0);
            QCOMPARE(::flock(taken.back(), LOCK_EX | LOCK_NB), 0);
        } else if (other.endsWith("name")) {
            taken.push_back(TakeName(LockName(settings, kUser), other == "listening name"));
            QVERIFY(taken.back() >= 0);
        }
        QCOMPARE(::chmod(folder.constData(), mode.toUInt(nullptr, 8)), 0);

        home.Start(first, *programs_, noLocks);
        QVERIFY2(Up(first, *programs_), first.readAllStandardError().constData());
        if (!change.isEmpty()) QCOMPARE(::chmod(folder.constData(), change.toUInt(nullptr, 8)), 0);

        home.Start(later, *programs_, noLocks);
        if (keptOut) {
            const QByteArray why = NotHandedOver(later);
            QVERIFY2(why.isEmpty(), why.constData());
        } else {
            QVERIFY2(Up(later, *programs_), later.readAllStandardError().constData());
        }
        QCOMPARE(first.state(), QProcess::Running);
        const bool writable = (QFileInfo(settings).permissions() & QFile::WriteOwner) != 0;
        if (!keptOut) QCOMPARE(Terminated(later), writable ? 0 : 1);
        QCOMPARE(Terminated(first), writable ? 0 : 1);
        for (QString& line : said)
            line = "Trevindo: " + line.replace("<folder>", settings)
                                      .replace("<pid>", QString::number(QCoreApplication::applicationPid()));
        // A folder that others may write is said first.
        if (mode == "0777") said.prepend(OpenToOthers(settings, mode));
        if (!writable)
            said << PreferencesNotSavedLine("The settings folder " + settings, "Permission denied");
        QCOMPARE(Said(first), said);
    }

    // Whatever another user's process does with the socket name that stands for the lock (listens and
    // never answers, fills its queue with a connection of its own), no start is kept out, launch after
    // launch: the probes of the name that each launch makes would otherwise fill a queue that nobody
    // empties. A copy that holds its lock file gives way only to a copy of the user's, and a later
    // launch reaches it beside the settings; in a read-only folder without a lock file each launch
    // starts a copy of its own and says whose the name is. Where the name is the only way to a running
    // copy (a read-only folder that has its lock file), a later launch says that another user holds
    // it, rather than ask the user to end a healthy copy.
    void anotherUsersSocketNameKeepsNoCopyOut_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("lockFile");
        QTest::addColumn<bool>("filled"); // the other user fills the queue itself
        QTest::newRow("a folder others may read, the name never answered") << "0755" << true << false;
        QTest::newRow("a folder others may read, the name's queue filled") << "0755" << true << true;
        QTest::newRow("a read-only folder without a lock file, the name never answered")
            << "0555" << false << false;
        QTest::newRow("a read-only folder without a lock file, the name's queue filled")
            << "0555" << false << true;
        QTest::newRow("a read-only folder with its lock file, the name never answered")
            << "0555" << true << false;
    }
    void anotherUsersSocketNameKeepsNoCopyOut() {
        QFETCH(QString, mode);
        QFETCH(bool, lockFile);
        QFETCH(bool, filled);
        UserHome home;
        const QString settings = home.Settings();
        QVERIFY(FirstRun(home, *programs_));
        if (!lockFile) QVERIFY(QFile::remove(SingleInstance::LockPathIn(settings)));
        // One place in its queue, which nobody empties.
        const QString name = LockName(settings, kUser);
        Descriptors taken;
        taken.push_back(TakeName(name, true, 0));
        if (filled) taken.push_back(ConnectToName(name));
        QVERIFY(std::none_of(taken.begin(), taken.end(), [](int fd) { return fd < 0; }));
        QCOMPARE(::chmod(QFile::encodeName(settings).constData(), mode.toUInt(nullptr, 8)), 0);
        const bool writable = mode != "0555";
        const QRegularExpression root("held by (process \\d+|a process) of user root");

        // Only one where each later launch waits for the copy it cannot reach.
        const int launches = lockFile && !writable ? 1 : 3;
        for (int launch = 0; launch < launches; ++launch) {
            ChildProcess first, later;
            home.Start(first, *programs_, false);
            QVERIFY2(Up(first, *programs_), first.readAllStandardError().constData());
            // Without a display where it cannot reach the copy: it shows no box that waits.
            home.Start(later, *programs_, false, !(lockFile && !writable));
            if (lockFile && writable) {
                const QByteArray why = NotHandedOver(later);
                QVERIFY2(why.isEmpty(), why.constData());
            } else if (lockFile) {
                QVERIFY(later.waitForFinished(kWaitMs));
                QCOMPARE(later.exitCode(), 1);
                const QString said = QString::fromLocal8Bit(later.readAllStandardError());
                QVERIFY2(said.contains(QRegularExpression(
                             "^Trevindo is already running with the settings folder " +
                                 QRegularExpression::escape(settings) + " \\(process " +
                                 QString::number(first.processId()) +
                                 "\\), but this launch cannot reach it: its socket name is " + root.pattern(),
                             QRegularExpression::MultilineOption)),
                         qPrintable(said));
                QVERIFY2(!said.contains("End that copy"), qPrintable(said));
            } else {
                QVERIFY2(Up(later, *programs_), later.readAllStandardError().constData());
                QCOMPARE(Terminated(later), 1);
            }
            QCOMPARE(first.state(), QProcess::Running);
            QCOMPARE(Terminated(first), writable ? 0 : 1);
            const QStringList said = Said(first);
            if (lockFile && writable)
                QCOMPARE(said, QStringList());
            else
                QVERIFY2(!said.filter(root).isEmpty(), qPrintable(said.join('\n')));
        }
    }

    // Where the system does not say whose socket holds the name (its listing of sockets refused to the
    // launch), a full queue there is still somebody's: a launch that can reach its copy only by that
    // name (a read-only folder that has its lock file) says that another process holds the name, rather
    // than take the name for nobody's and ask the user to end a healthy copy that never heard it. The
    // launch runs without a display: it shows no box that waits.
    void aFullQueueAtTheNameIsSomebodysWhomTheSystemDoesNotName() {
        UserHome home;
        const QString settings = home.Settings();
        QVERIFY(FirstRun(home, *programs_));
        const QString name = LockName(settings, kUser);
        Descriptors taken;
        taken.push_back(TakeName(name, true, 0));
        taken.push_back(ConnectToName(name)); // the one place in its queue
        QVERIFY(std::none_of(taken.begin(), taken.end(), [](int fd) { return fd < 0; }));
        QCOMPARE(::chmod(QFile::encodeName(settings).constData(), 0555), 0);
        ChildProcess first, later;
        home.Start(first, *programs_, false);
        QVERIFY2(Up(first, *programs_), first.readAllStandardError().constData());
        home.Start(later, *programs_, false, false, {programs_->refuseCalls, "--netlink=EACCES", "--"});
        QVERIFY(later.waitForFinished(kWaitMs));
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        const QString said = QString::fromLocal8Bit(later.readAllStandardError()).trimmed();
        QCOMPARE(later.exitCode(), 1);
        QCOMPARE(said, "Trevindo is already running with the settings folder " + settings + " (process " +
                           QString::number(first.processId()) +
                           "), but this launch cannot reach it: its socket name is held by another "
                           "process.\n\nSwitch to the running copy, or launch Trevindo again once that "
                           "process has let the name go.");
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(Terminated(first), 1);
    }

    // The helper that refuses calls to the program refuses what it is told and nothing else: an
    // fchmod() that succeeds without doing anything leaves the user's lock file with the mode that it
    // had (the copy makes it the user's alone otherwise), an flock() that fails has the copy lock by
    // the socket name instead; the options go together.
    void theHelperRefusesWhatItIsTold_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("mode"); // of the lock file, once the copy has claimed
        QTest::addColumn<bool>("byName");  // the copy locks by the socket name
        QTest::newRow("nothing refused") << QStringList() << "600" << false;
        QTest::newRow("fchmod does nothing") << QStringList{"--fchmod=0"} << "644" << false;
        QTest::newRow("fchmod does nothing, flock fails")
            << QStringList{"--fchmod=0", "--flock=ENOLCK"} << "644" << true;
    }
    void theHelperRefusesWhatItIsTold() {
        QFETCH(QStringList, options);
        QFETCH(QString, mode);
        QFETCH(bool, byName);
        UserHome home;
        const QString settings = home.Settings(), lock = SingleInstance::LockPathIn(settings);
        QVERIFY(FirstRun(home, *programs_));
        QCOMPARE(::chmod(QFile::encodeName(lock).constData(), 0644), 0);
        ChildProcess copy;
        home.Start(copy, *programs_, false, true,
                   QStringList{programs_->refuseCalls} + options + QStringList{"--"});
        QVERIFY2(Up(copy, *programs_), copy.readAllStandardError().constData());
        QCOMPARE(ModeOf(lock), mode);
        QCOMPARE(Unlocked(lock), byName);
        QCOMPARE(ListeningSockets().contains(LockName(settings, kUser)), byName);
        QCOMPARE(Terminated(copy), 0);
    }

    // A launch that cannot reach a healthy running copy says what stands between them, rather than ask
    // the user to end that copy: another user's socket bound to the name where the copy would listen
    // (a read-only folder that has its lock file), another network namespace (a container or sandbox)
    // that cannot see the copy's socket name, another user's socket put at ".socket" in a folder that
    // others may write. Only a copy that is itself the trouble (stopped) is one to end. The launches run
    // without a display: they show no box that waits.
    void aLaunchSaysWhatStandsBetweenItAndItsCopy_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("mode"); // the settings folder's
        QTest::addColumn<QString>("why");  // after "cannot reach it: ", or the whole of "does not answer"
        QTest::newRow("the name bound by another user without listening")
            << "bound name"
            << "0555"
            << "its socket name is held by a process of user root.||Switch to the running copy, or launch "
               "Trevindo again once that process has let the name go.";
        QTest::newRow("the launch in another network namespace")
            << "network"
            << "0555"
            << "it runs in another network namespace (a container or sandbox with a network of its own), "
               "where its socket name cannot be reached from here.||Switch to the running copy, or launch "
               "Trevindo where it runs.";
        QTest::newRow("another user's socket at .socket")
            << "socket"
            << "0777"
            << "its socket <folder>/.socket was replaced by one of user root.||Switch to the running copy, "
               "or "
               "quit it and launch Trevindo again.";
        QTest::newRow("a stopped copy") << "stopped"
                                        << "0700"
                                        << "";
    }
    void aLaunchSaysWhatStandsBetweenItAndItsCopy() {
        QFETCH(QString, what);
        QFETCH(QString, mode);
        QFETCH(QString, why);
        UserHome home;
        const QString settings = home.Settings();
        QVERIFY(FirstRun(home, *programs_));
        Descriptors taken;
        if (what == "bound name") {
            taken.push_back(TakeName(LockName(settings, kUser), false));
            QVERIFY(taken.back() >= 0);
        }
        QCOMPARE(::chmod(QFile::encodeName(settings).constData(), mode.toUInt(nullptr, 8)), 0);
        ChildProcess first, later;
        home.Start(first, *programs_, false);
        QVERIFY2(Up(first, *programs_), first.readAllStandardError().constData());
        const QString socket = SingleInstance::SocketPathIn(settings);
        if (what == "socket") {
            // Another user removes the copy's socket and puts one of their own in its place.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), kWaitMs);
            QVERIFY(QFile::remove(socket));
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            taken.push_back(fd);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray path = QFile::encodeName(socket);
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
            QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            QCOMPARE(::listen(fd, 4), 0);
        } else if (what == "stopped") {
            QCOMPARE(::kill(pid_t(first.processId()), SIGSTOP), 0);
            QVERIFY(Stopped(first.processId(), kWaitMs));
        }
        const QStringList network = {"unshare", "--net"};
        home.Start(later, *programs_, false, false, what == "network" ? network : QStringList());
        QVERIFY(later.waitForFinished(kWaitMs));
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        const QString said = QString::fromLocal8Bit(later.readAllStandardError()).trimmed();
        QCOMPARE(later.exitCode(), 1);
        const QString copy = QString::number(first.processId());
        const QString expected = why.isEmpty()
                                     ? "Trevindo is already running with the settings folder " + settings +
                                           " but does not answer.\n\nEnd that copy (process " + copy +
                                           "), or wait until it answers, and launch Trevindo again."
                                     : "Trevindo is already running with the settings folder " + settings +
                                           " (process " + copy + "), but this launch cannot reach it: " +
                                           QString(why).replace("<folder>", settings).replace("||", "\n\n");
        QCOMPARE(said, expected);
        if (what == "stopped") ::kill(pid_t(first.processId()), SIGCONT);
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(Terminated(first), mode == "0555" ? 1 : 0);
    }

    // Only a regular file of the user's with that one name is the lock file: anything else standing at
    // ".lock" is left as it is (its mode, what a link leads to, the missing target of a dangling link),
    // is opened in no way that can be made to wait (another user's file with a lease on it), and the
    // copy locks by the socket name instead: a later launch still hands over to it. Whose file stands
    // there is said where it is another user's.
    void whatStandsAtTheLockFileIsLeftAlone_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("mode"); // the settings folder's
        QTest::addColumn<bool>("othersFile");
        QTest::newRow("a link to a file of the user's") << "link"
                                                        << "0700" << false;
        QTest::newRow("a dangling link") << "dangling link"
                                         << "0700" << false;
        QTest::newRow("a hard link to a file of the user's that others may write") << "hard link"
                                                                                   << "0777" << false;
        QTest::newRow("a pipe") << "pipe"
                                << "0700" << false;
        QTest::newRow("a folder") << "folder"
                                  << "0700" << false;
        QTest::newRow("another user's file that others may write") << "file"
                                                                   << "0777" << true;
        QTest::newRow("another user's file with a lease on it") << "leased file"
                                                                << "0777" << true;
    }
    void whatStandsAtTheLockFileIsLeftAlone() {
        QFETCH(QString, what);
        QFETCH(QString, mode);
        QFETCH(bool, othersFile);
        UserHome home;
        const QString settings = home.Settings(), lock = SingleInstance::LockPathIn(settings);
        const QByteArray at = QFile::encodeName(lock);
        QVERIFY(FirstRun(home, *programs_));
        QVERIFY(QFile::remove(lock));
        // What a link leads to: a file of the user's elsewhere.
        const QString target = home.Path(what == "dangling link" ? "nowhere" : "notes");
        const QByteArray to = QFile::encodeName(target);
        if (what != "dangling link") {
            QFile notes(target);
            QVERIFY(notes.open(QIODevice::WriteOnly));
            QVERIFY(::fchown(notes.handle(), kUser, kUser) == 0);
            QVERIFY(::fchmod(notes.handle(), what == "hard link" ? 0666 : 0644) == 0);
        }
        int leased = -1;
        const auto letGo = qScopeGuard([&leased] {
            if (leased >= 0) ::close(leased);
            std::signal(SIGIO, SIG_DFL);
        });
        if (what.contains("link") && what != "hard link") {
            QVERIFY(::symlink(to.constData(), at.constData()) == 0);
        } else if (what == "hard link") {
            QVERIFY(::link(to.constData(), at.constData()) == 0); // another user links it in
        } else if (what == "pipe") {
            QVERIFY(::mkfifo(at.constData(), 0644) == 0);
            QVERIFY(::chown(at.constData(), kUser, kUser) == 0);
        } else if (what == "folder") {
            QVERIFY(::mkdir(at.constData(), 0755) == 0);
            QVERIFY(::chown(at.constData(), kUser, kUser) == 0);
        } else {
            const int fd = ::open(at.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            QVERIFY(fd >= 0 && ::fchmod(fd, 0666) == 0);
            ::close(fd);
            if (what == "leased file") {
                // The lease holder is told of an open that breaks the lease by SIGIO, which would end
                // this test; the opener would wait until the holder lets go, or the system's time for
                // it is up.
                std::signal(SIGIO, SIG_IGN);
                leased = ::open(at.constData(), O_RDONLY | O_CLOEXEC);
                QVERIFY(leased >= 0 && ::fcntl(leased, F_SETLEASE, F_RDLCK) == 0);
                QFile breakTime("/proc/sys/fs/lease-break-time");
                if (breakTime.open(QIODevice::ReadOnly) &&
                    breakTime.readAll().trimmed().toInt() * 1000 <= kWaitMs)
                    QSKIP("the system breaks a lease sooner than this test waits for a start");
            }
        }
        const QString before = Standing(lock), targetBefore = Standing(target);
        QCOMPARE(::chmod(QFile::encodeName(settings).constData(), mode.toUInt(nullptr, 8)), 0);

        ChildProcess first, later;
        home.Start(first, *programs_, false);
        QVERIFY2(Up(first, *programs_), first.readAllStandardError().constData());
        home.Start(later, *programs_, false);
        const QByteArray why = NotHandedOver(later);
        QVERIFY2(why.isEmpty(), why.constData());
        QVERIFY(ListeningSockets().contains(LockName(settings, kUser))); // the lock by name
        QCOMPARE(Terminated(first), 0);
        QStringList said;
        if (mode == "0777") said << OpenToOthers(settings, mode);
        if (othersFile)
            said << "Trevindo: the lock file " + lock +
                        " is a file of user root, not yours: a name outside the file system is the lock "
                        "instead";
        QCOMPARE(Said(first), said);
        QCOMPARE(Standing(lock), before);
        QCOMPARE(Standing(target), targetBefore);
        if (what == "file" || what == "hard link") QVERIFY(Unlocked(lock));
    }

    // Launches at the same moment leave one copy running, however the settings folder is locked: the
    // others hand over to it and end with status 0.
    void racingLaunchesLeaveOneCopy_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("noLocks");
        QTest::newRow("the lock file") << "0700" << false;
        QTest::newRow("the lock name, in a read-only folder") << "0500" << false;
        QTest::newRow("the lock name, on a file system that cannot lock") << "0700" << true;
    }
    void racingLaunchesLeaveOneCopy() {
        QFETCH(QString, mode);
        QFETCH(bool, noLocks);
        UserHome home;
        const QByteArray folder = QFile::encodeName(home.Settings());
        std::vector<std::unique_ptr<ChildProcess>> copies;
        QVERIFY(FirstRun(home, *programs_));
        QVERIFY(QFile::remove(SingleInstance::LockPathIn(home.Settings())));
        QCOMPARE(::chmod(folder.constData(), mode.toUInt(nullptr, 8)), 0);

        for (int i = 0; i < 6; ++i) {
            copies.push_back(std::make_unique<ChildProcess>());
            home.Start(*copies.back(), *programs_, noLocks);
        }
        const auto ended = [&copies] {
            return std::count_if(copies.begin(), copies.end(),
                                 [](const auto& copy) { return copy->state() == QProcess::NotRunning; });
        };
        QTRY_COMPARE_WITH_TIMEOUT(ended(), qsizetype(copies.size() - 1), kWaitMs);
        QProcess* running = nullptr;
        for (auto& copy : copies) {
            if (copy->state() == QProcess::NotRunning) {
                QCOMPARE(copy->exitStatus(), QProcess::NormalExit);
                QVERIFY2(copy->exitCode() == 0, copy->readAllStandardError().constData());
            } else {
                running = copy.get();
            }
        }
        QVERIFY(running);
        QCOMPARE(Terminated(*running), mode == "0700" ? 0 : 1);
    }
};

TREVINDO_TEST_MAIN(TestInstanceUsers)
#include "test_instance_users.moc"

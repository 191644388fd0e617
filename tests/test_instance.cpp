// One running instance, with real processes: a second launch of the built program handing over to a
// running one (also while it is busy with a run, and wherever the settings folder leaves its socket),
// one copy per settings folder whatever the environment, and the one-instance lock and socket.

#include "TestKit.h"

#include "InstanceKit.h"
#include "InstancePeers.h"
#include "InstanceRuns.h"

#include "app/Program.h"
#include "platform/HeldFolder.h"
#include "platform/SingleInstance.h"
#include "windows/main/Window1.h"
#include "windows/preferences/WindowP.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace TestKit;
using namespace InstanceKit;

class TestInstance : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        Quit();
        qunsetenv("TREVINDO_RESOURCES");
    }

    // A second launch of the built program hands over to the first and ends with status 0; the first
    // keeps running.
    void secondLaunchHandsOver() {
        Home home;
        QProcess first;
        first.start(kProgram, {});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.PreferencesFile()), kWaitMs); // up and running
        QVERIFY(Locked(home.SettingsFolder()));
        QProcess second;
        second.start(kProgram, {});
        QVERIFY(second.waitForFinished(kWaitMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTest::qWait(300);
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(kWaitMs));
    }

    // The running instance brings its front window forward when a later launch asks: the main window,
    // or the Preferences window where it stands in the main window's place.
    void handOverBringsTheProgramToTheFront() {
        Home home;
        QVERIFY(!Launch());
        QMainWindow other;
        Activate(other);
        Program::BringToFront();
        QTRY_COMPARE(QApplication::activeWindow(), &Window1());
        Window1().PrefButton1->click();
        Activate(other);
        Program::BringToFront();
        QTRY_COMPARE(QApplication::activeWindow(), &WindowP());
        QVERIFY(!Window1().isVisible());
    }

    // A second launch brings back the program's window in front, minimised or not: un-minimised,
    // raised and active, with the windows behind it un-minimised too. Peers that connect and say
    // nothing take only a few places at a time and are hung up on, so the launch still gets through;
    // so it does behind a flood of peers that fill the queue and take every place freed as soon as
    // they can: the launch waits for its place, in turn. It ends once the first instance answered.
    // The first instance then quits in order and leaves neither its lock nor its socket behind.
    void secondLaunchBringsBackTheFrontWindow_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("crowd"); // "silent": peers that say nothing; "flood": see Flood
        QTest::addColumn<QString>("expected");
        const QString main = "active=Window1 Window1=normal WindowP=hidden AboutWindow=none editor=none";
        QTest::newRow("main window") << "main"
                                     << "" << main;
        QTest::newRow("main window, behind silent peers") << "main"
                                                          << "silent" << main;
        QTest::newRow("main window, behind a flood of half requests") << "main"
                                                                      << "flood" << main;
        QTest::newRow("Preferences window")
            << "preferences"
            << ""
            << "active=WindowP Window1=hidden WindowP=normal AboutWindow=none editor=none";
        QTest::newRow("About window")
            << "about"
            << ""
            << "active=AboutWindow Window1=normal WindowP=hidden AboutWindow=normal "
               "editor=none";
        QTest::newRow("URL editor") << "editor"
                                    << ""
                                    << "active=Window1b Window1=normal WindowP=hidden AboutWindow=none "
                                       "editor=normal";
    }
    void secondLaunchBringsBackTheFrontWindow() {
        QFETCH(QString, window);
        QFETCH(QString, crowd);
        QFETCH(QString, expected);
        Home home;
        ScopedVariable log("TREVINDO_TEST_LOG", home.Path(kInstanceLog).toUtf8());
        const auto lines = [&home] { return LoggedLines(home); };
        ChildProcess first;
        first.start(QCoreApplication::applicationFilePath(), {"--bring-back", window});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(lines().size() == 1, kWaitMs);
        QVERIFY(lines()[0].startsWith("ready"));
        QTest::qWait(300);

        std::vector<int> peers;
        const auto hangUp = qScopeGuard([&peers] {
            for (int fd : peers)
                ::close(fd);
        });
        const int descriptors = OpenDescriptors(first.processId());
        if (crowd == "silent") {
            for (int i = 0; i < 2 * SingleInstance::kMaxPeers; ++i) {
                peers.push_back(ConnectSilently(SingleInstance::SocketPathIn(home.SettingsFolder())));
                QVERIFY(peers.back() >= 0);
            }
            QTest::qWait(300);
            QVERIFY(OpenDescriptors(first.processId()) - descriptors <= SingleInstance::kMaxPeers);
        }
        std::optional<Flood> flood;
        if (crowd == "flood") {
            if (!SystemCallsShown())
                QSKIP("this system does not show which call a process waits in: the flood's order "
                      "cannot be known");
            // The instance is stopped while the peers and the launch line up, so that they come in a
            // known order: peers that fill the queue, the launch, and more peers behind it, enough to
            // take every place freed for longer than the launch's wait.
            QCOMPARE(::kill(pid_t(first.processId()), SIGSTOP), 0);
            QVERIFY(Stopped(first.processId(), kWaitMs));
            flood.emplace(SingleInstance::SocketPathIn(home.SettingsFolder()));
            QVERIFY(flood->Full());
        }

        QProcess second;
        second.start(kProgram, {});
        if (flood) {
            QVERIFY(second.waitForStarted());
            QVERIFY(WaitingToConnect(second.processId(), kWaitMs));
            QVERIFY(flood->Follow(6 * SingleInstance::kMaxPeers));
            QCOMPARE(::kill(pid_t(first.processId()), SIGCONT), 0);
        }
        QVERIFY(second.waitForFinished(kWaitMs));
        flood.reset();
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        for (int fd : peers)
            QVERIFY(HungUpOn(fd, kWaitMs));
        QVERIFY(first.waitForFinished(kWaitMs));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(lines().value(1), "back " + expected);
        QVERIFY(!Locked(home.SettingsFolder()));
        QVERIFY(!QFile::exists(SingleInstance::SocketPathIn(home.SettingsFolder())));
    }

    // With no descriptor left to accept a connection, the waiting peer does not keep the answering
    // thread busy (the processor stays mostly idle through that second), and it is answered once
    // descriptors are free again.
    void acceptingWithoutDescriptorsDoesNotSpin() {
        Home home;
        QProcess crowded;
        crowded.start(QCoreApplication::applicationFilePath(), {"--crowded"});
        QVERIFY(crowded.waitForFinished(kWaitMs));
        QCOMPARE(crowded.exitCode(), 0);
        const QStringList words =
            QString::fromLatin1(crowded.readAllStandardOutput()).split(QRegularExpression("\\s+"));
        QCOMPARE(words.value(0), QString("processor-ms"));
        const int used = words.value(1).toInt(), wall = words.value(3).toInt();
        QVERIFY2(wall >= 900 && used * 4 < wall, qPrintable(words.join(' ')));
        QCOMPARE(words.mid(4, 2), QStringList({"answered", "1"}));
    }

    // One copy per settings folder, whatever the environment of each launch: a later launch for the
    // same settings hands over to the running copy (status 0, and the running copy goes on) whether or
    // not it has a runtime folder, when its runtime folder is open to all, when its cache folder
    // differs, when it reaches the settings folder through a link, and when the home folder's path is
    // too long for a socket's address. A launch for other settings is a copy of its own. Each
    // environment lists what differs from the test's home: NAME=value, or NAME alone where it is unset.
    void oneCopyPerSettingsFolder_data() {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("later");
        QTest::addColumn<bool>("handsOver");
        const QStringList noRuntime = {"XDG_RUNTIME_DIR"}, runtime = {"XDG_RUNTIME_DIR=<run>"};
        const QStringList longHome = {"HOME=<long>", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"};
        QTest::newRow("the first without a runtime folder, the later with one")
            << noRuntime << runtime << true;
        QTest::newRow("the first with a runtime folder, the later without") << runtime << noRuntime << true;
        QTest::newRow("the later's runtime folder open to all")
            << runtime << QStringList{"XDG_RUNTIME_DIR=<open>"} << true;
        QTest::newRow("another cache folder")
            << (noRuntime + QStringList{"XDG_CACHE_HOME=<cache>"})
            << (noRuntime + QStringList{"XDG_CACHE_HOME=<other cache>"}) << true;
        QTest::newRow("the settings reached through a link")
            << QStringList() << QStringList{"XDG_CONFIG_HOME=<link>"} << true;
        QTest::newRow("a home folder's path of 100 characters") << longHome << longHome << true;
        QTest::newRow("other settings")
            << QStringList() << QStringList{"XDG_CONFIG_HOME=<other config>"} << false;
    }
    void oneCopyPerSettingsFolder() {
        QFETCH(QStringList, first);
        QFETCH(QStringList, later);
        QFETCH(bool, handsOver);
        Home home;
        const QString root = home.Path();
        const QString longHome = root + '/' + QString(100 - root.size() - 1, 'h');
        QCOMPARE(longHome.size(), 100);
        const QMap<QString, QString> places = {
            {"<run>", root + "/run"},     {"<open>", root + "/open"},
            {"<cache>", root + "/cache"}, {"<other cache>", root + "/cache2"},
            {"<link>", root + "/link"},   {"<other config>", root + "/config2"},
            {"<long>", longHome}};
        for (const QString& place : places)
            QVERIFY(QDir().mkpath(place));
        QVERIFY(QDir().rmdir(root + "/link") && QFile::link(home.Path("config"), root + "/link"));
        for (const QString& place : {places["<run>"], places["<long>"]})
            QVERIFY(QFile::setPermissions(place, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(::chmod(QFile::encodeName(places["<open>"]).constData(), 0777) == 0);
        // The environment, and the settings folder it gives.
        const auto environment = [&places](const QStringList& changes) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            for (QString change : changes) {
                for (auto place = places.begin(); place != places.end(); ++place)
                    change.replace(place.key(), place.value());
                if (change.contains('='))
                    environment.insert(change.section('=', 0, 0), change.section('=', 1));
                else
                    environment.remove(change);
            }
            return environment;
        };
        const auto settingsFolder = [](const QProcessEnvironment& environment) {
            const QString config =
                environment.value("XDG_CONFIG_HOME", environment.value("HOME") + "/.config");
            return config + "/Trevindo";
        };
        ChildProcess firstCopy, laterCopy;
        firstCopy.setProcessEnvironment(environment(first));
        firstCopy.start(kProgram, {});
        const QString folder = settingsFolder(firstCopy.processEnvironment());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + "/Preferences.txt"), kWaitMs); // up and running

        laterCopy.setProcessEnvironment(environment(later));
        laterCopy.start(kProgram, {});
        if (handsOver) {
            QVERIFY(laterCopy.waitForFinished(kWaitMs));
            QCOMPARE(laterCopy.exitStatus(), QProcess::NormalExit);
            QCOMPARE(laterCopy.exitCode(), 0);
        } else {
            const QString own = settingsFolder(laterCopy.processEnvironment());
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(own + "/Preferences.txt"), kWaitMs);
            QCOMPARE(laterCopy.state(), QProcess::Running);
            laterCopy.terminate();
            QVERIFY(laterCopy.waitForFinished(kWaitMs));
            QCOMPARE(laterCopy.exitCode(), 0);
        }
        QCOMPARE(firstCopy.state(), QProcess::Running);
        firstCopy.terminate();
        QVERIFY(firstCopy.waitForFinished(kWaitMs));
        QCOMPARE(firstCopy.exitCode(), 0);
        QVERIFY(!Locked(folder));
        QVERIFY(!QFile::exists(SingleInstance::SocketPathIn(folder)));
    }

    // A launch while the running copy is busy with a run (an action that goes on until the test lets
    // it end) is answered at once, while the action still runs: the request is taken whatever the program's
    // interface is doing. So it is wherever the settings folder leaves the socket: a settings folder
    // made read-only after a first run (as an administrator locks a prepared set of lists) still
    // starts, runs and hands over, the socket left by an instance that crashed there included, and so
    // does one where something else stands in the socket's place; the socket is then named after the
    // folder. There is still one copy: the later launch hands over, and no second copy runs. The
    // quit then says that the preferences could not be written where the folder is read-only, and
    // ends with status 1. The copies run as a user whom the folder's mode binds.
    void launchDuringARunIsAnswered_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("byName");
        QTest::addColumn<bool>("lockFile"); // the lock is the lock file, else the socket name
        QTest::newRow("settings folder as made") << "" << false << true;
        QTest::newRow("read-only settings folder (0500)") << "0500" << true << false;
        QTest::newRow("read-only settings folder (0555)") << "0555" << true << false;
        QTest::newRow("read-only, a crashed instance's socket left") << "0500 socket left" << true << false;
        QTest::newRow("read-only, its lock file made before") << "0500 lock file" << true << true;
        QTest::newRow("a folder where the socket goes") << "socket is a folder" << true << true;
        QTest::newRow("a file where the socket goes") << "socket is a file" << true << true;
        QTest::newRow("a link where the socket goes") << "socket is a link" << true << true;
    }
    void launchDuringARunIsAnswered() {
        QFETCH(QString, folder);
        QFETCH(bool, byName);
        QFETCH(bool, lockFile);
        Home home;
        ScopedVariable log("TREVINDO_TEST_LOG", home.Path(kInstanceLog).toUtf8());
        const HeldAction action(home);

        // The settings of a first run, then the folder as the row has it.
        const QString settings = home.SettingsFolder(), socket = SingleInstance::SocketPathIn(settings);
        QVERIFY(!Launch());
        Quit();
        const QByteArray preferences = home.ReadFile(home.PreferencesFile());
        const QByteArray database = home.ReadFile(home.DatabaseFile());
        if (folder.contains("socket left")) {
            const int left = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strcpy(address.sun_path, QFile::encodeName(socket).constData());
            QCOMPARE(::bind(left, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ::close(left);
        }
        if (folder.contains("socket is a folder")) QVERIFY(QDir().mkpath(socket));
        // Not the program's to remove: they stay as they are.
        if (folder.contains("socket is a file")) {
            QFile file(socket);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a socket");
        }
        if (folder.contains("socket is a link")) QVERIFY(QFile::link(home.PreferencesFile(), socket));
        if (folder.contains("lock file")) {
            QFile lock(SingleInstance::LockPathIn(settings));
            QVERIFY(lock.open(QIODevice::WriteOnly));
            QVERIFY(lock.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        }
        if (folder.startsWith('0'))
            QCOMPARE(
                ::chmod(QFile::encodeName(settings).constData(), mode_t(folder.left(4).toUInt(nullptr, 8))),
                0);
        const auto writable = qScopeGuard([&settings] {
            QFile::setPermissions(settings, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });

        ChildProcess busy;
        StartAsAUser(busy, QCoreApplication::applicationFilePath(), {"--run"});
        QVERIFY(busy.waitForStarted());
        const qint64 pid = busy.processId();
        // Up and busy with its action, or ended (a copy that could not start says why).
        QTRY_VERIFY_WITH_TIMEOUT(action.Marks() == "started\n" || busy.state() == QProcess::NotRunning,
                                 kWaitMs);
        QVERIFY2(busy.state() == QProcess::Running, busy.readAllStandardError().constData());
        QVERIFY(Locked(settings));
        QCOMPARE(QFile::exists(SingleInstance::LockPathIn(settings)), lockFile);
        QVERIFY2(byName ? ListeningSockets().contains(LockName(settings, ::geteuid())) : ListensAt(socket),
                 qPrintable(ListeningSockets().join(' ')));

        QProcess later;
        StartAsAUser(later, kProgram, {});
        // Had the launch waited for the run, it would have given up after its own wait of five
        // seconds (status 1), while the action goes on until the test lets it end.
        QVERIFY(later.waitForFinished(kWaitMs));
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(action.Marks(), QByteArray("started\n")); // still running the action
        QVERIFY(ProcessRunning(action.Pid()));
        action.LetGo();
        QVERIFY(busy.waitForFinished(kWaitMs));
        QCOMPARE(action.Marks(), QByteArray("started\nended\n"));
        const bool readOnly = folder.startsWith('0');
        QCOMPARE(busy.exitCode(), readOnly ? 1 : 0);
        QStringList expected = {"ready " + QString::number(pid), "ran"};
        if (readOnly)
            expected << "box " + PreferencesNotSaved("The settings folder " + settings, "Permission denied")
                                     .replace('\n', '|');
        expected << QStringLiteral("end %1").arg(readOnly ? 1 : 0);
        QCOMPARE(LoggedLines(home), expected);
        if (readOnly) {
            QCOMPARE(home.ReadFile(home.PreferencesFile()), preferences);
            QCOMPARE(home.ReadFile(home.DatabaseFile()), database);
        }
        if (folder.contains("socket is a file")) QCOMPARE(home.ReadFile(socket), QByteArray("not a socket"));
        if (folder.contains("socket is a link"))
            QCOMPARE(QFile::symLinkTarget(socket), home.PreferencesFile());
        QVERIFY(!Locked(settings));
    }

    // A user who cleans the settings folder's hidden files while a copy runs removes its lock file: a
    // later launch takes a new one, yet finds that copy answering beside the settings and hands over to
    // it, rather than take its socket away and run as a second copy; so does the launch after it.
    void aCopyWhoseLockFileWasRemovedIsStillReached() {
        Home home;
        const QString settings = home.SettingsFolder(), socket = SingleInstance::SocketPathIn(settings);
        ChildProcess first;
        first.start(kProgram, {});
        QVERIFY(CatchesSignal(first.processId(), kProgram, SIGTERM, kWaitMs)); // it holds the lock
        QVERIFY(QFile::remove(SingleInstance::LockPathIn(settings)));
        for (int launch = 0; launch < 2; ++launch) {
            QProcess later;
            later.start(kProgram, {});
            QVERIFY(later.waitForFinished(kWaitMs));
            QCOMPARE(later.exitStatus(), QProcess::NormalExit);
            QVERIFY2(later.exitCode() == 0, later.readAllStandardError().constData());
        }
        QVERIFY(ListensAt(socket));
        first.terminate();
        QVERIFY(first.waitForFinished(kWaitMs));
        QCOMPARE(first.exitCode(), 0);
    }

    // The settings folder that the lock needs is made for the user alone, with any folder it needs;
    // the lock file in it and the socket beside the settings are the user's alone, whatever the umask.
    void lockFileAndSocketAreTheUsersAlone() {
        Home home;
        const QString folder = home.Path("config/of/mine/Trevindo");
        const mode_t umask = ::umask(0);
        SingleInstance instance(folder);
        const bool claimed = instance.Claim();
        ::umask(umask);
        QVERIFY2(claimed, qPrintable(instance.Error()));
        QVERIFY(Locked(folder));
        QCOMPARE(instance.SocketPath(), folder + "/.socket");
        for (const QString& made : {home.Path("config/of"), home.Path("config/of/mine"), folder})
            QCOMPARE(ModeOf(made), QString("700"));
        QCOMPARE(
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList({".lock", ".socket"}));
        QCOMPARE(instance.Locking(), SingleInstance::Lock::File);
        QCOMPARE(ModeOf(SingleInstance::LockPathIn(folder)), QString("600"));
        QCOMPARE(ModeOf(instance.SocketPath()), QString("600"));
    }

    // The socket goes beside the settings in the folder that the start reached and holds: where that
    // folder was renamed since, and a link to another folder put at its name, the socket is made in
    // the folder held, with the lock, and nothing in the other folder, to which the folder's path now
    // leads.
    void socketGoesInTheFolderHeld() {
        Home home;
        const QString folder = home.SettingsFolder(), moved = folder + ".moved",
                      elsewhere = home.Path("elsewhere");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir().mkdir(elsewhere));
        QString error;
        const std::shared_ptr<HeldFolder> held = HeldFolder::Reach(folder, &error);
        QVERIFY2(held, qPrintable(error));
        QVERIFY(QDir().rename(folder, moved));
        QVERIFY(QFile::link(elsewhere, folder));
        SingleInstance instance(folder);
        QVERIFY2(instance.Claim(), qPrintable(instance.Error()));
        QVERIFY(!instance.ListensByName());
        const auto entries = [](const QString& in) {
            return QDir(in).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        };
        QCOMPARE(entries(moved), QStringList({".lock", ".socket"}));
        QCOMPARE(entries(elsewhere), QStringList());
        QVERIFY(ListensAt(moved + "/.socket"));
    }

    // The first claim holds the lock and listens; a second finds it taken and hands over. The first
    // answers on its own thread, here while this thread is busy in the hand-over itself, and comes
    // forward (Activated) once this thread runs its event loop again. Once the first is gone the next
    // claim succeeds. So it goes where the socket cannot be beside the settings and is named after
    // the folder.
    void secondClaimHandsOverToTheFirst_data() {
        QTest::addColumn<bool>("byName");
        QTest::newRow("socket beside the settings") << false;
        QTest::newRow("socket named after the folder") << true;
    }
    void secondClaimHandsOverToTheFirst() {
        QFETCH(bool, byName);
        Home home;
        if (byName) QVERIFY(QDir().mkpath(SingleInstance::SocketPathIn(home.SettingsFolder())));
        auto first = std::make_unique<SingleInstance>(home.SettingsFolder());
        QVERIFY(first->Claim());
        QCOMPARE(first->ListensByName(), byName);
        QVERIFY(Locked(home.SettingsFolder()));
        int activated = 0;
        QObject receiver;
        connect(first.get(), &SingleInstance::Activated, &receiver, [&activated] { ++activated; });

        SingleInstance second(home.SettingsFolder());
        QVERIFY(!second.Claim());
        QVERIFY(second.Error().isEmpty());
        QCOMPARE(second.HandOver(QDeadlineTimer(kWaitMs)), SingleInstance::Reply::Answered);
        QCOMPARE(activated, 0); // not before this thread is free
        QTRY_COMPARE(activated, 1);

        first.reset();
        QVERIFY(!Locked(home.SettingsFolder()));
        QCOMPARE(second.ClaimOrHandOver(1000), SingleInstance::Outcome::Claimed);
    }

    // Only the user's own instance is asked or answers at the socket named after the folder, which
    // any user could listen on or connect to: a peer of another user is hung up on unanswered, and a
    // listener of another user that took the name first, answering every request, is no instance to
    // hand over to. Runs as root, which can be another user (nobody) for those.
    void aNamedSocketServesTheUserAlone_data() {
        QTest::addColumn<QString>("other");
        QTest::newRow("a peer of another user") << "peer";
        QTest::newRow("a listener of another user") << "listener";
    }
    void aNamedSocketServesTheUserAlone() {
        QFETCH(QString, other);
        if (::geteuid() != 0) QSKIP("only root can be another user here");
        Home home;
        QVERIFY(QDir().mkpath(SingleInstance::SocketPathIn(home.SettingsFolder())));
        struct stat folder;
        QCOMPARE(::stat(QFile::encodeName(home.SettingsFolder()).constData(), &folder), 0);
        const QString name =
            QStringLiteral("Trevindo/0/%1/%2").arg(qulonglong(folder.st_dev)).arg(qulonglong(folder.st_ino));
        // The other user's end, in the system's Python: the peer sends a whole request and prints the
        // answer (b'' when hung up on, before or after it sent its request, read or not); the listener
        // answers every request, and goes on listening after one that hung up first (as the copy's own
        // look at who holds the name does).
        const QString peer = "import socket, sys\n"
                             "s = socket.socket(socket.AF_UNIX)\n"
                             "s.connect(b'\\0' + sys.argv[1].encode())\n"
                             "s.settimeout(30)\n"
                             "try:\n"
                             "    s.sendall(b'activate\\n')\n"
                             "    print(repr(s.recv(1)), flush=True)\n"
                             "except (BrokenPipeError, ConnectionResetError):\n"
                             "    print(repr(b''), flush=True)\n";
        const QString listener = "import socket, sys\n"
                                 "s = socket.socket(socket.AF_UNIX)\n"
                                 "s.bind(b'\\0' + sys.argv[1].encode())\n"
                                 "s.listen(4)\n"
                                 "print('listening', flush=True)\n"
                                 "while True:\n"
                                 "    c, _ = s.accept()\n"
                                 "    try:\n"
                                 "        c.recv(64)\n"
                                 "        c.sendall(b'\\n')\n"
                                 "    except OSError:\n"
                                 "        pass\n"
                                 "    c.close()\n";
        ChildProcess otherUser;
        const auto start = [&](const QString& script) {
            otherUser.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                        "/usr/bin/python3", "-c", script, name});
        };
        if (other == "peer") {
            SingleInstance first(home.SettingsFolder());
            QVERIFY(first.Claim());
            QVERIFY(first.ListensByName());
            QSignalSpy activated(&first, &SingleInstance::Activated);
            start(peer);
            QVERIFY(otherUser.waitForFinished(kWaitMs));
            QCOMPARE(otherUser.readAllStandardOutput().trimmed(), QByteArray("b''"));
            QCOMPARE(activated.size(), 0);
        } else {
            start(listener);
            QVERIFY(otherUser.waitForReadyRead(kWaitMs));
            QCOMPARE(otherUser.readAllStandardOutput().trimmed(), QByteArray("listening"));
            SingleInstance first(home.SettingsFolder());
            QVERIFY(first.Claim()); // the copy runs, unreachable, and says so
            QCOMPARE(first.Notes(),
                     QStringList{"a later launch cannot reach this copy: its socket name is held by "
                                 "process " +
                                 QString::number(otherUser.processId()) + " of user nobody"});
            SingleInstance later(home.SettingsFolder());
            QCOMPARE(later.HandOver(QDeadlineTimer(5000)), SingleInstance::Reply::None);
        }
    }

    // A lock held by an instance that was killed, with its socket file left behind, does not keep the
    // program from starting: the system frees the lock with the process, and the socket is made anew.
    void lockOfAKilledInstanceIsTakenOver() {
        Home home;
        QProcess killed;
        killed.start(kProgram, {});
        QVERIFY(killed.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.PreferencesFile()), kWaitMs); // up and running
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(SingleInstance::SocketPathIn(home.SettingsFolder())), kWaitMs);
        killed.kill();
        QVERIFY(killed.waitForFinished());
        QVERIFY(QFile::exists(SingleInstance::SocketPathIn(home.SettingsFolder())));
        SingleInstance next(home.SettingsFolder());
        QVERIFY(next.Claim());
        QVERIFY(!next.ListensByName());
        SingleInstance later(home.SettingsFolder());
        QCOMPARE(later.HandOver(QDeadlineTimer(kWaitMs)), SingleInstance::Reply::Answered);
    }

    // ---- The relaunch helper ----
};

int main(int argc, char** argv) {
    if (const auto status = InstanceRuns::Run(argc, argv)) return *status;
    TestKit::PrepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevindo"));
    TestInstance tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "test_instance.moc"

// One running instance and the relaunch, with real processes: a second launch of the built program
// handing over to a running one, the one-instance lock and socket, the runtime folder they live in,
// what a launch says when it cannot take the lock, how the program quits (asked by the user, by Qt or
// by a signal), and the bundle's relaunch helper.

#include "TestKit.h"

#include "InstancePeers.h"
#include "InstanceRuns.h"

#include "app/Program.h"
#include "platform/SingleInstance.h"
#include "windows/main/Window1.h"
#include "windows/preferences/WindowP.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <csignal>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace TestKit;

namespace {

const QString kBundle = QStringLiteral(TREVINDO_BUNDLE);
const QString kProgram = kBundle + "/Contents/MacOS/Trevindo";
const QString kHelper = kBundle + "/Contents/Resources/Relaunch.app/Contents/MacOS/Relaunch";

// The lines that the instances started in the home log (TREVINDO_TEST_LOG) about their windows.
const QString kInstanceLog = QStringLiteral("instance.txt");
QStringList LoggedLines(const Home& home) {
    return QString::fromUtf8(home.ReadFile(home.Path(kInstanceLog))).split('\n', Qt::SkipEmptyParts);
}

} // namespace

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
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.PreferencesFile()), 10000); // up and running
        QVERIFY(QFile::exists(SingleInstance::LockPathFor("Trevindo")));
        QProcess second;
        second.start(kProgram, {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTest::qWait(300);
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(5000));
    }

    // However the quit begins (the user's File > Quit, the main window closed by the program or by the
    // window system, Qt asked to quit, SIGTERM or SIGHUP as when the session ends or at `kill`), the
    // program writes its preferences, frees its lock and socket and ends with status 0. A preferences
    // file that the user froze (read-only) is left as it was; the program says so in a box and ends
    // with status 1, again whichever way the quit began.
    void quitWritesThePreferencesAndFreesTheLock_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("frozen");
        for (const char* way : {"File > Quit", "main window closed", "window system closes the main window",
                                "QCoreApplication::quit", "SIGTERM", "SIGHUP", "SIGTERM, Preferences window"})
            for (const bool frozen : {false, true})
                QTest::addRow("%s%s", way, frozen ? ", frozen preferences" : "") << QString(way) << frozen;
    }
    void quitWritesThePreferencesAndFreesTheLock() {
        QFETCH(QString, way);
        QFETCH(bool, frozen);
        Home home;
        ScopedVariable log("TREVINDO_TEST_LOG", home.Path(kInstanceLog).toUtf8());
        const auto lines = [&home] { return LoggedLines(home); };
        const QByteArray before = "100\n200\n\n\n\n0\n\n\n\n\n\n\n\n";
        home.WritePreferences(before);
        if (frozen)
            QVERIFY(QFile::setPermissions(home.PreferencesFile(),
                                          QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QProcess instance;
        instance.start(QCoreApplication::applicationFilePath(), {"--quit", way});
        QVERIFY(instance.waitForStarted());
        const qint64 pid = instance.processId();
        const auto stop = qScopeGuard([&instance] {
            instance.kill();
            instance.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(!lines().isEmpty(), 15000);
        QCOMPARE(lines()[0], "ready " + QString::number(pid));
        if (way.startsWith("SIG")) {
            QVERIFY(QFile::exists(SingleInstance::LockPathFor("Trevindo")));
            QCOMPARE(::kill(pid_t(pid), way.startsWith("SIGTERM") ? SIGTERM : SIGHUP), 0);
        }
        // It may have ended already: the wait for its log line ran the event loop.
        QVERIFY(instance.state() == QProcess::NotRunning || instance.waitForFinished(15000));
        QCOMPARE(instance.exitStatus(), QProcess::NormalExit);
        const int status = frozen ? 1 : 0;
        QCOMPARE(instance.exitCode(), status);
        QStringList expected;
        if (frozen)
            expected << "box The preferences could not be saved in \"Preferences.txt\".||" +
                            home.SettingsFolder();
        expected << "end " + QString::number(status);
        QCOMPARE(lines().mid(1), expected);
        const QByteArray now = home.ReadFile(home.PreferencesFile());
        if (frozen) {
            QCOMPARE(now, before);
            QCOMPARE(ModeOf(home.PreferencesFile()), QString("444"));
        } else {
            const QList<QByteArray> written = now.split('\n');
            QCOMPARE(written.size(), 14);
            QCOMPARE(written[5], QByteArray("1")); // the option ticked before the quit
        }
        QVERIFY(!QFile::exists(SingleInstance::LockPathFor("Trevindo")));
        QVERIFY(!QFile::exists(SocketPathFor("Trevindo")));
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

    // The whole road with real processes: an instance of the program whose Close has "Require
    // restart" on starts the bundle's helper and quits; the helper starts the program once, only after
    // the old instance has ended, and the new instance finds the position written at the quit.
    // A key given through the environment leaves it at start, yet the new instance must open the same
    // database with it.
    void relaunchStartsTheProgramAgain_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("built-in key") << QByteArray();
        QTest::newRow("key from the environment") << QByteArray("an\xc3\xb6ther key");
    }
    void relaunchStartsTheProgramAgain() {
        QFETCH(QByteArray, key);
        Home home;
        qputenv("TREVINDO_RESOURCES", (kBundle + "/Contents/Resources").toUtf8());
        qputenv("TREVINDO_TEST_LOG", home.Path("instances.txt").toUtf8());
        QProcess old;
        if (!key.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("TREVINDO_DB_KEY", QString::fromUtf8(key));
            old.setProcessEnvironment(environment);
        }
        // The helper and the new instance inherit the old one's output, which outlives it here.
        old.setStandardOutputFile(QProcess::nullDevice());
        old.setStandardErrorFile(QProcess::nullDevice());
        old.start(QCoreApplication::applicationFilePath(), {"--instance"});
        QVERIFY(old.waitForStarted());
        QVERIFY(old.waitForFinished(15000));
        QCOMPARE(old.exitCode(), 0);
        const auto lines = [&home] {
            return QString::fromUtf8(home.ReadFile(home.Path("instances.txt")))
                .split('\n', Qt::SkipEmptyParts);
        };
        // The new instance logs its start, quits through its main window and frees the lock.
        QTRY_VERIFY_WITH_TIMEOUT(lines().size() == 4, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(SingleInstance::LockPathFor("Trevindo")), 5000);
        QTest::qWait(500); // and no third instance comes
        const QStringList log = lines();
        QCOMPARE(log.size(), 4);
        const QStringList start1 = log[0].split(' '), end1 = log[1].split(' '), start2 = log[2].split(' ');
        QCOMPARE(start1[0], QString("start"));
        QCOMPARE(end1[0], QString("end"));
        QCOMPARE(start2[0], QString("start"));
        QCOMPARE(log[3].split(' ')[0], QString("end"));
        QVERIFY(start2[1] != start1[1]);
        QCOMPARE(start2[2], QString("old-gone"));
        QCOMPARE(start2[3], QString("150,160")); // the main window where the quit left it
        qunsetenv("TREVINDO_RESOURCES");
        qunsetenv("TREVINDO_TEST_LOG");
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
        QProcess first;
        first.start(QCoreApplication::applicationFilePath(), {"--bring-back", window});
        QVERIFY(first.waitForStarted());
        const auto stop = qScopeGuard([&first] {
            first.kill();
            first.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(lines().size() == 1, 15000);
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
                peers.push_back(ConnectSilently(SocketPathFor("Trevindo")));
                QVERIFY(peers.back() >= 0);
            }
            QTest::qWait(300);
            QVERIFY(OpenDescriptors(first.processId()) - descriptors <= SingleInstance::kMaxPeers);
        }
        std::optional<Flood> flood;
        if (crowd == "flood") {
            // The instance is stopped while the peers and the launch line up, so that they come in a
            // known order: peers that fill the queue, the launch, and more peers behind it, enough to
            // take every place freed for longer than the launch's wait.
            QCOMPARE(::kill(pid_t(first.processId()), SIGSTOP), 0);
            flood.emplace(SocketPathFor("Trevindo"));
            QVERIFY(flood->Full());
        }

        QProcess second;
        second.start(kProgram, {});
        if (flood) {
            QVERIFY(second.waitForStarted());
            WaitingToConnect(second.processId(), 3000); // or has had the time to try
            flood->Follow(6 * SingleInstance::kMaxPeers);
            QCOMPARE(::kill(pid_t(first.processId()), SIGCONT), 0);
        }
        QVERIFY(second.waitForFinished(10000));
        flood.reset();
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        for (int fd : peers)
            QVERIFY(HungUpOn(fd, 5000));
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(lines().value(1), "back " + expected);
        QVERIFY(!QFile::exists(SingleInstance::LockPathFor("Trevindo")));
        QVERIFY(!QFile::exists(SocketPathFor("Trevindo")));
    }

    // With no descriptor left to accept a connection, the waiting peer does not keep the event loop
    // busy (the processor stays mostly idle through that second), and it is answered once descriptors
    // are free again.
    void acceptingWithoutDescriptorsDoesNotSpin() {
        QProcess crowded;
        crowded.start(QCoreApplication::applicationFilePath(), {"--crowded"});
        QVERIFY(crowded.waitForFinished(20000));
        QCOMPARE(crowded.exitCode(), 0);
        const QStringList words =
            QString::fromLatin1(crowded.readAllStandardOutput()).split(QRegularExpression("\\s+"));
        QCOMPARE(words.value(0), QString("processor-ms"));
        const int used = words.value(1).toInt(), wall = words.value(3).toInt();
        QVERIFY2(wall >= 900 && used * 4 < wall, qPrintable(words.join(' ')));
        QCOMPARE(words.mid(4, 2), QStringList({"answered", "1"}));
    }

    // Without XDG_RUNTIME_DIR, or with one open to others, the lock and the socket go into a folder of
    // the user's own cache folder (XDG_CACHE_HOME, else ~/.cache), made private with any folder it
    // needs; the lock file is private whatever the umask, and the relaunch helper is told the same
    // lock file. What another user made in the temporary folder (where the folder once was) is not in
    // the way. A folder of that name that someone made first is used only when it is a real folder,
    // the user's own and closed to others; otherwise nothing is made in it and the reason is given.
    void runtimeFolderOfOurOwn_data() {
        QTest::addColumn<QString>("given");   // XDG_RUNTIME_DIR: "" unset, "open" a folder open to all
        QTest::addColumn<QString>("cache");   // "given" XDG_CACHE_HOME, "home" ~/.cache, both not there yet
        QTest::addColumn<QString>("premade"); // what the cache folder holds under the name
        QTest::addColumn<QString>("problem"); // why it is refused; empty when it is used
        QTest::newRow("made anew") << ""
                                   << "given"
                                   << ""
                                   << "";
        QTest::newRow("made anew in ~/.cache") << ""
                                               << "home"
                                               << ""
                                               << "";
        QTest::newRow("ours from before") << ""
                                          << "given"
                                          << "private"
                                          << "";
        QTest::newRow("XDG_RUNTIME_DIR open to others") << "open"
                                                        << "given"
                                                        << ""
                                                        << "";
        QTest::newRow("another user's folder in the temporary folder") << ""
                                                                       << "given"
                                                                       << "squatter"
                                                                       << "";
        QTest::newRow("open to others") << ""
                                        << "given"
                                        << "open"
                                        << "others have access to it (mode 0755)";
        QTest::newRow("a link") << ""
                                << "given"
                                << "link"
                                << "it is a link";
        QTest::newRow("a file") << ""
                                << "given"
                                << "file"
                                << "it is not a folder";
        QTest::newRow("another user's") << ""
                                        << "given"
                                        << "foreign"
                                        << "it belongs to another user";
    }
    void runtimeFolderOfOurOwn() {
        QFETCH(QString, given);
        QFETCH(QString, cache);
        QFETCH(QString, premade);
        QFETCH(QString, problem);
        if (premade == "foreign" && ::geteuid() != 0) QSKIP("only root can give a folder to another user");
        QTemporaryDir temporary;
        const QString tmp = QDir(temporary.path()).canonicalPath();
        ScopedVariable tmpdir("TMPDIR", tmp.toUtf8());
        const QString open = tmp + "/open";
        QVERIFY(QDir().mkpath(open));
        QVERIFY(::chmod(QFile::encodeName(open).constData(), 0755) == 0);
        ScopedVariable runtime("XDG_RUNTIME_DIR", given.isEmpty() ? QByteArray() : open.toUtf8());
        QVERIFY(QDir().mkpath(tmp + "/home"));
        ScopedVariable homeFolder("HOME", (tmp + "/home").toUtf8());
        const QString cacheFolder = cache == "home" ? tmp + "/home/.cache" : tmp + "/cache/of/mine";
        ScopedVariable cacheHome("XDG_CACHE_HOME", cache == "home" ? QByteArray() : cacheFolder.toUtf8());
        const QString folder = cacheFolder + "/Trevindo-runtime";
        const QString elsewhere = tmp + "/elsewhere";
        QVERIFY(QDir().mkpath(elsewhere));
        QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (premade == "squatter") {
            // Where the folder was made before: open to all, and another user's where that can be.
            const QByteArray squatter = QFile::encodeName(tmp + "/Trevindo-" + QString::number(::geteuid()));
            QVERIFY(QDir().mkpath(QFile::decodeName(squatter)));
            QVERIFY(::chmod(squatter.constData(), 0777) == 0);
            if (::geteuid() == 0) QVERIFY(::chown(squatter.constData(), 65534, 65534) == 0);
        } else if (premade == "private" || premade == "open" || premade == "foreign") {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), premade == "open" ? 0755 : 0700) == 0);
            if (premade == "foreign")
                QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
        } else if (premade == "link") {
            QVERIFY(QDir().mkpath(cacheFolder));
            QVERIFY(QFile::link(elsewhere, folder));
        } else if (premade == "file") {
            QVERIFY(QDir().mkpath(cacheFolder));
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        const mode_t umask = ::umask(0);
        SingleInstance instance("Probe");
        const bool claimed = instance.Claim();
        ::umask(umask);
        if (problem.isEmpty()) {
            QVERIFY2(claimed, qPrintable(instance.Error()));
            QCOMPARE(QFileInfo(instance.LockPath()).absolutePath(), folder);
            QCOMPARE(SingleInstance::LockPathFor("Probe"), instance.LockPath());
            QCOMPARE(ModeOf(folder), QString("700"));
            QCOMPARE(QFileInfo(folder).ownerId(), uint(::geteuid()));
            QCOMPARE(ModeOf(instance.LockPath()), QString("600"));
            if (premade.isEmpty()) QCOMPARE(ModeOf(cacheFolder), QString("700"));
            QVERIFY(QDir(open).isEmpty());
        } else {
            QVERIFY(!claimed);
            QCOMPARE(instance.Error(),
                     "the folder " + folder + " cannot hold the lock file (" + problem + ")");
            QVERIFY(QDir(elsewhere).isEmpty());
            if (premade != "link" && premade != "file") QVERIFY(QDir(folder).isEmpty());
        }
    }

    // A launch that cannot take the lock says why, on its standard error and in a message box, and
    // ends with status 1: a lock held by an instance that does not answer (its socket gone, or the
    // instance stopped: the request is queued but never taken), after the wait; a lock file that
    // cannot be made, or a runtime folder that may not be used, at once and with the real cause.
    void startWithoutTheLock_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message"); // with <lock> the lock file, <folder> the runtime folder
        const QString notAnswering = "Trevindo is already running (<lock> is held) but does not answer.";
        QTest::newRow("held, nobody answers") << "held" << notAnswering;
        QTest::newRow("held by a stopped instance") << "stopped" << notAnswering;
        QTest::newRow("the lock file is a folder")
            << "folder"
            << "Trevindo cannot start: the lock file <lock> could not be made (Is a directory).";
        QTest::newRow("read-only runtime folder")
            << "read-only"
            << "Trevindo cannot start: the lock file <lock> could not be made (Permission denied).";
        QTest::newRow("no XDG_RUNTIME_DIR, a link in its place")
            << "link"
            << "Trevindo cannot start: the folder <folder> cannot hold the lock file (it is a link).";
    }
    void startWithoutTheLock() {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        if (situation == "read-only" && ::geteuid() == 0) QSKIP("the folder's mode does not stop root");
        Home home;
        QTemporaryDir temporary;
        const QString tmp = QDir(temporary.path()).canonicalPath();
        ScopedVariable cache("XDG_CACHE_HOME", (tmp + "/cache").toUtf8());
        const QString run = tmp + "/run";
        QVERIFY(QDir().mkpath(run));
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ScopedVariable runtime("XDG_RUNTIME_DIR", situation == "link" ? QByteArray() : run.toUtf8());
        const QString folder = tmp + "/cache/Trevindo-runtime";
        std::optional<SingleInstance> holder;
        QProcess stopped;
        const auto resume = qScopeGuard([&stopped] {
            if (stopped.state() == QProcess::NotRunning) return;
            ::kill(pid_t(stopped.processId()), SIGCONT);
            stopped.kill();
            stopped.waitForFinished();
        });
        if (situation == "held") {
            holder.emplace("Trevindo");
            QVERIFY(holder->Claim());
            holder->StopAnswering();
        } else if (situation == "stopped") {
            stopped.start(kProgram, {});
            QVERIFY(stopped.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.PreferencesFile()), 10000); // up and running
            QVERIFY(QFile::exists(run + "/Trevindo.socket"));
            QCOMPARE(::kill(pid_t(stopped.processId()), SIGSTOP), 0);
        } else if (situation == "folder") {
            QVERIFY(QDir().mkpath(run + "/Trevindo.lock"));
        } else if (situation == "read-only") {
            QFile::setPermissions(run, QFile::ReadOwner | QFile::ExeOwner);
        } else {
            QVERIFY(QDir().mkpath(tmp + "/cache"));
            QVERIFY(QFile::link(run, folder));
        }

        Dialogs dialogs;
        const bool waits = situation == "held" || situation == "stopped";
        Program::SetHandOverWait(waits ? 1000 : 5000);
        const auto wait = qScopeGuard([] { Program::SetHandOverWait(5000); });
        char name[] = "Trevindo";
        char* argv[] = {name, nullptr};
        QElapsedTimer clock;
        clock.start();
        StandardError standardError;
        const int status = Program::Main(1, argv);
        const QStringList said = standardError.Lines();
        QCOMPARE(status, 1);
        message.replace("<lock>", run + "/Trevindo.lock").replace("<folder>", folder);
        QCOMPARE(dialogs.Messages(), QStringList{message});
        QVERIFY2(said.contains(message), qPrintable(said.join('\n')));
        if (!waits) QVERIFY2(clock.elapsed() < 2500, "it waited for an answer");
    }

    // The first claim holds the lock and listens; a second finds it taken and hands over, which
    // brings the first to the front; once the first is gone the next claim succeeds.
    void secondClaimHandsOverToTheFirst() {
        auto first = std::make_unique<SingleInstance>("Probe");
        QVERIFY(first->Claim());
        QVERIFY(QFile::exists(first->LockPath()));
        QVERIFY(QFileInfo(first->LockPath()).absolutePath() == qEnvironmentVariable("XDG_RUNTIME_DIR"));
        QSignalSpy activated(first.get(), &SingleInstance::Activated);

        SingleInstance second("Probe");
        QVERIFY(!second.Claim());
        // The request is answered by the first's event loop, which the spy's wait runs, while the
        // second waits for the answer on a thread of its own; it has its answer only once the first
        // was activated.
        std::atomic<int> delivered = -1;
        std::thread asking([&] { delivered = second.HandOver(QDeadlineTimer(3000)); });
        const auto joining = qScopeGuard([&asking] { asking.join(); });
        QVERIFY(activated.wait(3000));
        QTRY_COMPARE(delivered.load(), 1);
        QCOMPARE(activated.count(), 1);

        first.reset();
        QVERIFY(!QFile::exists(second.LockPath()));
        QCOMPARE(second.ClaimOrHandOver(1000), SingleInstance::Outcome::Claimed);
    }

    // A lock left by a process that is gone does not keep the program from starting.
    void lockOfAnEndedProcessIsTakenOver() {
        QProcess ended;
        ended.start("true");
        QVERIFY(ended.waitForStarted());
        const qint64 pid = ended.processId();
        QVERIFY(ended.waitForFinished());
        SingleInstance probe("Stale");
        QFile lock(probe.LockPath());
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(pid) + "\nTrevindo\n\n");
        lock.close();
        QVERIFY(probe.Claim());
    }

    // ---- The relaunch helper ----

    // It starts the program once the instance that started it has ended (its process gone, or its lock
    // file removed), and not before; it gives up waiting after about ten seconds.
    void relaunchHelperWaitsForTheInstance_data() {
        QTest::addColumn<bool>("removeLock");
        QTest::newRow("process ends") << false;
        QTest::newRow("lock removed") << true;
    }
    void relaunchHelperWaitsForTheInstance() {
        QFETCH(bool, removeLock);
        Home home;
        const QString lock = home.Path("instance.lock");
        QFile(lock).open(QIODevice::WriteOnly);
        QProcess instance;
        instance.start("sleep", {"30"});
        QVERIFY(instance.waitForStarted());
        const QString marker = home.Path("started.txt");
        QProcess helper;
        helper.start(kHelper, {QString::number(instance.processId()), lock, "/bin/sh", "-c",
                               "echo \"$0 $1\" >> \"$2\"", "one", "two words", marker});
        QVERIFY(helper.waitForStarted());
        QTest::qWait(600);
        QVERIFY(!QFile::exists(marker)); // still waiting
        if (removeLock)
            QFile::remove(lock);
        else
            instance.kill();
        QVERIFY(helper.waitForFinished(3000));
        QCOMPARE(helper.exitCode(), 0);
        QCOMPARE(home.ReadFile(marker), QByteArray("one two words\n"));
        instance.kill();
        instance.waitForFinished();
    }

    void relaunchHelperRefusesBadArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("too few") << QStringList{"1", "lock"};
        QTest::newRow("not a process id") << QStringList{"12x", "lock", "/bin/true"};
        QTest::newRow("zero") << QStringList{"0", "lock", "/bin/true"};
    }
    void relaunchHelperRefusesBadArguments() {
        QFETCH(QStringList, arguments);
        QProcess helper;
        helper.start(kHelper, arguments);
        QVERIFY(helper.waitForFinished(3000));
        QCOMPARE(helper.exitCode(), 2);
    }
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

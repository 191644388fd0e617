// One running instance and the relaunch, with real processes: a second launch of the built program
// handing over to a running one, one copy per settings folder whatever the environment, the
// one-instance lock and socket, what a launch says when it cannot take the lock, how the program quits
// (asked by the user, by Qt or by a signal, also while a box asks or start-up has failed), and the
// bundle's relaunch helper.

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
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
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
        QVERIFY(QFile::exists(SingleInstance::LockPathIn(home.SettingsFolder())));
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
            QVERIFY(QFile::exists(SingleInstance::LockPathIn(home.SettingsFolder())));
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
        QVERIFY(!QFile::exists(SingleInstance::LockPathIn(home.SettingsFolder())));
        QVERIFY(!QFile::exists(SingleInstance::SocketPathIn(home.SettingsFolder())));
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
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(SingleInstance::LockPathIn(home.SettingsFolder())), 5000);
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
            QVERIFY(Stopped(first.processId(), 3000));
            flood.emplace(SingleInstance::SocketPathIn(home.SettingsFolder()));
            QVERIFY(flood->Full());
        }

        QProcess second;
        second.start(kProgram, {});
        if (flood) {
            QVERIFY(second.waitForStarted());
            QVERIFY(WaitingToConnect(second.processId(), 3000));
            QVERIFY(flood->Follow(6 * SingleInstance::kMaxPeers));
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
        QVERIFY(!QFile::exists(SingleInstance::LockPathIn(home.SettingsFolder())));
        QVERIFY(!QFile::exists(SingleInstance::SocketPathIn(home.SettingsFolder())));
    }

    // With no descriptor left to accept a connection, the waiting peer does not keep the answering
    // thread busy (the processor stays mostly idle through that second), and it is answered once
    // descriptors are free again.
    void acceptingWithoutDescriptorsDoesNotSpin() {
        Home home;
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
        QProcess firstCopy, laterCopy;
        const auto stop = qScopeGuard([&firstCopy, &laterCopy] {
            for (QProcess* copy : {&firstCopy, &laterCopy}) {
                copy->kill();
                copy->waitForFinished();
            }
        });
        firstCopy.setProcessEnvironment(environment(first));
        firstCopy.start(kProgram, {});
        const QString folder = settingsFolder(firstCopy.processEnvironment());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + "/Preferences.txt"), 10000); // up and running

        laterCopy.setProcessEnvironment(environment(later));
        laterCopy.start(kProgram, {});
        if (handsOver) {
            QVERIFY(laterCopy.waitForFinished(10000));
            QCOMPARE(laterCopy.exitStatus(), QProcess::NormalExit);
            QCOMPARE(laterCopy.exitCode(), 0);
        } else {
            const QString own = settingsFolder(laterCopy.processEnvironment());
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(own + "/Preferences.txt"), 10000);
            QCOMPARE(laterCopy.state(), QProcess::Running);
            laterCopy.terminate();
            QVERIFY(laterCopy.waitForFinished(10000));
            QCOMPARE(laterCopy.exitCode(), 0);
        }
        QCOMPARE(firstCopy.state(), QProcess::Running);
        firstCopy.terminate();
        QVERIFY(firstCopy.waitForFinished(10000));
        QCOMPARE(firstCopy.exitCode(), 0);
        QVERIFY(!QFile::exists(SingleInstance::LockPathIn(folder)));
        QVERIFY(!QFile::exists(SingleInstance::SocketPathIn(folder)));
    }

    // A launch while the running copy is busy with a run (an action that takes ten seconds) is
    // answered at once, while the action still runs: the request is taken whatever the program's
    // interface is doing.
    void launchDuringARunIsAnswered() {
        Home home;
        ScopedVariable log("TREVINDO_TEST_LOG", home.Path(kInstanceLog).toUtf8());
        const QString marks = home.Path("action.txt");
        // The output volume's action: it says when it starts and, ten seconds later, when it ends.
        const QString resources = home.Path("Resources");
        QVERIFY(QDir().mkpath(resources + "/Scripts"));
        QFile action(resources + "/Scripts/169");
        QVERIFY(action.open(QIODevice::WriteOnly));
        action.write("#!/bin/sh\necho started >> " + ShellQuoted(marks).toUtf8() +
                     "\nsleep 10\necho ended >> " + ShellQuoted(marks).toUtf8() + "\n");
        action.close();
        QVERIFY(action.setPermissions(action.permissions() | QFile::ExeOwner));
        ScopedVariable bundle("TREVINDO_RESOURCES", resources.toUtf8());
        QProcess busy;
        busy.start(QCoreApplication::applicationFilePath(), {"--run"});
        QVERIFY(busy.waitForStarted());
        const qint64 pid = busy.processId();
        const auto stop = qScopeGuard([&busy] {
            busy.kill();
            busy.waitForFinished();
        });
        QTRY_COMPARE_WITH_TIMEOUT(home.ReadFile(marks), QByteArray("started\n"), 15000);

        QProcess later;
        later.start(kProgram, {});
        QVERIFY(later.waitForFinished(9000));
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(home.ReadFile(marks), QByteArray("started\n")); // still running the action
        QVERIFY(busy.waitForFinished(20000));
        QCOMPARE(busy.exitCode(), 0);
        QCOMPARE(LoggedLines(home), QStringList({"ready " + QString::number(pid), "ran"}));
    }

    // A quit while a deletion's confirmation asks (SIGTERM or SIGHUP, as when the session ends, or a
    // quit from elsewhere, whether it closes the windows first or only ends the event loops) gives the
    // box's safe answer: every row is kept. Then the quit goes on as usual: the lock is freed, the
    // status is 0, and the preferences are written where that quit writes them.
    void aQuitWhileADeletionAsksKeepsEveryRow_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("way");
        for (const char* what : {"Delete", "Remove All"})
            for (const char* way : {"SIGTERM", "SIGHUP", "QCoreApplication::quit", "QCoreApplication::exit"})
                QTest::addRow("%s, %s", what, way) << QString(what) << QString(way);
    }
    void aQuitWhileADeletionAsksKeepsEveryRow() {
        QFETCH(QString, what);
        QFETCH(QString, way);
        Home home;
        ScopedVariable log("TREVINDO_TEST_LOG", home.Path(kInstanceLog).toUtf8());
        QVERIFY(!Launch());
        Quit();
        const QStringList rows = {"/p/a", "/p/b", "/p/c"};
        const auto saved = [&home] {
            QStringList addresses;
            const auto select = OpenDatabase(home)->SQLSelect("SELECT fAddress FROM xFolders ORDER BY ID");
            for (; select && !select->AtEnd(); select->MoveNext())
                addresses << select->Field(0);
            return addresses;
        };
        for (const QString& row : rows)
            QVERIFY(OpenDatabase(home)->InsertRecord("xFolders", {{"fName", QFileInfo(row).fileName()},
                                                                  {"fAddress", row},
                                                                  {"fEnable", "1"},
                                                                  {"theDate", "1/2/24"},
                                                                  {"theTime", "10:00:00"}}));
        QCOMPARE(saved(), rows);

        QProcess instance;
        instance.start(QCoreApplication::applicationFilePath(), {"--confirm", what, way});
        const auto stop = qScopeGuard([&instance] {
            instance.kill();
            instance.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(LoggedLines(home).size() >= 2, 15000);
        QCOMPARE(LoggedLines(home)[1],
                 "asking " + QString(what == "Delete" ? "Delete '/p/b' ?" : "Delete all folder profiles?"));
        if (way.startsWith("SIG"))
            QCOMPARE(::kill(pid_t(instance.processId()), way == "SIGTERM" ? SIGTERM : SIGHUP), 0);
        QVERIFY(instance.state() == QProcess::NotRunning || instance.waitForFinished(15000));
        QCOMPARE(instance.exitStatus(), QProcess::NormalExit);
        QCOMPARE(instance.exitCode(), 0);
        QCOMPARE(LoggedLines(home).mid(2), QStringList({"answered", "end 0"}));
        QCOMPARE(saved(), rows);
        // A bare exit ends the event loops without the main window's close, which writes them.
        if (way != "QCoreApplication::exit")
            QCOMPARE(home.ReadFile(home.PreferencesFile()).split('\n').value(5), QByteArray("1"));
        QVERIFY(!QFile::exists(SingleInstance::LockPathIn(home.SettingsFolder())));
    }

    // A signal while start-up shows why it failed (a settings database that does not open) ends the
    // box and the program, with the failed start's status 1: nothing written, the lock and socket
    // freed.
    void aSignalEndsAFailedStart_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void aSignalEndsAFailedStart() {
        QFETCH(int, signal);
        Home home;
        home.WritePreferences("100\n200\n");
        QFile damaged(home.DatabaseFile());
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(4096, 'x'));
        damaged.close();
        QProcess program;
        program.start(kProgram, {});
        const auto stop = qScopeGuard([&program] {
            program.kill();
            program.waitForFinished();
        });
        QVERIFY(CatchesSignal(program.processId(), signal, 10000));
        QTest::qWait(500); // the box is up
        QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QCOMPARE(home.ReadFile(home.PreferencesFile()), QByteArray("100\n200\n"));
        QCOMPARE(home.ReadFile(home.DatabaseFile()), QByteArray(4096, 'x'));
        QVERIFY(!QFile::exists(SingleInstance::LockPathIn(home.SettingsFolder())));
        QVERIFY(!QFile::exists(SingleInstance::SocketPathIn(home.SettingsFolder())));
    }

    // The settings folder that the lock needs is made for the user alone, with any folder it needs,
    // and the lock file and the socket are the user's alone too, whatever the umask.
    void lockBesideTheSettings() {
        Home home;
        const QString folder = home.Path("config/of/mine/Trevindo");
        const mode_t umask = ::umask(0);
        SingleInstance instance(folder);
        const bool claimed = instance.Claim();
        ::umask(umask);
        QVERIFY2(claimed, qPrintable(instance.Error()));
        QCOMPARE(instance.LockPath(), folder + "/.lock");
        QCOMPARE(instance.SocketPath(), folder + "/.socket");
        for (const QString& made : {home.Path("config/of"), home.Path("config/of/mine"), folder})
            QCOMPARE(ModeOf(made), QString("700"));
        QCOMPARE(ModeOf(instance.LockPath()), QString("600"));
        QCOMPARE(ModeOf(instance.SocketPath()), QString("600"));
    }

    // A launch that cannot take the lock says why, on its standard error and in a message box, and
    // ends with status 1: a lock held by an instance that does not answer (its socket gone, or the
    // instance stopped: the request is queued but never taken), after the wait; a lock file or a
    // settings folder that cannot be made or used, at once and with the real cause.
    void startWithoutTheLock_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message"); // with <lock> the lock file, <folder> the settings folder
        const QString notAnswering = "Trevindo is already running (<lock> is held) but does not answer.";
        QTest::newRow("held, nobody answers") << "held" << notAnswering;
        QTest::newRow("held by a stopped instance") << "stopped" << notAnswering;
        QTest::newRow("the lock file is a folder")
            << "folder"
            << "Trevindo cannot start: the lock file <lock> could not be made (Is a directory).";
        QTest::newRow("read-only settings folder")
            << "read-only"
            << "Trevindo cannot start: the lock file <lock> could not be made (Permission denied).";
        QTest::newRow("the settings folder is a file")
            << "file"
            << "Trevindo cannot start: the settings folder <folder> cannot be used (Not a directory).";
    }
    void startWithoutTheLock() {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        if (situation == "read-only" && ::geteuid() == 0) QSKIP("the folder's mode does not stop root");
        Home home;
        const QString folder = home.SettingsFolder();
        QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
        std::optional<SingleInstance> holder;
        QProcess stopped;
        const auto resume = qScopeGuard([&stopped] {
            if (stopped.state() == QProcess::NotRunning) return;
            ::kill(pid_t(stopped.processId()), SIGCONT);
            stopped.kill();
            stopped.waitForFinished();
        });
        if (situation == "held") {
            holder.emplace(folder);
            QVERIFY(holder->Claim());
            holder->StopAnswering();
        } else if (situation == "stopped") {
            stopped.start(kProgram, {});
            QVERIFY(stopped.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.PreferencesFile()), 10000); // up and running
            QVERIFY(QFile::exists(SingleInstance::SocketPathIn(folder)));
            QCOMPARE(::kill(pid_t(stopped.processId()), SIGSTOP), 0);
            QVERIFY(Stopped(stopped.processId(), 3000));
        } else if (situation == "folder") {
            QVERIFY(QDir().mkpath(SingleInstance::LockPathIn(folder)));
        } else if (situation == "read-only") {
            QVERIFY(QDir().mkpath(folder));
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        } else {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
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
        message.replace("<lock>", SingleInstance::LockPathIn(folder)).replace("<folder>", folder);
        QCOMPARE(dialogs.Messages(), QStringList{message});
        QVERIFY2(said.contains(message), qPrintable(said.join('\n')));
        if (!waits) QVERIFY2(clock.elapsed() < 2500, "it waited for an answer");
    }

    // The first claim holds the lock and listens; a second finds it taken and hands over. The first
    // answers on its own thread, here while this thread is busy in the hand-over itself, and comes
    // forward (Activated) once this thread runs its event loop again. Once the first is gone the next
    // claim succeeds.
    void secondClaimHandsOverToTheFirst() {
        Home home;
        auto first = std::make_unique<SingleInstance>(home.SettingsFolder());
        QVERIFY(first->Claim());
        QVERIFY(QFile::exists(first->LockPath()));
        int activated = 0;
        QObject receiver;
        connect(first.get(), &SingleInstance::Activated, &receiver, [&activated] { ++activated; });

        SingleInstance second(home.SettingsFolder());
        QVERIFY(!second.Claim());
        QVERIFY(second.HandOver(QDeadlineTimer(3000)));
        QCOMPARE(activated, 0); // not before this thread is free
        QTRY_COMPARE(activated, 1);

        first.reset();
        QVERIFY(!QFile::exists(second.LockPath()));
        QCOMPARE(second.ClaimOrHandOver(1000), SingleInstance::Outcome::Claimed);
    }

    // A lock left by a process that is gone does not keep the program from starting.
    void lockOfAnEndedProcessIsTakenOver() {
        Home home;
        QProcess ended;
        ended.start("true");
        QVERIFY(ended.waitForStarted());
        const qint64 pid = ended.processId();
        QVERIFY(ended.waitForFinished());
        SingleInstance probe(home.SettingsFolder());
        QVERIFY(QDir().mkpath(home.SettingsFolder()));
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

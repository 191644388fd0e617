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
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// The signal that a quit's way names ("SIGTERM", "SIGTERM, Preferences window"...).
int SignalNamed(const QString& way) {
    if (way.startsWith("SIGTERM")) return SIGTERM;
    if (way.startsWith("SIGHUP")) return SIGHUP;
    return SIGINT;
}

// A bundle of the test's whose output volume's action (the only task of the "--run" life's run) says
// when it starts and goes on until the test lets it end (or its time limit does), at the latest when
// the home is gone.
class HeldAction {
public:
    explicit HeldAction(const Home& home)
        : marks_(home.Path("action.txt")), go_(home.Path("go")), resources_(home.Path("Resources")),
          bundle_("TREVINDO_RESOURCES", resources_.toUtf8()) {
        QDir().mkpath(resources_ + "/Scripts");
        QFile action(resources_ + "/Scripts/169");
        action.open(QIODevice::WriteOnly);
        action.write("#!/bin/sh\necho $$ > " + ShellQuoted(marks_ + ".pid").toUtf8() + "\necho started >> " +
                     ShellQuoted(marks_).toUtf8() + "\nwhile [ ! -e " + ShellQuoted(go_).toUtf8() +
                     " ] && [ -e " + ShellQuoted(marks_).toUtf8() + " ]; do sleep 0.1; done\necho ended >> " +
                     ShellQuoted(marks_).toUtf8() + "\n");
        action.close();
        action.setPermissions(action.permissions() | QFile::ExeOwner);
    }
    // "started\n" once it runs, "started\nended\n" once it has ended.
    QByteArray Marks() const {
        QFile file(marks_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void LetGo() const { QFile(go_).open(QIODevice::WriteOnly); }

private:
    QString marks_, go_, resources_;
    ScopedVariable bundle_;
};

// A display number where no X server listens: neither its socket file nor its name outside the file
// system is there.
int UnusedDisplay() {
    const QStringList listening = ListeningSockets();
    for (int number = 700;; ++number) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        if (!QFileInfo::exists(socket) && !listening.contains('@' + socket)) return number;
    }
}

// What stands at a path: each entry of the folder (hidden ones included) and its content, or the
// content of a file in the folder's place under the empty name; nothing where nothing is.
QMap<QString, QByteArray> Standing(const QString& path) {
    QMap<QString, QByteArray> standing;
    const auto read = [](const QString& file) {
        QFile content(file);
        return content.open(QIODevice::ReadOnly) ? content.readAll() : QByteArray();
    };
    if (QFileInfo(path).isFile()) standing.insert(QString(), read(path));
    for (const QString& name :
         QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        standing.insert(name, read(path + '/' + name));
    return standing;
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

    // However the quit begins (the user's File > Quit, the main window closed by the program or by the
    // window system, Qt asked to quit, SIGTERM or SIGHUP as when the session ends or at `kill`, SIGINT as
    // at Ctrl+C in the terminal that started it), the program writes its preferences, frees its lock
    // and socket and ends with status 0. A preferences file that the user froze (read-only) is left as
    // it was, and the program ends with status 1, again whichever way the quit began; it says why in a
    // box, or, where a signal began the quit and nobody may be there to answer, in one line on its
    // standard error.
    void quitWritesThePreferencesAndFreesTheLock_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("frozen");
        for (const char* way :
             {"File > Quit", "main window closed", "window system closes the main window",
              "QCoreApplication::quit", "SIGTERM", "SIGHUP", "SIGINT", "SIGTERM, Preferences window"})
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
        QTRY_VERIFY_WITH_TIMEOUT(!lines().isEmpty(), kWaitMs);
        QCOMPARE(lines()[0], "ready " + QString::number(pid));
        if (way.startsWith("SIG")) {
            QVERIFY(Locked(home.SettingsFolder()));
            QCOMPARE(::kill(pid_t(pid), SignalNamed(way)), 0);
        }
        // It may have ended already: the wait for its log line ran the event loop.
        QVERIFY(instance.state() == QProcess::NotRunning || instance.waitForFinished(kWaitMs));
        QCOMPARE(instance.exitStatus(), QProcess::NormalExit);
        const int status = frozen ? 1 : 0;
        QCOMPARE(instance.exitCode(), status);
        const QString file = "The file " + home.PreferencesFile();
        QStringList expected;
        if (frozen && !way.startsWith("SIG"))
            expected << "box " + PreferencesNotSaved(file, "Permission denied").replace('\n', '|');
        expected << "end " + QString::number(status);
        QCOMPARE(lines().mid(1), expected);
        const QStringList said = QString::fromLocal8Bit(instance.readAllStandardError()).split('\n');
        QCOMPARE(said.filter("Preferences.txt"),
                 frozen && way.startsWith("SIG")
                     ? QStringList{PreferencesNotSavedLine(file, "Permission denied")}
                     : QStringList());
        const QByteArray now = home.ReadFile(home.PreferencesFile());
        if (frozen) {
            QCOMPARE(now, before);
            QCOMPARE(ModeOf(home.PreferencesFile()), QString("444"));
        } else {
            const QList<QByteArray> written = now.split('\n');
            QCOMPARE(written.size(), 14);
            QCOMPARE(written[5], QByteArray("1")); // the option ticked before the quit
        }
        QVERIFY(!Locked(home.SettingsFolder()));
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
        QVERIFY(old.waitForFinished(kWaitMs));
        QCOMPARE(old.exitCode(), 0);
        const auto lines = [&home] {
            return QString::fromUtf8(home.ReadFile(home.Path("instances.txt")))
                .split('\n', Qt::SkipEmptyParts);
        };
        // The new instance logs its start, quits through its main window and frees the lock.
        QTRY_VERIFY_WITH_TIMEOUT(lines().size() == 4, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!Locked(home.SettingsFolder()), kWaitMs);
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
        const QString marks = home.Path("action.txt");
        // The output volume's action: it says when it starts, and goes on until the test lets it end
        // (or its time limit does), at the latest when the row's home is gone.
        const QString resources = home.Path("Resources"), go = home.Path("go");
        QVERIFY(QDir().mkpath(resources + "/Scripts"));
        QFile action(resources + "/Scripts/169");
        QVERIFY(action.open(QIODevice::WriteOnly));
        action.write("#!/bin/sh\necho $$ > " + ShellQuoted(marks + ".pid").toUtf8() + "\necho started >> " +
                     ShellQuoted(marks).toUtf8() + "\nwhile [ ! -e " + ShellQuoted(go).toUtf8() +
                     " ] && [ -e " + ShellQuoted(marks).toUtf8() + " ]; do sleep 0.1; done\necho ended >> " +
                     ShellQuoted(marks).toUtf8() + "\n");
        action.close();
        QVERIFY(action.setPermissions(action.permissions() | QFile::ExeOwner));
        ScopedVariable bundle("TREVINDO_RESOURCES", resources.toUtf8());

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

        QProcess busy;
        StartAsAUser(busy, QCoreApplication::applicationFilePath(), {"--run"});
        QVERIFY(busy.waitForStarted());
        const qint64 pid = busy.processId();
        const auto stop = qScopeGuard([&busy] {
            busy.kill();
            busy.waitForFinished();
        });
        // Up and busy with its action, or ended (a copy that could not start says why).
        QTRY_VERIFY_WITH_TIMEOUT(home.ReadFile(marks) == "started\n" || busy.state() == QProcess::NotRunning,
                                 kWaitMs);
        QVERIFY2(busy.state() == QProcess::Running, busy.readAllStandardError().constData());
        QVERIFY(Locked(settings));
        QCOMPARE(QFile::exists(SingleInstance::LockPathIn(settings)), lockFile);
        QVERIFY2(ListeningSockets().contains(byName ? LockName(settings, ::geteuid()) : socket),
                 qPrintable(ListeningSockets().join(' ')));

        QProcess later;
        StartAsAUser(later, kProgram, {});
        // Had the launch waited for the run, it would have given up after its own wait of five
        // seconds (status 1), while the action goes on until the test lets it end.
        QVERIFY(later.waitForFinished(kWaitMs));
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(home.ReadFile(marks), QByteArray("started\n")); // still running the action
        QVERIFY(ProcessRunning(home.ReadFile(marks + ".pid").trimmed().toLongLong()));
        QFile(go).open(QIODevice::WriteOnly);
        QVERIFY(busy.waitForFinished(kWaitMs));
        QCOMPARE(home.ReadFile(marks), QByteArray("started\nended\n"));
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

    // A launch that meets a copy in its quit waits for that copy's end, and then starts: from the moment
    // the quit begins (SIGTERM while the step of a run under way holds the quit; the user's File > Quit
    // while its box about the preferences waits), the copy answers a later launch that it is quitting,
    // instead of coming forward just before it ends, so that no launch is lost. A launch waits as long
    // as the copy keeps saying so, beyond its own limit; of the launches that wait together, one starts
    // and the others hand over to it.
    void aLaunchDuringAQuitStartsOnceItEnds_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("SIGTERM, a run's step under way") << "SIGTERM";
        QTest::newRow("File > Quit, its box up") << "File > Quit";
    }
    void aLaunchDuringAQuitStartsOnceItEnds() {
        QFETCH(QString, way);
        Home home;
        ScopedVariable log("TREVINDO_TEST_LOG", home.Path(kInstanceLog).toUtf8());
        const HeldAction action(home);
        QVERIFY(!Launch());
        Quit();
        const QString settings = home.SettingsFolder();
        QProcess quitting, launches[2];
        const auto stop = qScopeGuard([&] {
            for (QProcess* copy : {&quitting, &launches[0], &launches[1]}) {
                copy->kill();
                copy->waitForFinished();
            }
        });
        // Its quit lasts as long as the test holds the action, or leaves the box up: the preferences
        // cannot be written, and nobody answers it.
        const bool signal = way == "SIGTERM";
        if (signal) {
            quitting.start(QCoreApplication::applicationFilePath(), {"--run"});
            QTRY_VERIFY_WITH_TIMEOUT(
                action.Marks() == "started\n" || quitting.state() == QProcess::NotRunning, kWaitMs);
            QVERIFY2(quitting.state() == QProcess::Running, quitting.readAllStandardError().constData());
            QCOMPARE(::kill(pid_t(quitting.processId()), SIGTERM), 0);
        } else {
            QVERIFY(QFile::setPermissions(home.PreferencesFile(), QFile::ReadOwner));
            StartAsAUser(quitting, QCoreApplication::applicationFilePath(), {"--quit", way, "unanswered"});
            QTRY_VERIFY_WITH_TIMEOUT(LoggedLines(home).filter("box up").size() == 1 ||
                                         quitting.state() == QProcess::NotRunning,
                                     kWaitMs);
            QVERIFY2(quitting.state() == QProcess::Running, quitting.readAllStandardError().constData());
        }
        // From then on it says that it is quitting, and comes forward for nobody.
        SingleInstance probe(settings);
        QVERIFY(!probe.Claim());
        QTRY_COMPARE_WITH_TIMEOUT(probe.HandOver(QDeadlineTimer(kWaitMs)), SingleInstance::Reply::Quitting,
                                  kWaitMs);

        // Launches whose limit is far shorter than the quit.
        for (QProcess& launch : launches) {
            launch.start(QCoreApplication::applicationFilePath(), {"--launch", "300"});
            QVERIFY(launch.waitForStarted());
        }
        for (QProcess& launch : launches)
            QVERIFY2(Sleeping(launch.processId(), kWaitMs), launch.readAllStandardError().constData());
        QTest::qWait(1000); // three times their limit
        for (QProcess& launch : launches)
            QVERIFY2(launch.state() == QProcess::Running, launch.readAllStandardError().constData());
        QCOMPARE(quitting.state(), QProcess::Running);

        // The quit ends: the action let go, or the box ended by a signal.
        if (signal)
            action.LetGo();
        else
            QCOMPARE(::kill(pid_t(quitting.processId()), SIGTERM), 0);
        QVERIFY(quitting.waitForFinished(kWaitMs));
        QCOMPARE(quitting.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quitting.exitCode(), signal ? 0 : 1);
        const auto ended = [&launches] {
            return std::count_if(std::begin(launches), std::end(launches), [](const QProcess& launch) {
                return launch.state() == QProcess::NotRunning;
            });
        };
        QTRY_COMPARE_WITH_TIMEOUT(ended(), 1, kWaitMs);
        for (QProcess& launch : launches) {
            if (launch.state() != QProcess::NotRunning) continue;
            QCOMPARE(launch.exitStatus(), QProcess::NormalExit);
            QVERIFY2(launch.exitCode() == 0, launch.readAllStandardError().constData());
        }
        QProcess& running = launches[launches[0].state() == QProcess::NotRunning ? 1 : 0];
        QVERIFY(
            CatchesSignal(running.processId(), QCoreApplication::applicationFilePath(), SIGTERM, kWaitMs));
        QVERIFY(Locked(settings));
        running.terminate();
        QVERIFY(running.waitForFinished(kWaitMs));
        QCOMPARE(running.exitCode(), signal ? 0 : 1); // its preferences frozen too
    }

    // A user who cleans the settings folder's hidden files while a copy runs removes its lock file: a
    // later launch takes a new one, yet finds that copy answering beside the settings and hands over to
    // it, rather than take its socket away and run as a second copy; so does the launch after it.
    void aCopyWhoseLockFileWasRemovedIsStillReached() {
        Home home;
        const QString settings = home.SettingsFolder(), socket = SingleInstance::SocketPathIn(settings);
        QProcess first;
        const auto stop = qScopeGuard([&first] {
            first.kill();
            first.waitForFinished();
        });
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
        QVERIFY(ListeningSockets().contains(socket));
        first.terminate();
        QVERIFY(first.waitForFinished(kWaitMs));
        QCOMPARE(first.exitCode(), 0);
    }

    // A quit while a deletion's confirmation asks (SIGTERM or SIGHUP, as when the session ends, SIGINT, or a
    // quit from elsewhere, whether it closes the windows first or only ends the event loops) gives the
    // box's safe answer: every row is kept. Then the quit goes on as usual: the lock is freed, the
    // status is 0, and the preferences are written where that quit writes them.
    void aQuitWhileADeletionAsksKeepsEveryRow_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("way");
        for (const char* what : {"Delete", "Remove All"})
            for (const char* way :
                 {"SIGTERM", "SIGHUP", "SIGINT", "QCoreApplication::quit", "QCoreApplication::exit"})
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
        QTRY_VERIFY_WITH_TIMEOUT(LoggedLines(home).size() >= 2, kWaitMs);
        QCOMPARE(LoggedLines(home)[1],
                 "asking " + QString(what == "Delete" ? "Delete '/p/b' ?" : "Delete all folder profiles?"));
        if (way.startsWith("SIG")) QCOMPARE(::kill(pid_t(instance.processId()), SignalNamed(way)), 0);
        QVERIFY(instance.state() == QProcess::NotRunning || instance.waitForFinished(kWaitMs));
        QCOMPARE(instance.exitStatus(), QProcess::NormalExit);
        QCOMPARE(instance.exitCode(), 0);
        QCOMPARE(LoggedLines(home).mid(2), QStringList({"answered", "end 0"}));
        QCOMPARE(saved(), rows);
        // A bare exit ends the event loops without the main window's close, which writes them.
        if (way != "QCoreApplication::exit")
            QCOMPARE(home.ReadFile(home.PreferencesFile()).split('\n').value(5), QByteArray("1"));
        QVERIFY(!Locked(home.SettingsFolder()));
    }

    // A signal while start-up shows why it failed (a settings database that does not open) ends the
    // box and the program, with the failed start's status 1: nothing written, the lock and socket
    // freed, and what the box said on the standard error, since nobody may have read it. So it goes
    // whether the signal comes while the box is up, unanswered, or before the box could show.
    void aSignalEndsAFailedStart_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("boxUp");
        for (const auto& [name, signal] :
             {std::pair{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}}) {
            QTest::addRow("%s, its box up", name) << signal << true;
            QTest::addRow("%s, before its box", name) << signal << false;
        }
    }
    void aSignalEndsAFailedStart() {
        QFETCH(int, signal);
        QFETCH(bool, boxUp);
        Home home;
        ScopedVariable log("TREVINDO_TEST_LOG", home.Path(kInstanceLog).toUtf8());
        home.WritePreferences("100\n200\n");
        QFile damaged(home.DatabaseFile());
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(4096, 'x'));
        damaged.close();
        const QString box = "Database Error: 26||file is encrypted or is not a database";
        // The program itself, sent the signal as soon as it handles it; or the test program as the
        // program, which says when its box is up.
        QProcess program;
        program.start(boxUp ? QCoreApplication::applicationFilePath() : kProgram,
                      boxUp ? QStringList{"--failed-start"} : QStringList());
        const auto stop = qScopeGuard([&program] {
            program.kill();
            program.waitForFinished();
        });
        if (boxUp)
            QTRY_VERIFY_WITH_TIMEOUT(LoggedLines(home).contains("box up " + box) ||
                                         program.state() == QProcess::NotRunning,
                                     kWaitMs);
        else
            QVERIFY(CatchesSignal(program.processId(), kProgram, signal, kWaitMs));
        QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
        QVERIFY(program.waitForFinished(kWaitMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        if (boxUp) QCOMPARE(LoggedLines(home), QStringList({"box up " + box, "end 1"}));
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()).split('\n').filter("Database Error"),
                 QStringList{"Trevindo: Database Error: 26 file is encrypted or is not a database"});
        QCOMPARE(home.ReadFile(home.PreferencesFile()), QByteArray("100\n200\n"));
        QCOMPARE(home.ReadFile(home.DatabaseFile()), QByteArray(4096, 'x'));
        QVERIFY(!Locked(home.SettingsFolder()));
        QVERIFY(!QFile::exists(SingleInstance::SocketPathIn(home.SettingsFolder())));
    }

    // A quit that a signal began never waits for an answer: nobody may be there to give it (the
    // session is ending, or there is no display). Where the preferences cannot be written (a read-only
    // settings folder, a frozen file), no box is shown, and none that the user's own quit had open
    // stays: the program says in one line on its standard error what could not be kept and why, and
    // ends by itself with status 1. Nobody answers any box here; the copies run as a user whom the
    // files' modes bind.
    void aSignalNeverWaitsForABox_data() {
        QTest::addColumn<QString>(
            "way"); // the signal, or the user's File > Quit with SIGTERM while its box is up
        QTest::addColumn<QString>("unwritable"); // "folder" or "file"
        for (const char* way : {"SIGTERM", "SIGHUP", "SIGINT"})
            for (const char* unwritable : {"folder", "file"})
                QTest::addRow("%s, %s read-only", way, unwritable) << QString(way) << QString(unwritable);
        QTest::newRow("SIGTERM while File > Quit's box is up") << "File > Quit"
                                                               << "folder";
        // The database's report of a save that the folder refused: its paragraphs read as sentences.
        QTest::newRow("SIGTERM while File > Save's box is up") << "File > Save"
                                                               << "folder";
    }
    void aSignalNeverWaitsForABox() {
        QFETCH(QString, way);
        QFETCH(QString, unwritable);
        Home home;
        ScopedVariable log("TREVINDO_TEST_LOG", home.Path(kInstanceLog).toUtf8());
        QVERIFY(!Launch());
        Quit();
        const QString settings = home.SettingsFolder();
        const QByteArray before = home.ReadFile(home.PreferencesFile());
        const auto writable = qScopeGuard([&settings] {
            QFile::setPermissions(settings, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        QString item;
        if (unwritable == "folder") {
            QVERIFY(QFile::setPermissions(settings, QFile::ReadOwner | QFile::ExeOwner));
            item = "The settings folder " + settings;
        } else {
            QVERIFY(QFile::setPermissions(home.PreferencesFile(), QFile::ReadOwner));
            item = "The file " + home.PreferencesFile();
        }
        const QString box = PreferencesNotSaved(item, "Permission denied").replace('\n', '|');

        QProcess instance;
        StartAsAUser(instance, QCoreApplication::applicationFilePath(), {"--quit", way, "unanswered"});
        QVERIFY(instance.waitForStarted());
        const auto stop = qScopeGuard([&instance] {
            instance.kill();
            instance.waitForFinished();
        });
        const QString ready = "ready " + QString::number(instance.processId());
        QStringList expected = {ready};
        const QString notKept = "The settings folder " + settings +
                                " cannot be written (Permission denied), so the change is not kept.";
        if (way == "File > Quit") expected << "box up " + box;
        if (way == "File > Save")
            expected << "box up Database Error: 14||unable to open database file||" + notKept;
        // Up, and where the user quit, its box on screen.
        QTRY_VERIFY_WITH_TIMEOUT(LoggedLines(home) == expected || instance.state() == QProcess::NotRunning,
                                 kWaitMs);
        QVERIFY2(instance.state() == QProcess::Running, instance.readAllStandardError().constData());
        QCOMPARE(::kill(pid_t(instance.processId()), way.startsWith("File >") ? SIGTERM : SignalNamed(way)),
                 0);
        QVERIFY(instance.waitForFinished(kWaitMs));
        QCOMPARE(instance.exitStatus(), QProcess::NormalExit);
        QCOMPARE(instance.exitCode(), 1);
        QCOMPARE(LoggedLines(home), expected << "end 1");
        const QStringList said = QString::fromLocal8Bit(instance.readAllStandardError()).split('\n');
        QCOMPARE(said.filter("Preferences.txt"),
                 QStringList{PreferencesNotSavedLine(item, "Permission denied")});
        QCOMPARE(said.filter("Database Error"),
                 way == "File > Save"
                     ? QStringList{"Trevindo: Database Error: 14 unable to open database file. " + notKept}
                     : QStringList());
        QCOMPARE(home.ReadFile(home.PreferencesFile()), before);
        QVERIFY(!Locked(settings));
    }

    // A standard error whose reader has ended (`trevindo 2>&1 | tee log`, where Ctrl+C ends tee too)
    // does not end the program: the line that the quit of SIGINT writes there (the preferences could
    // not be saved in a read-only settings folder) is lost, and the quit goes on to its end with status
    // 1. The programs that the program starts (here the action of a run, which notes the signals it
    // ignores) get SIGPIPE at its default, as from a shell. The copy is started as a shell starts it
    // (SIGPIPE at its default) and runs as a user whom the folder's mode binds.
    void aClosedStandardErrorDoesNotEndTheQuit() {
        Home home;
        ScopedVariable log("TREVINDO_TEST_LOG", home.Path(kInstanceLog).toUtf8());
        const QString resources = home.Path("Resources"), ignored = home.Path("ignored.txt");
        QVERIFY(QDir().mkpath(resources + "/Scripts"));
        QFile action(resources + "/Scripts/169");
        QVERIFY(action.open(QIODevice::WriteOnly));
        action.write("#!/bin/sh\ngrep '^SigIgn:' /proc/$$/status > " + ShellQuoted(ignored).toUtf8() + "\n");
        action.close();
        QVERIFY(action.setPermissions(action.permissions() | QFile::ExeOwner));
        ScopedVariable bundle("TREVINDO_RESOURCES", resources.toUtf8());
        QVERIFY(!Launch());
        Quit();
        const QString settings = home.SettingsFolder();
        QVERIFY(QFile::setPermissions(settings, QFile::ReadOwner | QFile::ExeOwner));
        const auto writable = qScopeGuard([&settings] {
            QFile::setPermissions(settings, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });

        int ends[2];
        QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
        ::close(ends[0]); // nobody reads any more
        const int unread = ends[1];
        const auto closeIt = qScopeGuard([unread] { ::close(unread); });
        QProcess copy;
        copy.setChildProcessModifier([unread] {
            ::dup2(unread, STDERR_FILENO);
            ::signal(SIGPIPE, SIG_DFL);
        });
        StartAsAUser(copy, QCoreApplication::applicationFilePath(), {"--run", "stay"});
        QVERIFY(copy.waitForStarted());
        const auto stop = qScopeGuard([&copy] {
            copy.kill();
            copy.waitForFinished();
        });
        const QStringList ran = {"ready " + QString::number(copy.processId()), "ran"};
        QTRY_VERIFY_WITH_TIMEOUT(LoggedLines(home) == ran || copy.state() == QProcess::NotRunning, kWaitMs);
        QCOMPARE(LoggedLines(home), ran);
        QCOMPARE(::kill(pid_t(copy.processId()), SIGINT), 0);
        QVERIFY(copy.waitForFinished(kWaitMs));
        QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy.exitCode(), 1);
        QCOMPARE(LoggedLines(home), ran + QStringList{"end 1"});
        QVERIFY(!Locked(settings));
        const QByteArray line = home.ReadFile(ignored).trimmed();
        QVERIFY2(line.startsWith("SigIgn:"), line.constData());
        QCOMPARE(line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGPIPE - 1) & 1, 0ULL);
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

    // A launch that cannot take the lock says why, on its standard error and in a message box, and
    // ends with status 1: a lock held by an instance that does not answer (its socket gone, or the
    // instance stopped: the request is queued but never taken), after the wait; a settings folder that
    // cannot be made or used, at once and with the real cause.
    void startWithoutTheLock_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message"); // with <folder> the settings folder
        const QString notAnswering = "Trevindo is already running with the settings folder <folder> but "
                                     "does not answer.\n\nEnd that copy (process <pid>), or wait until it "
                                     "answers, and launch Trevindo again.";
        QTest::newRow("held, nobody answers") << "held" << notAnswering;
        QTest::newRow("held by a stopped instance") << "stopped" << notAnswering;
        QTest::newRow("the settings folder is a file")
            << "file"
            << "Trevindo cannot start: the settings folder <folder> cannot be used (Not a directory).";
        QTest::newRow("the settings folder cannot be made")
            << "cannot be made"
            << "Trevindo cannot start: the settings folder <folder> cannot be used (Permission denied).";
    }
    void startWithoutTheLock() {
        TREVINDO_ROW_AS_A_USER();
        QFETCH(QString, situation);
        QFETCH(QString, message);
        Home home;
        const QString folder = home.SettingsFolder();
        const QString parent = QFileInfo(folder).absolutePath();
        QVERIFY(QDir().mkpath(parent));
        std::optional<SingleInstance> holder;
        QProcess stopped;
        const auto resume = qScopeGuard([&stopped, &parent] {
            QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.PreferencesFile()), kWaitMs); // up and running
            QVERIFY(QFile::exists(SingleInstance::SocketPathIn(folder)));
            QCOMPARE(::kill(pid_t(stopped.processId()), SIGSTOP), 0);
            QVERIFY(Stopped(stopped.processId(), kWaitMs));
        } else if (situation == "file") {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QFile::setPermissions(parent, QFile::ReadOwner | QFile::ExeOwner));
            if (QFileInfo(parent).isWritable()) QSKIP("the folder stays writable for this user");
        }

        Dialogs dialogs;
        // A launch that should not wait would wait for the whole of this, far longer than any delay of
        // a busy machine.
        const bool waits = situation == "held" || situation == "stopped";
        Program::SetHandOverWait(waits ? 1000 : 60000);
        const auto wait = qScopeGuard([] { Program::SetHandOverWait(5000); });
        char name[] = "Trevindo";
        char* argv[] = {name, nullptr};
        QElapsedTimer clock;
        clock.start();
        StandardError standardError;
        const int status = Program::Main(1, argv);
        const QStringList said = standardError.Lines();
        QCOMPARE(status, 1);
        message.replace("<folder>", folder)
            .replace("<pid>", QString::number(situation == "stopped" ? stopped.processId()
                                                                     : QCoreApplication::applicationPid()));
        QCOMPARE(dialogs.Messages(), QStringList{message});
        QVERIFY2(said.join('\n').contains(QString(message).replace("\n\n", "\n")),
                 qPrintable(said.join('\n')));
        if (!waits) QVERIFY2(clock.elapsed() < 30000, "it waited for an answer");
    }

    // Without a display to show the window on (none set, or one where no server listens) the program
    // says so in one line on its standard error, with how to run it on a virtual display, and ends with
    // status 1, leaving the settings folder as it found it: a fresh home gets none. Where the user
    // forced a platform that fails, Qt's own words say so instead, again with status 1. Without a
    // display a launch still hands over to a running copy (status 0), and one that cannot start says
    // why on its standard error alone.
    void withoutADisplayItSaysSoAndLeavesNothing_data() {
        QTest::addColumn<QString>("display"); // "none", "unanswered", or "forced": QT_QPA_PLATFORM=xcb
        QTest::addColumn<QString>("home"); // "fresh", "first run", "copy runs", "settings folder is a file"
        const std::pair<const char*, const char*> displays[] = {
            {"none", "no display"}, {"unanswered", "a display where no server listens"}};
        const std::pair<const char*, const char*> homes[] = {
            {"fresh", "a fresh home"},
            {"first run", "the settings of a first run"},
            {"copy runs", "a copy running"},
            {"settings folder is a file", "no settings folder to be had"}};
        for (const auto& [display, displayName] : displays)
            for (const auto& [situation, homeName] : homes)
                QTest::addRow("%s, %s", displayName, homeName) << QString(display) << QString(situation);
        QTest::newRow("a forced platform without a display, the settings of a first run") << "forced"
                                                                                          << "first run";
    }
    void withoutADisplayItSaysSoAndLeavesNothing() {
        QFETCH(QString, display);
        QFETCH(QString, home);
        Home place;
        const QString settings = place.SettingsFolder();
        QProcess running;
        const auto stop = qScopeGuard([&running] {
            running.kill();
            running.waitForFinished();
        });
        if (home == "first run") {
            QVERIFY(!Launch());
            Quit();
        } else if (home == "copy runs") {
            running.start(kProgram, {}); // offscreen, as the test
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(place.PreferencesFile()), kWaitMs); // up and running
        } else if (home == "settings folder is a file") {
            QFile file(settings);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a folder");
        }
        const QMap<QString, QByteArray> before = Standing(settings);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(name);
        const QString unanswered = ':' + QString::number(UnusedDisplay());
        if (display == "unanswered") environment.insert("DISPLAY", unanswered);
        if (display == "forced") environment.insert("QT_QPA_PLATFORM", "xcb");
        QProcess launch;
        launch.setProcessEnvironment(environment);
        launch.start(kProgram, {});
        QVERIFY(launch.waitForFinished(kWaitMs));
        QCOMPARE(launch.exitStatus(), QProcess::NormalExit);
        const QStringList said =
            QString::fromLocal8Bit(launch.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        if (home == "copy runs") {
            QCOMPARE(launch.exitCode(), 0);
            QCOMPARE(said, QStringList());
            QCOMPARE(running.state(), QProcess::Running);
            running.terminate();
            QVERIFY(running.waitForFinished(kWaitMs));
            QCOMPARE(running.exitCode(), 0);
            return;
        }
        QCOMPARE(launch.exitCode(), 1);
        if (home == "settings folder is a file") {
            QCOMPARE(said, QStringList{"Trevindo cannot start: the settings folder " + settings +
                                       " cannot be used (Not a directory)."});
        } else if (display == "forced") {
            // Qt's warning that it held back, and its fatal message; not ours.
            QCOMPARE(said.filter("could not connect to display").size(), 1);
            QCOMPARE(said.filter("no Qt platform plugin could be initialized").size(), 1);
            QCOMPARE(said.filter("there is no display").size(), 0);
        } else {
            const QString where = display == "none" ? "neither DISPLAY nor WAYLAND_DISPLAY is set"
                                                    : "none answers at DISPLAY=" + unanswered;
            QCOMPARE(said, QStringList{"Trevindo: there is no display to show the window on (" + where +
                                       "). To run it on a virtual display, start it through xvfb-run "
                                       "(package xvfb): xvfb-run -a " +
                                       kProgram});
        }
        QCOMPARE(Standing(settings), before);
        if (home == "fresh") QVERIFY(!QFileInfo::exists(settings));
    }

    // Qt's warnings while it makes its platform are held back only until it has made one: where the
    // first platform of those asked for has no display and the next one starts, they are on the
    // standard error of the program that runs.
    void warningsWhileThePlatformIsMadeAreHandedOn() {
        Home home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("QT_QPA_PLATFORM", "xcb;offscreen");
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(kProgram, {});
        const auto stop = qScopeGuard([&program] {
            program.kill();
            program.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.PreferencesFile()), kWaitMs); // up and running
        program.terminate();
        QVERIFY(program.waitForFinished(kWaitMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QStringList said = QString::fromLocal8Bit(program.readAllStandardError()).split('\n');
        QCOMPARE(said.filter("could not connect to display").size(), 1);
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
        // answers every request.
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
                                 "    c.recv(64)\n"
                                 "    c.sendall(b'\\n')\n"
                                 "    c.close()\n";
        QProcess otherUser;
        const auto stop = qScopeGuard([&otherUser] {
            otherUser.kill();
            otherUser.waitForFinished();
        });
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

    // It starts the program once the instance that started it has ended (its process gone, or its lock
    // on the settings folder freed), and not before; it gives up waiting after about ten seconds.
    // Another user's file at ".lock" (a folder that others may write) with a lease on it would hold the
    // helper's open for as long as the system lets the lease's holder take to give it up: the helper
    // waits for the process instead.
    void relaunchHelperWaitsForTheInstance_data() {
        QTest::addColumn<bool>("freeLock");
        QTest::addColumn<bool>("leased");
        QTest::newRow("process ends") << false << false;
        QTest::newRow("lock freed") << true << false;
        QTest::newRow("process ends, another user's lock file with a lease on it") << false << true;
    }
    void relaunchHelperWaitsForTheInstance() {
        QFETCH(bool, freeLock);
        QFETCH(bool, leased);
        Home home;
        const QString folder = home.Path("settings");
        QVERIFY(QDir().mkpath(folder));
        std::optional<SingleInstance> lock;
        int lease = -1;
        const auto letGo = qScopeGuard([&lease] {
            if (lease >= 0) ::close(lease);
            std::signal(SIGIO, SIG_DFL);
        });
        if (leased) {
            if (::geteuid() != 0) QSKIP("only root can be another user here");
            QFile breakTime("/proc/sys/fs/lease-break-time");
            if (breakTime.open(QIODevice::ReadOnly) && breakTime.readAll().trimmed().toInt() <= 8)
                QSKIP("the system breaks a lease sooner than this test waits for the helper");
            const QByteArray file = QFile::encodeName(SingleInstance::LockPathIn(folder));
            const int made = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            QVERIFY(made >= 0 && ::fchown(made, 65534, 65534) == 0 && ::fchmod(made, 0666) == 0);
            ::close(made);
            // Told of an open that breaks the lease by SIGIO, which would end this test.
            std::signal(SIGIO, SIG_IGN);
            lease = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(lease >= 0 && ::fcntl(lease, F_SETLEASE, F_RDLCK) == 0);
        } else {
            lock.emplace(folder);
            QVERIFY(lock->Claim());
        }
        QProcess instance;
        instance.start("sleep", {"30"});
        QVERIFY(instance.waitForStarted());
        const QString marker = home.Path("started.txt");
        QProcess helper;
        helper.start(kHelper, {QString::number(instance.processId()), folder, "/bin/sh", "-c",
                               "echo \"$0 $1\" >> \"$2\"", "one", "two words", marker});
        QVERIFY(helper.waitForStarted());
        QTest::qWait(600);
        QVERIFY(!QFile::exists(marker)); // still waiting
        if (freeLock)
            lock.reset();
        else
            instance.kill();
        // Well within the ten seconds after which it would start the program anyway.
        QVERIFY(helper.waitForFinished(8000));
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
        QVERIFY(helper.waitForFinished(kWaitMs));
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

// How a launch starts, or says why it cannot, with real processes: a lock that it cannot take, no
// display to show the program on, and the restart through the bundle's relaunch helper.

#include "TestKit.h"

#include "DisplayServers.h"
#include "InstanceKit.h"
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
#include <QStandardPaths>
#include <QTemporaryDir>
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

Q_DECLARE_METATYPE(Serve)

namespace {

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

// The environment of a launch whose display is the X display of that number, and no other.
QProcessEnvironment WithDisplay(int display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"})
        environment.remove(name);
    environment.insert("DISPLAY", ':' + QString::number(display));
    return environment;
}

// A run of the program that made the settings and the lock file, and has ended.
bool EarlierRun(const Home& home) {
    ChildProcess earlier;
    earlier.start(kProgram, {});
    if (!QTest::qWaitFor([&home] { return QFile::exists(home.PreferencesFile()); }, kWaitMs)) return false;
    earlier.terminate();
    return earlier.waitForFinished(kWaitMs) && earlier.exitCode() == 0 &&
           QFile::exists(SingleInstance::LockPathIn(home.SettingsFolder()));
}

QStringList SaidBy(QProcess& process) {
    return QString::fromLocal8Bit(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

class TestStart : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        Quit();
        qunsetenv("TREVINDO_RESOURCES");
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
            << "Trevindo cannot start: the settings folder <folder> cannot be used (Not a directory): a file "
               "stands at its name; move it away, then start Trevindo again.";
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
    // status 1, leaving the settings folder as it found it: a fresh home gets none, and the lock file of
    // an earlier run stays. Where the user
    // forced a platform that fails, Qt's own words say so instead, again with status 1. Without a
    // display a launch still hands over to a running copy (status 0), and one that cannot start says
    // why on its standard error alone.
    void withoutADisplayItSaysSoAndLeavesNothing_data() {
        QTest::addColumn<QString>("display"); // "none", "unanswered", or "forced": QT_QPA_PLATFORM=xcb
        // "fresh", "first run", "earlier run", "copy runs", "settings folder is a file"
        QTest::addColumn<QString>("home");
        const std::pair<const char*, const char*> displays[] = {
            {"none", "no display"}, {"unanswered", "a display where no server listens"}};
        const std::pair<const char*, const char*> homes[] = {
            {"fresh", "a fresh home"},
            {"first run", "the settings of a first run"},
            {"earlier run", "the settings and lock file of an earlier run"},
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
        ChildProcess running;
        if (home == "first run") {
            QVERIFY(!Launch());
            Quit();
        } else if (home == "earlier run") {
            QVERIFY(EarlierRun(place));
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
                                       " cannot be used (Not a directory): a file stands at its name; move "
                                       "it away, then start Trevindo again."});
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

    // A display server that takes the connection and never replies, or replies in part and then says
    // nothing (stopped, hung, a forwarded display whose far end sleeps), would hold the start for ever,
    // and so would one that answers the program's first ask whether it answers and then stops answering
    // while the program's own connection waits. Without a signal the program says, after its own limit,
    // which display does not answer, and ends with status 1; a quit signal meanwhile (Ctrl+C, the
    // session's end), whether before the display was asked, between its asks or while a later ask waits
    // for its answer, ends it at once, by that signal, with one line. Either way nothing that the launch
    // made stays in the settings folder.
    void aDisplayThatNeverAnswers_data() {
        QTest::addColumn<QList<Serve>>("serves"); // the program's own connection, then its asks
        QTest::addColumn<int>("signal");          // 0: none
        // The signal comes once the server has taken this many connections: 1, when one of them has
        // sent its opening (the program's own first); 2, when the first ask has been answered and hung up;
        // 3, when the second ask has sent its opening and waits for the reply.
        QTest::addColumn<int>("taken");
        QTest::addColumn<QString>("home");
        const QList<Serve> never{Serve::Accept};
        const QList<Serve> once{Serve::Accept, Serve::Reply, Serve::Accept};
        QTest::newRow("no signal, a fresh home") << never << 0 << 1 << "fresh";
        QTest::newRow("no signal, the settings and lock file of an earlier run")
            << never << 0 << 1 << "earlier run";
        QTest::newRow("its first byte and then nothing, the settings and lock file of an earlier run")
            << QList<Serve>{Serve::FirstByte} << 0 << 1 << "earlier run";
        QTest::newRow("its header and then nothing, a fresh home")
            << QList<Serve>{Serve::Header} << 0 << 1 << "fresh";
        QTest::newRow("answers the first ask and then no more, a fresh home") << once << 0 << 1 << "fresh";
        QTest::newRow("SIGINT, a fresh home") << never << int(SIGINT) << 1 << "fresh";
        QTest::newRow("SIGTERM, the settings and lock file of an earlier run")
            << never << int(SIGTERM) << 1 << "earlier run";
        QTest::newRow("SIGHUP, a fresh home") << never << int(SIGHUP) << 1 << "fresh";
        QTest::newRow("SIGINT once the first ask was answered, a fresh home")
            << once << int(SIGINT) << 2 << "fresh";
        // A later ask watches for the signal as the first does: the display that it waits on would not
        // end it before the limit.
        QTest::newRow("SIGTERM while the second ask waits for its answer, a fresh home")
            << once << int(SIGTERM) << 3 << "fresh";
    }
    void aDisplayThatNeverAnswers() {
        QFETCH(QList<Serve>, serves);
        QFETCH(int, signal);
        QFETCH(int, taken);
        QFETCH(QString, home);
        Home place;
        const QString settings = place.SettingsFolder();
        if (home == "earlier run") QVERIFY(EarlierRun(place));
        const QMap<QString, QByteArray> before = Standing(settings);
        const int display = UnusedDisplay();
        const Server server(UnixAddress(XName(display), true), serves, kXReply);
        QVERIFY(server.Bound());
        ChildProcess launch;
        launch.setProcessEnvironment(WithDisplay(display));
        launch.start(kProgram, {});
        // Its platform has sent its opening, and waits for the reply; or its first ask has been answered
        // (the ask hung up once it had the reply); or its second ask has sent its opening, and waits.
        QTRY_VERIFY_WITH_TIMEOUT(
            (server.Taken() >= taken && (taken == 2 ? server.HungUp() : server.Received().size() == 12)) ||
                launch.state() == QProcess::NotRunning,
            kWaitMs);
        QCOMPARE(launch.state(), QProcess::Running);
        if (signal) QCOMPARE(::kill(pid_t(launch.processId()), signal), 0);
        QVERIFY(launch.waitForFinished(kWaitMs));
        if (signal) {
            QCOMPARE(launch.exitStatus(), QProcess::CrashExit);
            QCOMPARE(launch.exitCode(), signal);
            const QString name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
            QCOMPARE(SaidBy(launch), QStringList{"Trevindo: " + name +
                                                 " came before the window could be shown: it ends "
                                                 "without starting."});
        } else {
            QCOMPARE(launch.exitStatus(), QProcess::NormalExit);
            QCOMPARE(launch.exitCode(), 1);
            QCOMPARE(
                SaidBy(launch),
                QStringList{QStringLiteral("Trevindo: the display at DISPLAY=:%1 does not answer: its server "
                                           "took the connection but has not replied within 5 seconds (it "
                                           "may be stopped or hung), so the window cannot be shown there.")
                                .arg(display)});
            // The program's own connection, each ask that was answered, and the one that was not.
            QCOMPARE(server.Taken(), qMax(qsizetype(2), serves.size()));
        }
        QCOMPARE(Standing(settings), before);
    }

    // A display that is slow to reply, but answers every ask whole within the limit, while the program's
    // own connection to it takes longer than the asks (here until two asks have been answered): the
    // program waits for as long as the connection takes, and starts.
    void aSlowDisplayThatKeepsAnsweringStarts() {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("no Xvfb (package xvfb) to stand behind the display");
        Home place;
        const VirtualDisplay xvfb;
        QVERIFY(xvfb.Ready());
        const int display = UnusedDisplay();
        const Relay relay(UnixAddress(XName(display), true), UnixAddress(XName(xvfb.Number()), true), 2);
        QVERIFY(relay.Bound());
        ChildProcess launch;
        launch.setProcessEnvironment(WithDisplay(display));
        launch.start(kProgram, {});
        QVERIFY(launch.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(place.PreferencesFile()) || launch.state() == QProcess::NotRunning, kWaitMs);
        QCOMPARE(launch.state(), QProcess::Running);
        QVERIFY(relay.AsksEnded() >= 2);
        launch.terminate();
        QVERIFY(launch.waitForFinished(kWaitMs));
        QCOMPARE(launch.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launch.exitCode(), 0);
        const QStringList said = SaidBy(launch);
        QVERIFY2(said.filter(QRegularExpression("no display|does not answer")).isEmpty(),
                 qPrintable(said.join('\n')));
    }

    // Where a display answers but the platform still cannot start (a library of its plugin does not
    // load, the most common way for a Qt program to fail on Linux; the display refuses the program),
    // Qt's own words say why, not that there is no display: status 1, and nothing left behind.
    void aPlatformThatFailsWhereADisplayAnswersSaysWhy_data() {
        QTest::addColumn<QString>("why");
        QTest::newRow("a library of the platform plugin does not load") << "library";
        QTest::newRow("the display refuses the program") << "refused";
    }
    void aPlatformThatFailsWhereADisplayAnswersSaysWhy() {
        QFETCH(QString, why);
        Home place;
        const int display = UnusedDisplay();
        const Server answering(UnixAddress(XName(display), true), Serve::Reply, kXReply);
        QVERIFY(answering.Bound());
        QProcessEnvironment environment = WithDisplay(display);
        // A file that is no library in place of the one that the plugin needs: the plugin is found, and
        // does not load.
        const QTemporaryDir libraries;
        if (why == "library") {
            QFile library(libraries.filePath("libQt6XcbQpa.so.6"));
            QVERIFY(library.open(QIODevice::WriteOnly));
            environment.insert("LD_LIBRARY_PATH", libraries.path());
        }
        QProcess launch;
        launch.setProcessEnvironment(environment);
        launch.start(kProgram, {});
        QVERIFY(launch.waitForFinished(kWaitMs));
        QCOMPARE(launch.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launch.exitCode(), 1);
        const QStringList said = SaidBy(launch);
        QCOMPARE(said.filter("Could not load the Qt platform plugin \"xcb\"").size(), 1);
        QCOMPARE(said.filter("could not connect to display :" + QString::number(display)).size(),
                 why == "refused" ? 1 : 0);
        QCOMPARE(said.filter("no Qt platform plugin could be initialized").size(), 1);
        QVERIFY2(said.filter(QRegularExpression("no display|does not answer")).isEmpty(),
                 qPrintable(said.join('\n')));
        QVERIFY(!QFileInfo::exists(place.SettingsFolder()));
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
        ChildProcess program;
        program.setProcessEnvironment(environment);
        program.start(kProgram, {});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.PreferencesFile()), kWaitMs); // up and running
        program.terminate();
        QVERIFY(program.waitForFinished(kWaitMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QStringList said = QString::fromLocal8Bit(program.readAllStandardError()).split('\n');
        QCOMPARE(said.filter("could not connect to display").size(), 1);
    }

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
    TestStart tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "test_start.moc"

// How the program quits, with real processes: asked by the user, by Qt or by a signal, also while a box
// asks, start-up has failed or a run's step is under way; what a quit that a signal began says where
// nobody answers, also to a standard error that nobody reads; and a launch that comes during a quit.

#include "TestKit.h"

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
#include <QTimer>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace TestKit;
using namespace InstanceKit;

class TestQuit : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        Quit();
        qunsetenv("TREVINDO_RESOURCES");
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
        ChildProcess instance;
        instance.start(QCoreApplication::applicationFilePath(), {"--quit", way});
        QVERIFY(instance.waitForStarted());
        const qint64 pid = instance.processId();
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
        ChildProcess quitting, launches[2];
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
            launch.start(QCoreApplication::applicationFilePath(), {"--launch", "1000"});
            QVERIFY(launch.waitForStarted());
        }
        // Each waits for the copy to hang up at its quit's end, without asking again.
        for (QProcess& launch : launches)
            QVERIFY2(Polling(launch.processId(), kWaitMs), launch.readAllStandardError().constData());
        QTest::qWait(3000); // three times their limit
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

    // A launch that meets a quit that the user's answer holds (File > Quit's box about the preferences,
    // with another window over the box) brings that box to the front, and says once on its standard
    // error, after a few seconds, which copy it waits for and why; meanwhile it waits for that copy's
    // end without asking again. Once the box is answered, the copy ends and the launch starts in its
    // place.
    void aLaunchBehindABoxSaysWhatItWaitsFor() {
        Home home;
        ScopedVariable log("TREVINDO_TEST_LOG", home.Path(kInstanceLog).toUtf8());
        QVERIFY(!Launch());
        Quit();
        QVERIFY(QFile::setPermissions(home.PreferencesFile(), QFile::ReadOwner));
        ChildProcess quitting, launch;
        StartAsAUser(quitting, QCoreApplication::applicationFilePath(),
                     {"--quit", "File > Quit", "unanswered", "covered"});
        QTRY_VERIFY_WITH_TIMEOUT(LoggedLines(home).contains("active QWidget") ||
                                     quitting.state() == QProcess::NotRunning,
                                 kWaitMs);
        QVERIFY2(quitting.state() == QProcess::Running, quitting.readAllStandardError().constData());
        QCOMPARE(LoggedLines(home).filter("box up").size(), 1);
        QCOMPARE(LoggedLines(home).last(), QString("active QWidget")); // the window over the box

        launch.start(QCoreApplication::applicationFilePath(), {"--launch", "1000"});
        QVERIFY(launch.waitForStarted());
        const QString line =
            "Trevindo: this launch waits for the copy of Trevindo that is quitting (process " +
            QString::number(quitting.processId()) +
            ") to end, then starts: its quit waits for an answer in its box, which is now in "
            "front.";
        QString said;
        QTRY_VERIFY_WITH_TIMEOUT(
            (said += QString::fromLocal8Bit(launch.readAllStandardError())).contains(line) ||
                launch.state() == QProcess::NotRunning,
            kWaitMs);
        QCOMPARE(said.split('\n', Qt::SkipEmptyParts), QStringList{line});
        QCOMPARE(LoggedLines(home).last(), QString("active QMessageBox"));
        // It waits for the copy itself: it gives up the processor once, not at every try of a wait
        // that asks again.
        QVERIFY(Polling(launch.processId(), kWaitMs));
        const qint64 switches = VoluntarySwitches(launch.processId());
        QTest::qWait(2000);
        QVERIFY2(VoluntarySwitches(launch.processId()) - switches <= 2,
                 qPrintable(QString::number(VoluntarySwitches(launch.processId()) - switches)));
        QCOMPARE(launch.state(), QProcess::Running);

        // The box answered, the quit ends, and the launch starts in its place.
        QFile(home.Path(kInstanceLog) + ".answer").open(QIODevice::WriteOnly);
        QVERIFY(quitting.waitForFinished(kWaitMs));
        QCOMPARE(quitting.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quitting.exitCode(), 1);
        QVERIFY2(CatchesSignal(launch.processId(), QCoreApplication::applicationFilePath(), SIGTERM, kWaitMs),
                 launch.readAllStandardError().constData());
        QTRY_VERIFY_WITH_TIMEOUT(Locked(home.SettingsFolder()), kWaitMs);
        launch.terminate();
        QVERIFY(launch.waitForFinished(kWaitMs));
        QCOMPARE(launch.exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromLocal8Bit(launch.readAllStandardError()).split('\n').filter("waits"),
                 QStringList());
    }

    // A copy in its quit keeps the connections of at most kMaxWaiting launches that wait for its end:
    // each launch more is told that it is quitting and hung up on at once, and asks again a little
    // later, so that launches without end cannot take every descriptor that the copy may open while
    // its quit lasts (here a run's step holds it). The launches that wait are the test's connections,
    // which ask as a launch does; the one beyond them is the program itself. The connections kept are
    // hung up on when the quit ends, and the launch that kept asking starts.
    void aQuitKeepsSoManyLaunchesWaitingAndNoMore() {
        Home home;
        ScopedVariable log("TREVINDO_TEST_LOG", home.Path(kInstanceLog).toUtf8());
        const HeldAction action(home);
        QVERIFY(!Launch());
        Quit();
        const QString settings = home.SettingsFolder(), socket = SingleInstance::SocketPathIn(settings);
        ChildProcess quitting, launch;
        quitting.start(QCoreApplication::applicationFilePath(), {"--run"});
        QTRY_VERIFY_WITH_TIMEOUT(action.Marks() == "started\n" || quitting.state() == QProcess::NotRunning,
                                 kWaitMs);
        QVERIFY2(quitting.state() == QProcess::Running, quitting.readAllStandardError().constData());
        const qint64 copy = quitting.processId();
        const int sockets = OpenSockets(copy);
        QCOMPARE(::kill(pid_t(copy), SIGTERM), 0);

        // A connection that sends the request as a launch does, and the one byte of the answer (0 where
        // none came): "q" from a copy in its quit that no box holds.
        constexpr char kQuitting = 'q';
        const auto ask = [&socket](char* answer) {
            const int fd = ConnectSilently(socket);
            pollfd watched{fd, POLLIN, 0};
            if (fd < 0 || ::send(fd, "activate\n", 9, MSG_NOSIGNAL) != 9 ||
                ::poll(&watched, 1, kWaitMs) != 1 || ::recv(fd, answer, 1, 0) != 1)
                *answer = 0;
            return fd;
        };
        std::vector<int> waiting;
        const auto closing = qScopeGuard([&waiting] {
            for (int fd : waiting)
                if (fd >= 0) ::close(fd);
        });
        // Until its quit has begun, the copy comes forward instead, and hangs up.
        char answer = 0;
        for (QDeadlineTimer until(kWaitMs); answer != kQuitting && !until.hasExpired();) {
            if (!waiting.empty()) ::close(waiting.back());
            waiting.assign(1, ask(&answer));
        }
        QCOMPARE(answer, kQuitting);
        while (waiting.size() < size_t(SingleInstance::kMaxWaiting + 2)) {
            waiting.push_back(ask(&answer));
            QVERIFY2(answer == kQuitting, qPrintable(QString("launch %1 was not told").arg(waiting.size())));
        }
        for (size_t i = SingleInstance::kMaxWaiting; i < waiting.size(); ++i)
            QVERIFY2(HungUpOn(waiting[i], kWaitMs), qPrintable(QString("launch %1 was kept").arg(i + 1)));
        // The copy serves one launch after another: one that it keeps and let go would have been hung
        // up on before those beyond them.
        for (int i = 0; i < SingleInstance::kMaxWaiting; ++i) {
            char byte;
            QVERIFY2(::recv(waiting[i], &byte, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN,
                     qPrintable(QString("launch %1 was let go").arg(i + 1)));
        }
        QCOMPARE(OpenSockets(copy) - sockets, SingleInstance::kMaxWaiting);

        // The program, launched beyond them, is told the same, and waits between its tries, while the
        // quit lasts.
        launch.start(kProgram, QStringList());
        QVERIFY(launch.waitForStarted());
        const QString program = QFileInfo(kProgram).canonicalFilePath();
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo(QString("/proc/%1/exe").arg(launch.processId())).canonicalFilePath() == program ||
                launch.state() == QProcess::NotRunning,
            kWaitMs);
        QVERIFY2(Sleeping(launch.processId(), kWaitMs), launch.readAllStandardError().constData());
        QCOMPARE(launch.state(), QProcess::Running);
        QCOMPARE(quitting.state(), QProcess::Running);

        // The quit ends: the connections kept are hung up on, and the launch starts.
        action.LetGo();
        QVERIFY(quitting.waitForFinished(kWaitMs));
        QCOMPARE(quitting.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quitting.exitCode(), 0);
        for (int i = 0; i < SingleInstance::kMaxWaiting; ++i)
            QVERIFY2(HungUpOn(waiting[i], kWaitMs), qPrintable(QString("launch %1 was kept").arg(i + 1)));
        QVERIFY2(CatchesSignal(launch.processId(), kProgram, SIGTERM, kWaitMs),
                 launch.readAllStandardError().constData());
        QVERIFY(Locked(settings));
        launch.terminate();
        QVERIFY(launch.waitForFinished(kWaitMs));
        QCOMPARE(launch.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launch.exitCode(), 0);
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

        ChildProcess instance;
        instance.start(QCoreApplication::applicationFilePath(), {"--confirm", what, way});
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
        ChildProcess program;
        program.start(boxUp ? QCoreApplication::applicationFilePath() : kProgram,
                      boxUp ? QStringList{"--failed-start"} : QStringList());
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

        ChildProcess instance;
        StartAsAUser(instance, QCoreApplication::applicationFilePath(), {"--quit", way, "unanswered"});
        QVERIFY(instance.waitForStarted());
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
        const QString ignored = home.Path("ignored.txt");
        const TestAction action(home,
                                "grep '^SigIgn:' /proc/$$/status > " + ShellQuoted(ignored).toUtf8() + "\n");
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
        ChildProcess copy;
        copy.setChildProcessModifier([unread] {
            ::dup2(unread, STDERR_FILENO);
            ::signal(SIGPIPE, SIG_DFL);
        });
        StartAsAUser(copy, QCoreApplication::applicationFilePath(), {"--run", "stay"});
        QVERIFY(copy.waitForStarted());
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
};

int main(int argc, char** argv) {
    if (const auto status = InstanceRuns::Run(argc, argv)) return *status;
    TestKit::PrepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevindo"));
    TestQuit tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "test_quit.moc"

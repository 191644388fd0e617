// One running instance and the relaunch, with real processes: a second launch of the built program
// handing over to a running one, the one-instance lock and socket, the runtime folder they live in,
// what a launch says when it cannot take the lock, and the bundle's relaunch helper.

#include "TestKit.h"

#include "app/Program.h"
#include "platform/SingleInstance.h"
#include "resources/MenuBars.h"
#include "windows/lists/Window1b.h"
#include "windows/main/Window1.h"
#include "windows/preferences/AboutWindow.h"
#include "windows/preferences/WindowP.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace TestKit;

namespace {

const QString kBundle = QStringLiteral(TREVINDO_BUNDLE);
const QString kProgram = kBundle + "/Contents/MacOS/Trevindo";
const QString kHelper = kBundle + "/Contents/Resources/Relaunch.app/Contents/MacOS/Relaunch";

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
        // The request is answered by the first's event loop, which the spy's wait runs.
        bool delivered = false;
        QTimer::singleShot(0, &second, [&] { delivered = second.HandOver(2000); });
        QVERIFY(activated.wait(3000));
        QTRY_VERIFY(delivered);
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

// Run as "--instance", the test program is an instance of the program, driven from inside: the first
// instance opens the Preferences window, ticks "Require restart" and closes it; a relaunched instance
// only logs where its main window stands and quits. Each logs its start and end.
namespace {

void Log(const QString& line) {
    QFile log(qEnvironmentVariable("TREVINDO_TEST_LOG"));
    if (log.open(QIODevice::Append)) log.write(line.toUtf8() + "\n");
}

bool ProcessGone(const QString& pid) {
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

int RunInstance(int argc, char** argv) {
    QFile log(qEnvironmentVariable("TREVINDO_TEST_LOG"));
    const QStringList earlier = log.open(QIODevice::ReadOnly)
                                    ? QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts)
                                    : QStringList();
    log.close();
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const int status = Program::Main(argc, argv, [&] {
        const QPoint at = Window1().geometry().topLeft();
        QString line = "start " + pid;
        line += earlier.isEmpty()                            ? " first"
                : ProcessGone(earlier.first().split(' ')[1]) ? " old-gone"
                                                             : " old-alive";
        Log(line + QString(" %1,%2").arg(at.x()).arg(at.y()));
        if (earlier.isEmpty()) {
            Window1().setGeometry(QRect(QPoint(150, 160), Window1().geometry().size()));
            Window1().PrefButton1->click();
            WindowP().CheckBoxA2->setChecked(true);
            QTimer::singleShot(600, [] { WindowP().CloseButton1->click(); });
        } else {
            QTimer::singleShot(300, [] { Window1().close(); });
        }
    });
    Log("end " + pid);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--instance") == 0) return RunInstance(argc, argv);
    TestKit::PrepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevindo"));
    TestInstance tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "test_instance.moc"

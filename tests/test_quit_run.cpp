// A quit stops a run under way, with real processes: the built program's auto run, and this test
// program's own lives of the program (File > Run chosen, the main window closed during the auto run),
// go through a long Launch list, and a SIGTERM or the close cuts the run short. The run launches no
// further row, the program quits as it would have (status, preferences) and says in one line what it
// left undone. A quit begun during the auto run's sleeps starts no run at all.

#include "TestKit.h"

#include "InstanceKit.h"
#include "InstancePeers.h"

#include "actions/AutoRunThread.h"
#include "app/Program.h"
#include "platform/ListBox.h"
#include "resources/MenuBars.h"
#include "windows/main/Window1.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace TestKit;
using InstanceKit::kProgram;

namespace {

constexpr int kRows = 400;
// What the quit opens in the launches' folder at the moment it begins: the launches before it and
// after it are told apart by their order in one inotify queue.
const QString kMark = QStringLiteral("quit-begins");

void Log(const QString& line) {
    QFile log(qEnvironmentVariable("TREVINDO_TEST_LOG"));
    if (log.open(QIODevice::Append)) log.write(line.toUtf8() + "\n");
}

// Chooses the item from the menu bar of the main window, once it is in front.
void Choose(QWidget& main, const QString& item) {
    main.activateWindow();
    auto* front = new QTimer(&main);
    QObject::connect(front, &QTimer::timeout, [front, &main, item] {
        if (QApplication::activeWindow() != &main) return;
        front->stop();
        MenuItem(item)->trigger();
    });
    front->start(10);
}

// Run as "--life <way>", this test program is an instance of the program: "File > Run" chooses that
// item as soon as the main window is in front; "close in the run" closes the main window at the auto run's
// first pause after a row, opening the mark first; "close in the sleeps" and "File > Quit in the sleeps" quit
// at once that way, where the preferences cannot be written, and answer the box about them only once the auto
// run has ended. Each logs how the busy flag and the four lists stand once the event loop has ended.
int Life(int argc, char** argv) {
    const QString way = QString::fromLatin1(argv[2]);
    return Program::Main(argc, argv, [way] {
        class Window1& main = Window1();
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&main] {
            QStringList enabled;
            for (const ListBox* list : {main.ListboxB1, main.ListboxD1, main.ListboxE1, main.ListboxG1})
                enabled << (list->isEnabled() ? "on" : "off");
            Log("busy " + main.ProgressField1->text() + " lists " + enabled.join(' '));
        });
        auto* poll = new QTimer(&main);
        if (way == "File > Run") {
            Choose(main, QStringLiteral("FileRun"));
        } else if (way == "close in the run") {
            // Its timer fires at the run's pauses, each after a row: the first row has been launched.
            QObject::connect(poll, &QTimer::timeout, [poll, &main] {
                if (main.ProgressField1->text() != "1") return;
                poll->stop();
                QFile(qEnvironmentVariable("TREVINDO_TEST_MARK")).open(QIODevice::WriteOnly);
                main.close();
            });
        } else if (way.endsWith("in the sleeps")) {
            if (way.startsWith("close"))
                QTimer::singleShot(0, [&main] { main.close(); });
            else
                Choose(main, QStringLiteral("FileQuit"));
            QObject::connect(poll, &QTimer::timeout, [poll, &main] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box || main.ThreadA1->CurrentState() != AutoRunThread::State::Ended) return;
                poll->stop();
                Log("answered " + box->text().section('\n', 0, 0));
                box->accept();
            });
        }
        poll->start(10);
    });
}

// The launches of the rows: each row names its own hard link of one copy of /bin/true in one folder,
// whose exec opens it once, by that name (identical events in a row would be merged into one).
class Launches {
public:
    explicit Launches(const QString& folder)
        : folder_(folder), fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        QDir().mkpath(folder);
        QVERIFY(QFile::copy(QStringLiteral("/bin/true"), Row(0)));
        for (int row = 1; row < kRows; ++row)
            QVERIFY(::link(QFile::encodeName(Row(0)).constData(), QFile::encodeName(Row(row)).constData()) ==
                    0);
        QVERIFY(fd_ >= 0);
        QVERIFY(::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN) >= 0);
    }
    ~Launches() { ::close(fd_); }
    Launches(const Launches&) = delete;
    Launches& operator=(const Launches&) = delete;

    QString Row(int row) const { return folder_ + QStringLiteral("/app%1").arg(row, 4, 10, QChar('0')); }
    QString Mark() const { return folder_ + u'/' + kMark; }

    // Waits until something was opened (the first launch) or the time is up.
    bool Opened(int withinMs) {
        pollfd ready = {fd_, POLLIN, 0};
        return !Names().isEmpty() || ::poll(&ready, 1, withinMs) > 0;
    }
    // Everything opened so far, in order.
    QStringList Names() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t size; (size = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (const char* at = buffer; at < buffer + size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                names_ << (event->mask & IN_Q_OVERFLOW ? QStringLiteral("(overflow)") : QString(event->name));
                at += sizeof(inotify_event) + event->len;
            }
        return names_;
    }

private:
    QString folder_;
    int fd_;
    QStringList names_;
};

// A home whose settings database lists kRows ticked Launch rows, and whose bundle has no action
// scripts: an action that a faulty run would still reach does nothing.
void PrepareHome(const Home& home, const Launches& launches, bool autoRun, bool frozen) {
    QVERIFY(QDir().mkpath(home.Path("Resources/Scripts")));
    QVERIFY(!Launch());
    Quit();
    auto db = OpenDatabase(home);
    QVERIFY(db && db->BeginTransaction());
    for (int row = 0; row < kRows; ++row)
        QVERIFY(db->InsertRecord("xApps", {{"aName", QString::number(row)},
                                           {"aAddress", launches.Row(row)},
                                           {"aEnable", "1"},
                                           {"theDate", "1/2/24"},
                                           {"theTime", "10:00:00"}}));
    QVERIFY(db->EndTransaction());
    // Line 9 is "Auto run"; line 10, the chime, is off.
    home.WritePreferences("\n\n\n\n\n\n\n\n" + QByteArray(autoRun ? "1" : "0") + "\n0\n");
    if (frozen) QVERIFY(QFile::setPermissions(home.PreferencesFile(), QFile::ReadOwner));
}

// Starts the built program, or this test program in the life named.
void Start(QProcess& process, const QString& life) {
    if (life.isEmpty())
        process.start(kProgram, {});
    else
        process.start(QCoreApplication::applicationFilePath(), {"--life", life});
}

QStringList Said(QProcess& process) {
    return QString::fromLocal8Bit(process.readAllStandardError())
        .split('\n')
        .filter(QRegularExpression("^Trevindo: the quit"));
}

} // namespace

class TestQuitRun : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Quit(); }

    // A quit that begins during a run, by a signal at any moment (the auto run's pauses, or a run from
    // File > Run, which keeps the event loop waiting until it ends) or by the main window closed at one
    // of the auto run's pauses, starts no further task: at most the row under way is launched once it
    // has begun. The program then quits as it would have, with status 0 and its preferences written,
    // the busy flag and the lists back as after a whole run, and says once on its standard error what
    // the run left undone: the rows not reached and the System1 page, whose switch-off steps every run
    // has.
    void quitStopsTheRun_data() {
        QTest::addColumn<QString>("life"); // empty: the built program
        QTest::addColumn<bool>("autoRun");
        QTest::addColumn<bool>("signal"); // SIGTERM after the first launch, else the life begins the quit
        QTest::newRow("auto run, SIGTERM") << "" << true << true;
        QTest::newRow("File > Run, SIGTERM") << "File > Run" << false << true;
        QTest::newRow("auto run, main window closed") << "close in the run" << true << false;
    }
    void quitStopsTheRun() {
        QFETCH(QString, life);
        QFETCH(bool, autoRun);
        QFETCH(bool, signal);
        Home home;
        ScopedVariable resources("TREVINDO_RESOURCES", home.Path("Resources").toUtf8());
        ScopedVariable log("TREVINDO_TEST_LOG", home.Path("life.txt").toUtf8());
        Launches launches(home.Path("apps"));
        ScopedVariable mark("TREVINDO_TEST_MARK", launches.Mark().toUtf8());
        PrepareHome(home, launches, autoRun, false);

        ChildProcess program;
        Start(program, life);
        QVERIFY(program.waitForStarted());
        const qint64 pid = program.processId();
        if (signal) {
            // Held still from its first launch on: what it launched until then is in the queue, a
            // launch under way excepted, before the mark. Sent to its main thread, which runs the run,
            // the signal is handled there before it goes on.
            QVERIFY(launches.Opened(kWaitMs));
            QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
            QVERIFY(Stopped(pid, kWaitMs));
            QVERIFY(QFile(launches.Mark()).open(QIODevice::WriteOnly));
            QCOMPARE(::syscall(SYS_tgkill, pid_t(pid), pid_t(pid), SIGTERM), 0);
            QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
        }
        QVERIFY(program.waitForFinished(kWaitMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        const QStringList opened = launches.Names().filter(QRegularExpression("^(app[0-9]+|" + kMark + ")$"));
        const qsizetype at = opened.indexOf(kMark);
        QVERIFY2(at >= 1, qPrintable(opened.join(' ')));
        const qsizetype launched = opened.size() - 1, after = opened.size() - 1 - at;
        QVERIFY2(after <= 1, qPrintable(QString("%1 launched after the quit began").arg(after)));
        QCOMPARE(
            Said(program),
            QStringList({QString("Trevindo: the quit stopped the run: %1 rows of the Launch list and the "
                                 "System1 page were left undone")
                             .arg(kRows - launched)}));

        const QList<QByteArray> written = home.ReadFile(home.PreferencesFile()).split('\n');
        QCOMPARE(written.size(), 14);
        QVERIFY(!written[0].isEmpty() && !written[1].isEmpty()); // the main window's position
        QCOMPARE(written[8] == "1", autoRun);
        if (!life.isEmpty())
            QCOMPARE(home.ReadFile(home.Path("life.txt")), QByteArray("busy 0 lists on on on on\n"));
    }

    // A quit begun during the auto run's six sleeps starts no run, even when the sleeps end while the
    // quit is still under way: the main window closed, or File > Quit, where the preferences cannot be
    // written waits in the box that says so, and nobody answers it until the auto run has ended. Nothing is
    // launched, and the program ends with the status that the quit gives it.
    void quitDuringTheSleepsStartsNoRun_data() {
        QTest::addColumn<QString>("life"); // empty: the built program, sent SIGTERM
        QTest::addColumn<int>("status");
        QTest::newRow("SIGTERM") << "" << 0;
        QTest::newRow("main window closed, its box up until the sleeps have ended")
            << "close in the sleeps" << 1;
        QTest::newRow("File > Quit, its box up until the sleeps have ended")
            << "File > Quit in the sleeps" << 1;
    }
    void quitDuringTheSleepsStartsNoRun() {
        QFETCH(QString, life);
        QFETCH(int, status);
        Home home;
        ScopedVariable resources("TREVINDO_RESOURCES", home.Path("Resources").toUtf8());
        ScopedVariable log("TREVINDO_TEST_LOG", home.Path("life.txt").toUtf8());
        Launches launches(home.Path("apps"));
        PrepareHome(home, launches, true, !life.isEmpty());

        ChildProcess program;
        Start(program, life);
        QVERIFY(program.waitForStarted());
        const qint64 pid = program.processId();
        if (life.isEmpty()) {
            QVERIFY(CatchesSignal(pid, kProgram, SIGTERM, kWaitMs));
            QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
        }
        QVERIFY(program.waitForFinished(kWaitMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        QCOMPARE(launches.Names(), QStringList());
        QCOMPARE(Said(program), QStringList());
        if (!life.isEmpty())
            QCOMPARE(home.ReadFile(home.Path("life.txt")),
                     QByteArray("answered The preferences could not be saved in \"Preferences.txt\".\n"
                                "busy  lists on on on on\n"));
    }
};

int main(int argc, char** argv) {
    if (argc > 2 && qstrcmp(argv[1], "--life") == 0) return Life(argc, argv);
    TestKit::PrepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevindo"));
    TestQuitRun tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "test_quit_run.moc"

#include "InstanceRuns.h"

#include "app/Program.h"
#include "core/SettingsFolder.h"
#include "platform/ListBox.h"
#include "platform/MessageBox.h"
#include "platform/SingleInstance.h"
#include "resources/MenuBars.h"
#include "windows/lists/Window1b.h"
#include "windows/main/Window1.h"
#include "windows/preferences/AboutWindow.h"
#include "windows/preferences/WindowP.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Run as "--instance", the test program is an instance of the program, driven from inside: the first
// instance opens the Preferences window, ticks "Require restart" and closes it; a relaunched instance
// only logs where its main window stands and quits. Each logs its start and end.

void Log(const QString& line) {
    QFile log(qEnvironmentVariable("TREVINDO_TEST_LOG"));
    if (log.open(QIODevice::Append)) log.write(line.toUtf8() + "\n");
}

// Each message box is logged as "box" and its text (line ends as "|") and answered with its default.
void LogBoxes() {
    MessageBox::SetHandler([](const DialogText& text) {
        Log("box " + QString(text.message).replace('\n', '|'));
        return QString();
    });
}

// Each real message box is logged as "box up" and its text once it is on screen; nobody answers it.
void WatchBoxes() {
    MessageBox::SetWatcher(
        [](const DialogText& text) { Log("box up " + QString(text.message).replace('\n', '|')); });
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

// Run as "--bring-back <window>", the test program is an instance of the program whose windows are
// minimised: "main" the main window, "preferences" the Preferences window in its place, "about" the
// main and About windows, "editor" the main window and the URL editor. Once the window that should be
// in front is back and active (or after 25 seconds), it logs how every window stands and quits.
QString WindowState(QWidget* window) {
    if (!window) return QStringLiteral("none");
    if (!window->isVisible()) return QStringLiteral("hidden");
    return window->isMinimized() ? QStringLiteral("minimised") : QStringLiteral("normal");
}

int RunBringBack(int argc, char** argv) {
    const QString which = QString::fromLatin1(argv[2]);
    QElapsedTimer clock;
    return Program::Main(argc, argv, [&] {
        QWidget* front = &Window1();
        if (which == "preferences") {
            Window1().PrefButton1->click();
            front = &WindowP();
        } else if (which == "about") {
            front = &AboutWindow();
        } else if (which == "editor") {
            MenuItem(QStringLiteral("List4AddURL"))->trigger();
            front = &Window1b();
        }
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible()) window->showMinimized();
        auto* poll = new QTimer(front);
        QObject::connect(poll, &QTimer::timeout, [front, &clock] {
            if ((front->isMinimized() || QApplication::activeWindow() != front) && clock.elapsed() < 25000)
                return;
            QWidget* editor = QApplication::activeModalWidget();
            const QWidget* active = QApplication::activeWindow();
            Log(QStringLiteral("back active=%1 Window1=%2 WindowP=%3 AboutWindow=%4 editor=%5")
                    .arg(active ? active->objectName() : QStringLiteral("none"), WindowState(&Window1()),
                         WindowState(&WindowP()), WindowState(AboutWindowIfOpen()), WindowState(editor)));
            QCoreApplication::quit();
        });
        clock.start();
        poll->start(50);
        Log(QStringLiteral("ready %1").arg(QCoreApplication::applicationPid()));
    });
}

// Run as "--quit <way>", the test program is an instance of the program that ticks "Confirm deletion
// for Open" (line 6 of the preferences) and then quits by the way named: "File > Quit", "main window
// closed" (by the program), "window system closes the main window", "QCoreApplication::quit"; or, for
// "SIGTERM", "SIGHUP" and "SIGINT", waits for the test to send that signal, with the main window in front or,
// when the way ends in ", Preferences window", the Preferences window in its place; "File > Save" saves
// and then waits for the signal likewise. It logs "ready"
// and its process id once it is up, each message box as "box" and its text (line ends as "|"), and
// "end" and its exit status. With "unanswered" after the way, its boxes are real and nobody answers
// them: each is logged as "box up" once it is on screen.
//
// With "covered" after "unanswered", once its box is up another window of its own comes over it and is
// the active one; it logs "active" and the class of each window that becomes the active one, and
// answers the box with its default button (or its only one) once the file named after its log with ".answer"
// appears.
void CoverAndAnswerTheBox() {
    auto* watch = new QTimer(&Window1());
    QObject::connect(watch, &QTimer::timeout, [] {
        static QPointer<QWidget> cover;
        static QPointer<QWidget> active;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && !cover) {
            cover = new QWidget(nullptr, Qt::Window);
            cover->setObjectName(QStringLiteral("cover"));
            cover->resize(400, 300);
            cover->show();
            cover->activateWindow();
        }
        if (QApplication::activeWindow() != active) {
            active = QApplication::activeWindow();
            Log(QStringLiteral("active %1")
                    .arg(active ? QString::fromLatin1(active->metaObject()->className())
                                : QStringLiteral("none")));
        }
        if (box && QFile::exists(qEnvironmentVariable("TREVINDO_TEST_LOG") + ".answer"))
            (box->defaultButton() ? box->defaultButton() : box->buttons().value(0))->click();
    });
    watch->start(20);
}

int RunQuit(int argc, char** argv) {
    const QString way = QString::fromLatin1(argv[2]);
    const bool covered = argc > 4 && qstrcmp(argv[4], "covered") == 0;
    if (argc > 3 && qstrcmp(argv[3], "unanswered") == 0)
        WatchBoxes();
    else
        LogBoxes();
    const int status = Program::Main(argc, argv, [way, covered] {
        if (covered) CoverAndAnswerTheBox();
        WindowP().CheckBoxA3->setChecked(true);
        if (way.endsWith(", Preferences window")) Window1().PrefButton1->click();
        Log(QStringLiteral("ready %1").arg(QCoreApplication::applicationPid()));
        if (way == "File > Quit" || way == "File > Save") {
            // Chosen from the menu bar of the main window, in front.
            Window1().activateWindow();
            auto* poll = new QTimer(&Window1());
            QObject::connect(poll, &QTimer::timeout, [poll, way] {
                if (QApplication::activeWindow() != &Window1()) return;
                poll->stop();
                MenuItem(way == "File > Quit" ? QStringLiteral("FileQuit") : QStringLiteral("FileSave"))
                    ->trigger();
            });
            poll->start(20);
        }
        QTimer::singleShot(0, [way] {
            if (way == "main window closed")
                Window1().close();
            else if (way == "window system closes the main window")
                Window1().windowHandle()->close();
            else if (way == "QCoreApplication::quit")
                QCoreApplication::quit();
        });
    });
    Log(QStringLiteral("end %1").arg(status));
    return status;
}

// Run as "--confirm <what> <way>", the test program is an instance of the program with "Confirm
// deletion for Open" ticked that, on the Open list, asks to delete the second row ("Delete", the
// Delete key) or every row ("Remove All"), in a real box. Once the box is up it logs "asking" and the
// box's text; then, for "QCoreApplication::quit" and "QCoreApplication::exit", it quits from
// elsewhere, and for "SIGTERM", "SIGHUP" and "SIGINT" it waits for the test to send that signal. It logs
// "end" and its exit status.
int RunConfirm(int argc, char** argv) {
    const QString what = QString::fromLatin1(argv[2]);
    const QString way = QString::fromLatin1(argv[3]);
    const int status = Program::Main(argc, argv, [what, way] {
        WindowP().CheckBoxA3->setChecked(true);
        auto* poll = new QTimer(&Window1());
        QObject::connect(poll, &QTimer::timeout, [poll, way] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            poll->stop();
            Log("asking " + box->text());
            if (way == "QCoreApplication::quit") QCoreApplication::quit();  // closes every window first
            if (way == "QCoreApplication::exit") QCoreApplication::exit(0); // ends every event loop
        });
        poll->start(20);
        // Once the button can be pressed: its timer enables it a moment after the list is filled.
        auto* ask = new QTimer(&Window1());
        QObject::connect(ask, &QTimer::timeout, [ask, what] {
            if (!Window1().RemoveButtonB1->isEnabled()) return;
            ask->stop();
            ListBox* list = Window1().ListboxB1;
            if (what == "Delete") {
                list->setFocus();
                list->SetListIndex(1);
                QTest::keyClick(list, Qt::Key_Backspace);
            } else {
                QTest::mouseClick(Window1().RemoveButtonB1, Qt::LeftButton);
            }
            Log("answered");
        });
        ask->start(20);
        Log(QStringLiteral("ready %1").arg(QCoreApplication::applicationPid()));
    });
    Log(QStringLiteral("end %1").arg(status));
    return status;
}

// Run as "--run", the test program is an instance of the program that at once starts a run whose only
// task is the output volume, an action of the bundle (the test's bundle makes it last). It logs
// "ready" and its process id, "ran" when the run has ended, then quits (with "stay" after "--run", it
// waits for the test's signal instead), logging each message box as "box" and its text, and "end"
// and its exit status.
int RunRun(int argc, char** argv) {
    LogBoxes();
    const bool stay = argc > 2 && qstrcmp(argv[2], "stay") == 0;
    const int status = Program::Main(argc, argv, [stay] {
        Window1().CheckBoxC01->setChecked(true);
        QTimer::singleShot(0, [stay] {
            Window1().RunButton1->click();
            Log(QStringLiteral("ran"));
            if (!stay) QCoreApplication::quit();
        });
        Log(QStringLiteral("ready %1").arg(QCoreApplication::applicationPid()));
    });
    Log(QStringLiteral("end %1").arg(status));
    return status;
}

// Run as "--launch <milliseconds>", the test program is a launch of the program that waits that long
// at most for a running copy to answer, and otherwise runs as the program does.
int RunLaunch(int argc, char** argv) {
    Program::SetHandOverWait(QByteArray(argv[2]).toInt());
    return Program::Main(argc, argv);
}

// Run as "--failed-start", the test program is an instance of the program whose start fails with a
// box that nobody answers (the test has damaged the settings database); it logs the box as "box up"
// once it is on screen, and "end" and its exit status.
int RunFailedStart(int argc, char** argv) {
    WatchBoxes();
    const int status = Program::Main(argc, argv);
    Log(QStringLiteral("end %1").arg(status));
    return status;
}

// Run as "--crowded", the test program holds a one-instance lock and answers on its socket while
// every descriptor it may open is in use, so that no connection can be accepted: a peer that connects
// then waits in the queue. It prints the processor time it used in that second of its event loop,
// then frees the descriptors, lets the peer ask, and prints whether the request was answered.
int RunCrowded(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    SingleInstance instance(SettingsFolder::Path());
    if (!instance.Claim()) return 3;
    bool activated = false;
    QObject::connect(&instance, &SingleInstance::Activated, &application, [&activated] {
        activated = true;
        QCoreApplication::quit();
    });
    const int peer = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    rlimit limit;
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = qMin<rlim_t>(limit.rlim_cur, 256);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    std::vector<int> taken;
    for (int fd; (fd = ::dup(peer)) >= 0;)
        taken.push_back(fd);
    if (errno != EMFILE) return 4;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(instance.SocketPath());
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    if (::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 5;

    const auto processorMs = [] {
        rusage used;
        ::getrusage(RUSAGE_SELF, &used);
        return (used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1000 +
               (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1000;
    };
    const long before = processorMs();
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(1000, &application, &QCoreApplication::quit);
    QCoreApplication::exec();
    std::printf("processor-ms %ld wall-ms %lld\n", processorMs() - before, clock.elapsed());

    for (int fd : taken)
        ::close(fd);
    ::send(peer, "activate\n", 9, MSG_NOSIGNAL);
    QTimer::singleShot(5000, &application, &QCoreApplication::quit);
    if (!activated) QCoreApplication::exec();
    std::printf("answered %d\n", int(activated));
    return 0;
}

} // namespace

namespace InstanceRuns {

std::optional<int> Run(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--instance") == 0) return RunInstance(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "--bring-back") == 0) return RunBringBack(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--crowded") == 0) return RunCrowded(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "--quit") == 0) return RunQuit(argc, argv);
    if (argc > 3 && qstrcmp(argv[1], "--confirm") == 0) return RunConfirm(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--run") == 0) return RunRun(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--failed-start") == 0) return RunFailedStart(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "--launch") == 0) return RunLaunch(argc, argv);
    return std::nullopt;
}

} // namespace InstanceRuns

#include "app/Program.h"

#include "app/PlatformStart.h"
#include "app/Startup.h"
#include "core/App.h"
#include "core/BuildSettings.h"
#include "core/Lifetime.h"
#include "core/SettingsFolder.h"
#include "platform/MessageBox.h"
#include "platform/ProgramSelf.h"
#include "platform/QuitSignals.h"
#include "platform/QuitState.h"
#include "platform/SingleInstance.h"
#include "resources/Pictures.h"
#include "windows/main/Window1.h"
#include "windows/preferences/AboutWindow.h"
#include "windows/preferences/WindowP.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMainWindow>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <thread>

namespace {

// With TREVINDO_QUIT_AFTER_PAINT set, the program prints the monotonic time at which the main window's
// first paint has finished and the number of list rows it holds, then quits: the finish line of the
// whole-process start-up benchmark.
class QuitAfterFirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = event->type() == QEvent::Paint ? qobject_cast<QWidget*>(watched) : nullptr;
        auto* window = widget ? qobject_cast<QMainWindow*>(widget->window()) : nullptr;
        if (!window) return false;
        QCoreApplication::instance()->removeEventFilter(this);
        // Queued, so that it runs once the whole window has been painted and flushed.
        QTimer::singleShot(0, this, [window] {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            long long rows = 0;
            for (const QTreeWidget* list : window->findChildren<QTreeWidget*>())
                rows += list->topLevelItemCount();
            std::printf("first-paint-ns %lld rows %lld\n",
                        (long long)std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(), rows);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
        return false;
    }
};

// Says why the program cannot start, on its standard error and in a message box: started from a
// desktop menu, nobody sees the former. Without a display that answers, the former is all there is.
void Complain(const QString& text, int& argc, char* argv[]) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::optional<QApplication> application;
    if (!QCoreApplication::instance()) {
        PlatformStart platform(nullptr, nullptr, nullptr);
        application.emplace(argc, argv);
    }
    MessageBox::Show(text);
}

int gHandOverWaitMs = 5000;

// A launch that waits on a copy's quit says, once, which copy and why; the wait itself says nothing.
void SayWaitingForTheQuit(const SingleInstance::Quitting& copy) {
    const QString name = QCoreApplication::applicationName();
    std::fprintf(
        stderr, "%s\n",
        qPrintable(QStringLiteral("%1: this launch waits for the copy of %1 that is quitting%2 to end, "
                                  "then starts: %3.")
                       .arg(name, copy.pid > 0 ? QStringLiteral(" (process %1)").arg(copy.pid) : QString(),
                            copy.box ? QStringLiteral("its quit waits for an answer in its box, which "
                                                      "is now in front")
                                     : QStringLiteral("it is finishing what it was doing"))));
    std::fflush(stderr);
}

// Why a launch could not reach the copy that holds the lock. "End that copy" only where the copy
// itself is the trouble (stopped, or hung); a healthy copy that something else stands in front of is
// no copy to end: the launch says what stands there.
QString Unreachable(const SingleInstance& instance) {
    const QString name = QCoreApplication::applicationName();
    const std::optional<LockHolder> holder = instance.Holder();
    const QString process =
        holder && holder->pid > 0 ? QStringLiteral(" (process %1)").arg(holder->pid) : QString();
    const auto cannotReach = [&](const QString& why, const QString& remedy) {
        return QStringLiteral("%1 is already running with the settings folder %2%3, but this launch cannot "
                              "reach it: %4.\n\n%5")
            .arg(name, instance.Folder(), process, why, remedy);
    };
    if (const std::optional<LockHolder> blocker = instance.NameHeldBy())
        return cannotReach(QStringLiteral("its socket name is held by %1").arg(blocker->Describe()),
                           QStringLiteral("Switch to the running copy, or launch %1 again once that process "
                                          "has let the name go.")
                               .arg(name));
    if (const std::optional<LockHolder> socket = instance.SocketHeldBy())
        return cannotReach(
            QStringLiteral("its socket %1 was replaced by one of user %2")
                .arg(instance.SocketPath(), LockHolders::UserName(*socket->user)),
            QStringLiteral("Switch to the running copy, or quit it and launch %1 again.").arg(name));
    if (holder && LockHolders::InAnotherNetwork(holder->pid))
        return cannotReach(
            QStringLiteral("it runs in another network namespace (a container or sandbox with "
                           "a network of its own), where its socket name cannot be reached "
                           "from here"),
            QStringLiteral("Switch to the running copy, or launch %1 where it runs.").arg(name));
    return QStringLiteral("%1 is already running with the settings folder %2 but does not answer.\n\n"
                          "End %3, or wait until it answers, and launch %1 again.")
        .arg(name, instance.Folder(),
             holder && holder->pid > 0 ? QStringLiteral("that copy (process %1)").arg(holder->pid)
                                       : QStringLiteral("that copy"));
}

// SIGTERM, SIGHUP and SIGINT quit as the user's Quit does: the main window's close handler writes the
// preferences and quits, whether the main window shows or the Preferences window stands in its place.
// A quit under way (File > Quit done, or the main window closing with the box about its preferences
// open) is left to go on. Nobody may be there to answer a box (the session is ending, or the program
// runs without a display): every box open ends with its safe answer, and none that the quit comes to
// waits; what could not be kept is said on the standard error, and the exit status says it too.
void QuitAsTheUserDoes() {
    MessageBox::AnswerNoMore();
    if (!App().Quitting()) Window1().close();
}

// A signal that comes while start-up is under way ends the box that start-up shows (a settings
// database that does not open, say), and start-up goes on as it would after it: a failed start ends
// the program with its own status, and after a start that succeeds the quit is the user's.
class SignalsAtStartup {
public:
    void Received() {
        if (done_) {
            QuitAsTheUserDoes();
            return;
        }
        asked_ = true;
        MessageBox::AnswerNoMore();
    }
    // Start-up has succeeded: from now on a signal quits at once. True when one came meanwhile, and
    // the program has quit as the user's Quit does.
    bool Done() {
        done_ = true;
        if (asked_) QuitAsTheUserDoes();
        return asked_;
    }

private:
    bool done_ = false;
    bool asked_ = false;
};

} // namespace

namespace Program {

void SetHandOverWait(int milliseconds) {
    gHandOverWaitMs = milliseconds;
}

void BringToFront() {
    // Once the quit has begun, only what holds it comes forward: a box that waits for the user's answer.
    if (QuitState::Begun()) {
        if (QWidget* box = QApplication::activeModalWidget()) ProgramSelf::BringBack(box, true);
        return;
    }
    // The window that stands in front comes last and is the one activated: the main window or the
    // Preferences window in its place, the About window over it, an editor over everything (it is
    // modal).
    QList<QWidget*> windows = {&Window1(), &WindowP(), AboutWindowIfOpen(),
                               QApplication::activeModalWidget()};
    windows.removeAll(nullptr);
    QWidget* front = nullptr;
    for (QWidget* window : windows)
        if (window->isVisible()) front = window;
    for (QWidget* window : windows)
        if (window != front) ProgramSelf::BringBack(window, false);
    ProgramSelf::BringBack(front, true);
}

int Main(int argc, char* argv[], const std::function<void()>& started) {
    // A write to a standard error whose reader has ended (`trevindo 2>&1 | tee log`, and Ctrl+C ends
    // tee too) fails and is dropped, rather than ending the program in the middle of its quit. The
    // programs it starts get the signal's default back (Spawn).
    ::signal(SIGPIPE, SIG_IGN);
    QCoreApplication::setApplicationName(QStringLiteral("Trevindo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TREVINDO_VERSION));
    // A later launch hands over before it loads anything of the interface, and the first one starts
    // the database's opening (its key derivation and first reads) before everything else, which then
    // overlaps everything up to the database's first use.
    // One copy per settings folder: the lock is on it.
    SingleInstance instance(SettingsFolder::Path());
    instance.SetQuitHeldByBox(&MessageBox::Waiting);
    switch (instance.ClaimOrHandOver(gHandOverWaitMs, &SayWaitingForTheQuit)) {
    case SingleInstance::Outcome::Claimed:
        // What it met on the way (a lock held by another user, none to be had), for whoever reads.
        for (const QString& note : instance.Notes())
            std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                         qPrintable(note));
        break;
    case SingleInstance::Outcome::HandedOver:
        return 0;
    case SingleInstance::Outcome::Unreachable:
        Complain(Unreachable(instance), argc, argv);
        return 1;
    case SingleInstance::Outcome::Failed:
        Complain(
            QStringLiteral("%1 cannot start: %2.").arg(QCoreApplication::applicationName(), instance.Error()),
            argc, argv);
        return 1;
    }
    // Nothing in the settings folder is read before what another user may have left there is set aside;
    // where that cannot be, the program does not start.
    QString unusable;
    const std::shared_ptr<HeldFolder> settings = SettingsFolder::Prepare(&unusable);
    if (!settings) {
        instance.Withdraw();
        Complain(QStringLiteral("%1 cannot start: %2.").arg(QCoreApplication::applicationName(), unusable),
                 argc, argv);
        return 1;
    }
    // This instance's from its first moment: a signal is caught and quits it in order, its lock and
    // socket removed.
    QuitSignals quitSignals;
    SignalsAtStartup signalsAtStartup;
    Startup::OpenDatabaseEarly();

    PlatformStart platform(&instance, &quitSignals, argv[0]);
    QApplication application(argc, argv);
    platform.Done();
    instance.Answer();
    QObject::connect(&instance, &SingleInstance::Activated, &application, &BringToFront);
    QObject::connect(&quitSignals, &QuitSignals::Received, &application,
                     [&signalsAtStartup] { signalsAtStartup.Received(); });
    quitSignals.Watch();
    // The font database loads at the first text measured, and that takes a while: it loads meanwhile
    // on another thread (the database is shared and locked), as does the start view's picture.
    std::jthread fonts([] { QFontMetrics(QApplication::font()).horizontalAdvance(u'x'); });
    StartLoadingBackground0();
    QuitAfterFirstPaint quitAfterFirstPaint;
    if (qEnvironmentVariableIsSet("TREVINDO_QUIT_AFTER_PAINT"))
        application.installEventFilter(&quitAfterFirstPaint);

    int status;
    if (const auto failed = Startup::Run()) {
        status = *failed;
    } else {
        if (!signalsAtStartup.Done() && started) started();
        if (!App().Quitting()) QApplication::exec();
        // Decided here whichever way the quit began: the program's own Quit, its main window closed,
        // a signal, or Qt's own quit (which returns 0 whatever the preferences' write did).
        status = App().ExitStatus();
    }
    // A later launch meanwhile waits for the lock and then starts anew, rather than reaching windows
    // that are being taken down.
    instance.StopAnswering();
    Lifetime::Teardown();
    return status;
}

} // namespace Program

#include "app/PlatformStart.h"

#include "platform/DisplayProbe.h"
#include "platform/QuitSignals.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A message of Qt's, held back until the application object is made.
struct Held {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
    QMessageLogContext Context() const {
        return QMessageLogContext(file.constData(), line, function.constData(), category.constData());
    }
    QString Formatted() const { return qFormatLogMessage(type, Context(), text); }
};

// What the guard shares with Qt's message handler and with its watchdog thread; Qt's messages may come
// from any thread.
struct Guard {
    std::mutex mutex;
    bool making = false; // the application object is being made: this guard may still end the program
    bool active = false; // a guard lives and has not been done with
    std::vector<Held> held;
    QtMessageHandler previous = nullptr;
    SingleInstance* claim = nullptr;
    const char* program = nullptr;
    QList<DisplayProbe::Display> displays; // those that the platform may connect to
    int quitSignals = -1;                  // readable once a quit signal came
    int made[2] = {-1, -1};                // readable once the application object is made
    std::thread watchdog;
};
Guard gGuard;

QString Name() {
    return QCoreApplication::applicationName();
}

QString Names(const QList<DisplayProbe::Display>& displays) {
    QStringList names;
    for (const DisplayProbe::Display& display : displays)
        names << display.Name();
    return names.join(QStringLiteral(" or "));
}

// Ends the program here, from whichever thread: the claim withdrawn, the line said, and then by the
// signal's default action, or with status 1. Called with the guard's mutex held, so that one way alone
// ends it.
[[noreturn]] void End(const QString& line, int signal = 0) {
    if (gGuard.claim) gGuard.claim->Withdraw();
    if (!line.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
    if (signal > 0) {
        struct sigaction byDefault = {};
        byDefault.sa_handler = SIG_DFL;
        ::sigaction(signal, &byDefault, nullptr);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(signal);
    }
    ::_exit(1);
}

// There is no display to show the window on, and how to run the program on a virtual one.
QString NoDisplay(const QList<DisplayProbe::Display>& displays) {
    return QStringLiteral("%1: there is no display to show the window on (%2). To run it on a virtual "
                          "display, start it through xvfb-run (package xvfb): xvfb-run -a %3")
        .arg(Name(),
             displays.isEmpty() ? QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set")
                                : QStringLiteral("none answers at ") + Names(displays),
             QFile::decodeName(gGuard.program));
}

// What Qt's fatal message ends with, said: that there is no display where none is set or none of those
// set answers; Qt's own words otherwise (a broken platform plugin, a display that refuses the program,
// a platform that the user forced), with what it said before.
QString Failure(const Held& fatal) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        const QList<DisplayProbe::Answer> answers =
            DisplayProbe::Probe(gGuard.displays, QDeadlineTimer(PlatformStart::kLimitMs), {});
        if (!answers.contains(DisplayProbe::Answer::Answers)) return NoDisplay(gGuard.displays);
    }
    QStringList words;
    for (const Held& message : gGuard.held)
        words << message.Formatted();
    return (words << fatal.Formatted()).join(u'\n');
}

void HoldOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    std::lock_guard lock(gGuard.mutex);
    const Held message{type, context.file, context.function, context.category, context.line, text};
    if (type != QtFatalMsg) {
        gGuard.held.push_back(message);
        return;
    }
    gGuard.making = false;
    End(gGuard.program ? Failure(message) : QString());
}

QString SignalName(int signal) {
    switch (signal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    case SIGINT:
        return QStringLiteral("SIGINT");
    default:
        return QStringLiteral("signal %1").arg(signal);
    }
}

// A quit signal came while the application object is being made: the program ends at once, unless
// it has been made meanwhile (the event loop then reads the signal).
void EndBySignal() {
    std::lock_guard lock(gGuard.mutex);
    if (!gGuard.making) return;
    unsigned char number = 0;
    while (::read(gGuard.quitSignals, &number, 1) < 0 && errno == EINTR) {
    }
    End(QStringLiteral("%1: %2 came before the window could be shown: it ends without starting.")
            .arg(Name(), SignalName(number)),
        number);
}

// Displays that took the connection and have not replied by the limit hold the construction for ever.
void EndBySilence(const QList<DisplayProbe::Display>& silent) {
    std::lock_guard lock(gGuard.mutex);
    if (!gGuard.making) return;
    End(QStringLiteral("%1: the display at %2 does not answer: its server took the connection but has not "
                       "replied within %3 seconds (it may be stopped or hung), so the window cannot be "
                       "shown there.")
            .arg(Name(), Names(silent))
            .arg(PlatformStart::kLimitMs / 1000));
}

enum class Woken { Signal, Made, Time };

// Waits for a quit signal or the object made, until the deadline.
Woken Wait(const QDeadlineTimer& until) {
    for (;;) {
        pollfd watched[] = {{gGuard.quitSignals, POLLIN, 0}, {gGuard.made[0], POLLIN, 0}};
        const int timeout = until.isForever() ? -1 : int(qMax(qint64(0), until.remainingTime()));
        const int ready = ::poll(watched, 2, timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || watched[1].revents) return Woken::Made; // nothing more to watch for
        if (watched[0].revents) return Woken::Signal;
        return Woken::Time;
    }
}

// The watchdog thread: a quit signal ends the program at once; a construction that lasts has its
// displays asked, and asked again a while after each answer for as long as it lasts, so that a display
// that stops answering meanwhile ends it as well as one that never answered; one that does not answer
// an ask by its limit ends it. A display that keeps answering is slow, not gone: it may take as long as
// it takes.
void Watch(QDeadlineTimer askAt) {
    Woken woken = Wait(askAt);
    // Looked up at the first ask alone: a start that does not take long never looks, and a resolver that
    // takes its time holds the first ask only.
    std::optional<DisplayProbe::Addresses> addresses;
    while (woken == Woken::Time) {
        if (!addresses) addresses.emplace(gGuard.displays);
        const QList<DisplayProbe::Answer> answers =
            addresses->Ask(QDeadlineTimer(PlatformStart::kLimitMs), {gGuard.quitSignals, gGuard.made[0]});
        if (answers.contains(DisplayProbe::Answer::Stopped)) {
            woken = Wait(QDeadlineTimer(0)); // which of the two it was
            continue;
        }
        QList<DisplayProbe::Display> silent;
        for (qsizetype i = 0; i < answers.size(); ++i)
            if (answers[i] == DisplayProbe::Answer::Silent) silent << gGuard.displays[i];
        if (!silent.isEmpty()) EndBySilence(silent);
        // Every display answers (or nobody is there any longer, which Qt's own connection sees): the
        // construction takes long for another reason.
        woken = Wait(QDeadlineTimer(PlatformStart::kAskAgainMs));
    }
    if (woken == Woken::Signal) EndBySignal();
}

} // namespace

PlatformStart::PlatformStart(SingleInstance* claim, const QuitSignals* quitSignals, const char* program) {
    std::lock_guard lock(gGuard.mutex);
    gGuard.claim = claim;
    gGuard.program = program;
    gGuard.displays = DisplayProbe::Named();
    // Without a display to wait on (a platform that needs none) the construction cannot hang, and a
    // signal meanwhile is the event loop's, as at any later moment.
    gGuard.quitSignals = quitSignals && !gGuard.displays.isEmpty() ? quitSignals->Descriptor() : -1;
    gGuard.held.clear();
    gGuard.active = gGuard.making = true;
    gGuard.previous = qInstallMessageHandler(HoldOrFail);
    if (!gGuard.displays.isEmpty() && ::pipe2(gGuard.made, O_CLOEXEC) == 0)
        gGuard.watchdog = std::thread(Watch, QDeadlineTimer(kAskAfterMs));
}

PlatformStart::~PlatformStart() {
    Done();
}

void PlatformStart::Done() {
    std::vector<Held> held;
    {
        std::lock_guard lock(gGuard.mutex);
        if (!gGuard.active) return;
        gGuard.active = gGuard.making = false;
        qInstallMessageHandler(gGuard.previous);
        held.swap(gGuard.held);
    }
    if (gGuard.watchdog.joinable()) {
        const char made = 0;
        while (::write(gGuard.made[1], &made, 1) < 0 && errno == EINTR) {
        }
        gGuard.watchdog.join();
    }
    for (int& fd : gGuard.made) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    for (const Held& message : held)
        qt_message_output(message.type, message.Context(), message.text);
}

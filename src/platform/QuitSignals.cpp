#include "platform/QuitSignals.h"

#include "platform/QuitState.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe's end that the handler writes to; -1 while no QuitSignals lives.
volatile sig_atomic_t gNoted = -1;

// Runs on whichever thread the signal reaches: only what is safe there, one write to the pipe.
void Note(int signal) {
    const int saved = errno;
    // At once, not when the event loop comes to it: a run checks it before each of its tasks.
    QuitState::Begin();
    const unsigned char number = static_cast<unsigned char>(signal);
    if (gNoted >= 0) {
        const ssize_t written = ::write(gNoted, &number, 1);
        static_cast<void>(written); // a full pipe holds a signal already
    }
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals() {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_[0] = pipe_[1] = -1;
        qWarning("SIGTERM, SIGHUP and SIGINT keep their default action: no pipe for them");
        return;
    }
    gNoted = pipe_[1];
    struct sigaction action = {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    if (pipe_[0] < 0) return;
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    for (int signal : kSignals)
        ::sigaction(signal, &byDefault, nullptr);
    gNoted = -1;
    notifier_.reset();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void QuitSignals::Watch() {
    if (pipe_[0] < 0 || notifier_) return;
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &QuitSignals::Read);
}

void QuitSignals::Read() {
    unsigned char numbers[16];
    int first = 0;
    for (ssize_t n; (n = ::read(pipe_[0], numbers, sizeof numbers)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break; // emptied
        if (!first) first = numbers[0];
    }
    // Several signals at once ask for the one quit.
    if (first) emit Received(first);
}

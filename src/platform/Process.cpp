#include "platform/Process.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

milliseconds gActionLimit{30000};
milliseconds gTextLimit{5000};

// The program and its arguments as the C library takes them; the texts live as long as the object.
class Argv {
public:
    Argv(const QString& program, const QStringList& arguments) {
        texts_.reserve(size_t(arguments.size()) + 1);
        texts_.push_back(QFile::encodeName(program));
        for (const QString& argument : arguments)
            texts_.push_back(QFile::encodeName(argument));
        for (QByteArray& text : texts_)
            pointers_.push_back(text.data());
        pointers_.push_back(nullptr);
    }
    const char* Program() const { return pointers_.front(); }
    char* const* Pointers() const { return pointers_.data(); }

private:
    std::vector<QByteArray> texts_;
    std::vector<char*> pointers_;
};

enum class Kind {
    Waited,  // in a process group of its own, so that it can be ended with what it started
    Unwaited // in a session of its own, as a program started from the desktop
};

// Where the program may be, in the order tried: the path itself when it has a slash, otherwise each
// folder of PATH (an empty entry being the current folder), as a shell looks.
std::vector<QByteArray> Candidates(const QByteArray& program, bool* searched) {
    *searched = !program.contains('/');
    if (!*searched) return {program};
    if (program.isEmpty()) return {};
    const QByteArray path = qEnvironmentVariableIsSet("PATH") ? qgetenv("PATH") : QByteArray("/bin:/usr/bin");
    std::vector<QByteArray> candidates;
    for (const QByteArray& folder : path.split(':'))
        candidates.push_back(folder.isEmpty() ? program : folder + '/' + program);
    return candidates;
}

// What the child does between its creation and its program's start. It shares this process's memory
// while the thread that made it waits, so it only makes system calls and writes nothing but `error`.
struct ChildPlan {
    const char* const* candidates;
    size_t candidateCount;
    bool searched;
    char* const* argv;
    char* const* environment;
    Kind kind;
    int output;
    int error;
};

// Reads the 64 signal bits that follow `field` in the kernel's status text.
bool SignalBits(const char* text, const char* field, uint64_t* bits) {
    const size_t length = strlen(field);
    for (const char* line = text; line; line = strchr(line, '\n')) {
        if (*line == '\n') ++line;
        if (strncmp(line, field, length) != 0) continue;
        uint64_t value = 0;
        int digits = 0;
        for (const char* c = line + length; digits < 16; ++c, ++digits) {
            const int digit = *c >= '0' && *c <= '9' ? *c - '0' : *c >= 'a' && *c <= 'f' ? *c - 'a' + 10 : -1;
            if (digit < 0) break;
            value = value << 4 | uint64_t(digit);
        }
        *bits |= value;
        return digits == 16;
    }
    return false;
}

// The signals that the child sets back to their default action: those with a handler of ours (which
// must never run in the child, on memory it shares with us) and those we ignore (which the program
// started must not inherit). Read from the kernel's account of the child itself, three system calls
// where asking about every signal takes sixty-four; every signal where that account cannot be read.
uint64_t SignalsToReset() {
    char text[4096];
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ~uint64_t(0);
    const ssize_t size = read(fd, text, sizeof text - 1);
    close(fd);
    if (size <= 0) return ~uint64_t(0);
    text[size] = '\0';
    uint64_t bits = 0;
    if (!SignalBits(text, "SigIgn:\t", &bits) || !SignalBits(text, "SigCgt:\t", &bits)) return ~uint64_t(0);
    return bits;
}

[[noreturn]] void ChildFailed(ChildPlan& plan, int error) {
    plan.error = error;
    _exit(127);
}

int ChildMain(void* data) {
    ChildPlan& plan = *static_cast<ChildPlan*>(data);
    const uint64_t reset = SignalsToReset();
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG && signal <= 64; ++signal)
        if ((reset >> (signal - 1) & 1) && signal != SIGKILL && signal != SIGSTOP)
            sigaction(signal, &byDefault, nullptr); // refused for the two the C library keeps to itself
    if ((plan.kind == Kind::Waited ? setpgid(0, 0) : setsid()) < 0) ChildFailed(plan, errno);
    if (plan.output == STDOUT_FILENO) {
        if (fcntl(STDOUT_FILENO, F_SETFD, 0) < 0) ChildFailed(plan, errno);
    } else if (plan.output >= 0 && dup2(plan.output, STDOUT_FILENO) < 0) {
        ChildFailed(plan, errno);
    }
    close(STDIN_FILENO); // the lowest free descriptor: /dev/null opens as the input
    const int input = open("/dev/null", O_RDONLY);
    if (input < 0 || (input != STDIN_FILENO && dup2(input, STDIN_FILENO) < 0)) ChildFailed(plan, errno);
#ifdef __GLIBC__
#if __GLIBC_PREREQ(2, 34)
    // Descriptors opened without close-on-exec by a library (a database, a socket) stay ours.
    closefrom(STDERR_FILENO + 1);
#endif
#endif
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // As a shell searches PATH: a folder where the program is missing or may not be run is passed
    // over; a program that was found but cannot run (not a program at all) ends the search.
    int error = ENOENT;
    bool denied = false;
    for (size_t i = 0; i < plan.candidateCount; ++i) {
        execve(plan.candidates[i], plan.argv, plan.environment);
        error = errno;
        if (!plan.searched) break;
        if (error == EACCES) {
            denied = true;
        } else if (error != ENOENT && error != ENOTDIR && error != ESTALE && error != ENODEV &&
                   error != ETIMEDOUT) {
            denied = false;
            break;
        }
    }
    ChildFailed(plan, denied ? EACCES : error);
}

// Room for the child's few calls, with a wide margin (a first call through the dynamic linker saves
// every register on the stack); it lives in the spawning thread's frame, which waits meanwhile.
constexpr size_t kChildStack = 64 * 1024;

// Spawns the program (searched on PATH when its name has no slash). Its standard input reads nothing,
// its standard output is `output` (ours when -1), its standard error ours; no other descriptor of
// ours reaches it, every signal has its default action and none is blocked. Returns the error number
// of a start that failed, 0 otherwise.
// The child shares this process's memory until it starts its program, as with vfork, so that a start
// costs the same however large this process grows, and it does only what the program needs: the C
// library's posix_spawn sets every one of the 64 signals apart, a system call each, which made up
// most of what a start cost beyond the program's own.
int Spawn(const QString& program, const QStringList& arguments, Kind kind, int output, pid_t* pid,
          const QList<QByteArray>& added = {}) {
    const Argv argv(program, arguments);
    // This process's environment, and what the caller adds for this child alone.
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.push_back(*entry);
    std::vector<QByteArray> addedTexts(added.begin(), added.end());
    for (QByteArray& text : addedTexts)
        environment.push_back(text.data());
    environment.push_back(nullptr);
    bool searched = false;
    const std::vector<QByteArray> candidates = Candidates(QByteArray(argv.Program()), &searched);
    std::vector<const char*> paths;
    for (const QByteArray& candidate : candidates)
        paths.push_back(candidate.constData());
    ChildPlan plan{paths.data(),       paths.size(), searched, argv.Pointers(),
                   environment.data(), kind,         output,   0};

    alignas(16) char stack[kChildStack];
    // No handler of ours may run in the child before it has set them all back.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t child = clone(ChildMain, stack + sizeof stack, CLONE_VM | CLONE_VFORK | SIGCHLD, &plan);
    const int error = child < 0 ? errno : plan.error;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (child > 0 && error) // it has ended, having started nothing
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    if (error) return error;
    *pid = child;
    return 0;
}

// A descriptor that becomes readable when the child has ended, or -1 where the system has none.
int EndedDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, pid, 0));
#else
    Q_UNUSED(pid);
    return -1;
#endif
}

// What the program keeps of a child's output: far more than any text result, and a bound on what a
// program that writes without end can make this one hold until its time limit.
constexpr qsizetype kOutputKept = 4 << 20;

// Appends what can be read now; false once the other end is closed and everything was read.
bool ReadAvailable(int fd, QByteArray& into) {
    char buffer[16384];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            into.append(buffer, std::min(qsizetype(n), std::max<qsizetype>(0, kOutputKept - into.size())));
        else if (n == 0)
            return false;
        else if (errno != EINTR)
            return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

bool Reap(pid_t pid, int options) {
    for (;;) {
        const pid_t done = waitpid(pid, nullptr, options);
        if (done == pid) return true;
        if (done == 0) return false;
        if (errno != EINTR) return true; // not our child (any more): nothing to wait for
    }
}

// The children started without waiting, until they have been waited for.
std::mutex gUnwaitedMutex;
std::vector<pid_t> gUnwaited;

void ReapEnded();

// Looks again while an event loop runs, so that a child that ends after the last start does not stay
// a zombie until the next one.
void PlanReaping() {
    static QPointer<QTimer> timer;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return;
    if (!timer) {
        timer = new QTimer(app);
        timer->setInterval(milliseconds(250));
        QObject::connect(timer, &QTimer::timeout, app, ReapEnded);
    }
    bool none;
    {
        const std::lock_guard lock(gUnwaitedMutex);
        none = gUnwaited.empty();
    }
    if (none)
        timer->stop();
    else if (!timer->isActive())
        timer->start();
}

void ReapEnded() {
    {
        const std::lock_guard lock(gUnwaitedMutex);
        std::erase_if(gUnwaited, [](pid_t pid) { return Reap(pid, WNOHANG); });
    }
    PlanReaping();
}

// A child that nobody waits for (started so, or sent SIGKILL): the reaping timer collects it once it
// has ended.
void LeaveToReaping(pid_t pid) {
    {
        const std::lock_guard lock(gUnwaitedMutex);
        gUnwaited.push_back(pid);
    }
    PlanReaping();
}

} // namespace

namespace Process {

QByteArray Run(const QString& program, const QStringList& arguments, milliseconds limit, bool* timedOut) {
    if (timedOut) *timedOut = false;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw ProgramError(QStringLiteral("\"%1\" could not be started: %2")
                               .arg(program, QString::fromLocal8Bit(strerror(errno)))
                               .toStdString());
    pid_t pid = 0;
    const int error = Spawn(program, arguments, Kind::Waited, pipeEnds[1], &pid);
    if (error) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        throw ProgramError(QStringLiteral("\"%1\" could not be started: %2")
                               .arg(program, QString::fromLocal8Bit(strerror(error)))
                               .toStdString());
    }

    int output = pipeEnds[0];
    fcntl(output, F_SETFL, O_NONBLOCK);
    const int ended = EndedDescriptor(pid);
    // Where a descriptor tells of the end, our own writing end of the pipe stays open until then: the
    // pipe never reports the child closing its end, a wake-up of its own just before the end.
    int ownWriter = pipeEnds[1];
    if (ended < 0) {
        close(ownWriter);
        ownWriter = -1;
    }
    const Clock::time_point deadline = Clock::now() + limit;
    QByteArray text;
    bool reaped = false;
    for (;;) {
        const auto remaining = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
        pollfd watched[2];
        nfds_t count = 0;
        const nfds_t outputAt = count;
        if (output >= 0) watched[count++] = {output, POLLIN, 0};
        const nfds_t endedAt = count;
        if (ended >= 0) watched[count++] = {ended, POLLIN, 0};
        // Without a descriptor that tells of the end, look again soon.
        const int wait = remaining <= 0 ? 0
                         : ended >= 0   ? int(std::min<long long>(remaining, INT_MAX))
                         : output >= 0  ? int(std::min<long long>(remaining, 10))
                                        : 1;
        if (poll(watched, count, wait) < 0) count = 0;
        // Only what poll found ready is read or waited for: a start costs a few system calls.
        if (output >= 0 && count > outputAt && watched[outputAt].revents) {
            // Without POLLIN the pipe is empty and its other end closed.
            if (!(watched[outputAt].revents & POLLIN) || !ReadAvailable(output, text)) {
                close(output);
                output = -1;
            }
        }
        // Done once the child has ended, even if a program it left behind holds its output open.
        if ((ended < 0 || (count > endedAt && watched[endedAt].revents)) && Reap(pid, WNOHANG)) {
            reaped = true;
            break;
        }
        if (remaining <= 0) break;
    }
    if (reaped) {
        if (output >= 0) ReadAvailable(output, text); // what it wrote before it ended
    } else {
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        Reap(pid, 0);
        text.clear();
        if (timedOut) *timedOut = true;
        qWarning("\"%s\" did not end within %lld ms and was ended", qPrintable(program),
                 static_cast<long long>(limit.count()));
    }
    for (int fd : {output, ownWriter, ended})
        if (fd >= 0) close(fd);
    return text;
}

int Start(const QString& program, const QStringList& arguments, const QList<QByteArray>& environment) {
    ReapEnded();
    pid_t pid = 0;
    const int error = Spawn(program, arguments, Kind::Unwaited, -1, &pid, environment);
    if (error) return error;
    LeaveToReaping(pid);
    return 0;
}

int Unwaited() {
    const std::lock_guard lock(gUnwaitedMutex);
    return int(gUnwaited.size());
}

milliseconds ActionTimeLimit() {
    return gActionLimit;
}
milliseconds TextTimeLimit() {
    return gTextLimit;
}
void SetTimeLimits(milliseconds action, milliseconds text) {
    gActionLimit = action;
    gTextLimit = text;
}

QByteArray TakeFromEnvironment(const char* name) {
    const QByteArray value = qgetenv(name);
    qunsetenv(name);
    return value;
}

Child::Child(QObject* parent) : QObject(parent) {
    limit_ = new QTimer(this);
    limit_->setSingleShot(true);
    connect(limit_, &QTimer::timeout, this, &Child::TimeUp);
    endPoll_ = new QTimer(this);
    endPoll_->setInterval(milliseconds(10));
    connect(endPoll_, &QTimer::timeout, this, &Child::CheckEnded);
}

Child::~Child() {
    Kill();
}

int Child::Start(const QString& program, const QStringList& arguments, milliseconds limit) {
    if (Running()) return EBUSY;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return errno;
    pid_t pid = 0;
    const int error = Spawn(program, arguments, Kind::Waited, pipeEnds[1], &pid);
    close(pipeEnds[1]);
    if (error) {
        close(pipeEnds[0]);
        return error;
    }
    pid_ = pid;
    output_.clear();
    outputFd_ = pipeEnds[0];
    fcntl(outputFd_, F_SETFL, O_NONBLOCK);
    outputNotifier_ = new QSocketNotifier(outputFd_, QSocketNotifier::Read, this);
    connect(outputNotifier_, &QSocketNotifier::activated, this, &Child::ReadOutput);
    endedFd_ = EndedDescriptor(pid);
    if (endedFd_ >= 0) {
        endedNotifier_ = new QSocketNotifier(endedFd_, QSocketNotifier::Read, this);
        connect(endedNotifier_, &QSocketNotifier::activated, this, &Child::CheckEnded);
    } else {
        endPoll_->start();
    }
    limit_->start(limit);
    return 0;
}

void Child::Kill() {
    if (!Running()) return;
    const pid_t pid = pid_t(pid_);
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    Release();
    LeaveToReaping(pid);
}

void Child::ReadOutput() {
    if (outputFd_ >= 0 && !ReadAvailable(outputFd_, output_)) {
        // The other end is closed: nothing more to watch.
        outputNotifier_->setEnabled(false);
        outputNotifier_->deleteLater();
        outputNotifier_ = nullptr;
        close(outputFd_);
        outputFd_ = -1;
    }
}

void Child::CheckEnded() {
    if (!Running()) return;
    int status = 0;
    pid_t done;
    do
        done = waitpid(pid_t(pid_), &status, WNOHANG);
    while (done < 0 && errno == EINTR);
    if (done == 0) return; // still running
    // What it wrote before it ended; a program it left behind holding the pipe is not waited for.
    ReadOutput();
    const QByteArray output = output_;
    const int exitStatus = done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    Release();
    emit Ended(output, exitStatus); // last: a receiver may start the next program
}

void Child::TimeUp() {
    if (!Running()) return;
    ReadOutput();
    const QByteArray output = output_;
    Kill();
    emit Ended(output, -1);
}

void Child::Release() {
    for (QSocketNotifier** notifier : {&outputNotifier_, &endedNotifier_}) {
        if (!*notifier) continue;
        (*notifier)->setEnabled(false);
        (*notifier)->deleteLater(); // it may be the one whose signal runs now
        *notifier = nullptr;
    }
    for (int* fd : {&outputFd_, &endedFd_}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    endPoll_->stop();
    limit_->stop();
    output_.clear();
    pid_ = 0;
}

} // namespace Process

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
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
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

// Spawns the program (searched on PATH when its name has no slash). Its standard input reads nothing,
// its standard output is `output` (ours when -1), its standard error ours; no other descriptor of
// ours reaches it, every signal has its default action and none is blocked. Returns the error number
// of a start that failed, 0 otherwise.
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
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
#ifdef __GLIBC__
#if __GLIBC_PREREQ(2, 34)
    // Descriptors opened without close-on-exec by a library (a database, a socket) stay ours.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
#endif
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attributes, &mask);
    sigfillset(&mask); // a signal this process ignores (a broken pipe) is not ignored by the child
    posix_spawnattr_setsigdefault(&attributes, &mask);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    flags |= kind == Kind::Waited ? POSIX_SPAWN_SETPGROUP : POSIX_SPAWN_SETSID;
#else
    flags |= POSIX_SPAWN_SETPGROUP;
#endif
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, flags);
    const int error =
        posix_spawnp(pid, argv.Program(), &actions, &attributes, argv.Pointers(), environment.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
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
    close(pipeEnds[1]);
    if (error) {
        close(pipeEnds[0]);
        throw ProgramError(QStringLiteral("\"%1\" could not be started: %2")
                               .arg(program, QString::fromLocal8Bit(strerror(error)))
                               .toStdString());
    }

    int output = pipeEnds[0];
    fcntl(output, F_SETFL, O_NONBLOCK);
    const int ended = EndedDescriptor(pid);
    const Clock::time_point deadline = Clock::now() + limit;
    QByteArray text;
    bool reaped = false;
    for (;;) {
        if (output >= 0 && !ReadAvailable(output, text)) {
            close(output);
            output = -1;
        }
        // Done once the child has ended, even if a program it left behind holds its output open.
        if (Reap(pid, WNOHANG)) {
            reaped = true;
            break;
        }
        const auto remaining = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
        if (remaining <= 0) break;
        pollfd watched[2];
        nfds_t count = 0;
        if (output >= 0) watched[count++] = {output, POLLIN, 0};
        if (ended >= 0) watched[count++] = {ended, POLLIN, 0};
        // Without a descriptor that tells of the end, look again soon.
        const int wait = ended >= 0 ? int(std::min<long long>(remaining, INT_MAX))
                                    : int(std::min<long long>(remaining, output >= 0 ? 10 : 1));
        poll(watched, count, wait);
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
    if (output >= 0) close(output);
    if (ended >= 0) close(ended);
    return text;
}

int Start(const QString& program, const QStringList& arguments, const QList<QByteArray>& environment) {
    ReapEnded();
    pid_t pid = 0;
    const int error = Spawn(program, arguments, Kind::Unwaited, -1, &pid, environment);
    if (error) return error;
    {
        const std::lock_guard lock(gUnwaitedMutex);
        gUnwaited.push_back(pid);
    }
    PlanReaping();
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

} // namespace Process

namespace {

// Waits for a child that was sent SIGKILL: the reaping timer collects it once it has gone.
void LeaveToReaping(pid_t pid) {
    {
        const std::lock_guard lock(gUnwaitedMutex);
        gUnwaited.push_back(pid);
    }
    PlanReaping();
}

} // namespace

namespace Process {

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

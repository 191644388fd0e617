#include "platform/Process.h"

#include "platform/Spawn.h"

#include <QCoreApplication>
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
#include <optional>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Spawning::Kind;
using Spawning::Spawn;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

milliseconds gActionLimit{30000};
milliseconds gTextLimit{5000};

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

// How long a program past its time limit is given, from SIGTERM, to clean up after itself (remove a
// half-written file) before SIGKILL ends whatever is left of its process group.
constexpr milliseconds kGrace{2000};

// A program past its time limit, ended with its process group as a service manager ends a service.
struct Late {
    pid_t pid;
    Clock::time_point killAt;
    bool reaped;
};

Late EndLate(pid_t pid) {
    kill(-pid, SIGTERM);
    kill(pid, SIGTERM); // should it have left its group
    return {pid, Clock::now() + kGrace, false};
}

// Looks without waiting: true once the program has been waited for and nothing is left of its group,
// or once its grace is over and what is left has been sent SIGKILL (the program may then still have to
// be waited for).
bool Advance(Late& late) {
    if (!late.reaped) late.reaped = Reap(late.pid, WNOHANG);
    // The group's number stays taken while a process of the group lives: it names no other group.
    if (late.reaped && kill(-late.pid, 0) < 0 && errno == ESRCH) return true;
    if (Clock::now() < late.killAt) return false;
    kill(-late.pid, SIGKILL);
    if (!late.reaped) kill(late.pid, SIGKILL);
    return true;
}

// The children started without waiting, until they have been waited for, and the late ones of the
// event loop, until they and their groups are gone.
std::mutex gUnwaitedMutex;
std::vector<pid_t> gUnwaited;
std::vector<Late> gLate;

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
        none = gUnwaited.empty() && gLate.empty();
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
        std::erase_if(gLate, [](Late& late) {
            if (!Advance(late)) return false;
            if (!late.reaped) gUnwaited.push_back(late.pid); // sent SIGKILL: it ends at once
            return true;
        });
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

// A child of the event loop past its time limit: sent SIGTERM now, then looked after by the reaping
// timer, which sends SIGKILL to what is left of its group once the grace is over.
void LeaveLate(pid_t pid) {
    {
        const std::lock_guard lock(gUnwaitedMutex);
        gLate.push_back(EndLate(pid));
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
    std::optional<Late> late; // past its limit: being ended
    for (;;) {
        const auto remaining =
            std::chrono::ceil<milliseconds>((late ? late->killAt : deadline) - Clock::now()).count();
        // Once the program has ended, only its group is left to look at.
        const bool watchEnd = ended >= 0 && !(late && late->reaped);
        pollfd watched[2];
        nfds_t count = 0;
        const nfds_t outputAt = count;
        if (output >= 0) watched[count++] = {output, POLLIN, 0};
        const nfds_t endedAt = count;
        if (watchEnd) watched[count++] = {ended, POLLIN, 0};
        // Without a descriptor that tells of the end, look again soon.
        const int wait = remaining <= 0        ? 0
                         : watchEnd            ? int(std::min<long long>(remaining, INT_MAX))
                         : output >= 0 || late ? int(std::min<long long>(remaining, 10))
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
        if (late) {
            if (Advance(*late)) break;
        } else if ((ended < 0 || (count > endedAt && watched[endedAt].revents)) && Reap(pid, WNOHANG)) {
            // Done once the child has ended, even if a program it left behind holds its output open.
            reaped = true;
            break;
        } else if (remaining <= 0) {
            late = EndLate(pid);
        }
    }
    if (reaped) {
        if (output >= 0) ReadAvailable(output, text); // what it wrote before it ended
    } else {
        if (!late->reaped) Reap(pid, 0); // sent SIGKILL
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
    return int(gUnwaited.size() + gLate.size());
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
    const pid_t pid = pid_t(pid_);
    Release();
    LeaveLate(pid);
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

#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <stdexcept>

// Raised when a program that is present cannot be started at all (not executable, not a program).
// What a program does once it runs, its output and its exit status, is never an error.
class ProgramError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How every program that this one starts is started. A child is spawned without copying this
// process (its cost stays the same however large the heap grows), with the program's argv as given
// (no shell, no command line), this process's environment (from which the secrets were taken at
// start, see TakeFromEnvironment) and no descriptor of ours besides its standard error.
namespace Process {

// Runs the program with its standard input at its end and its standard output read, waiting at most
// `limit`. A program that has not ended by then is ended, with whatever it started in its process
// group (a script detaches a window it starts into a session of its own, which is left alone): the
// group is sent SIGTERM, so that a script can clean up, and what is left of it SIGKILL about two
// seconds later; Run returns once the program has ended and its group is gone, or at that SIGKILL. It
// then gives the empty output; `timedOut` tells. Output past its first 4 MiB is read and dropped. A
// program that has ended is done with, even when a program it left behind still holds its output open.
// Raises ProgramError when it cannot be started.
QByteArray Run(const QString& program, const QStringList& arguments, std::chrono::milliseconds limit,
               bool* timedOut = nullptr);

// Starts the program in a session of its own and does not wait for it: it may outlive this program.
// Once it has ended it is waited for all the same (at the next start, and soon by a timer while an
// event loop runs), so ended children never pile up. Returns 0, or the error number when the program
// could not be started (ENOENT, EACCES, ENOEXEC for a file that is not a program...). `environment`
// ("NAME=value" entries) is added to what this child alone inherits.
int Start(const QString& program, const QStringList& arguments, const QList<QByteArray>& environment = {});

// Children started by Start, ended by a Child's Kill or past a Child's time limit, that have not yet
// been waited for (those still running among them).
int Unwaited();

// How long a run or a menu waits for a script or a tool: an action, or one of the scripts whose text
// result the program reads. SetTimeLimits lets tests shorten them.
std::chrono::milliseconds ActionTimeLimit();
std::chrono::milliseconds TextTimeLimit();
void SetTimeLimits(std::chrono::milliseconds action, std::chrono::milliseconds text);

// Reads the environment variable and removes it from this process's environment, so that no child
// inherits it. Meant for the program's start, before any thread or child exists.
QByteArray TakeFromEnvironment(const char* name);

} // namespace Process

class QSocketNotifier;
class QTimer;

namespace Process {

// A program run while the event loop turns, for a caller that must not wait for it: it is started as
// Run starts one (its own process group, no descriptor of ours besides its standard error, its
// standard input at its end), its standard output is read as it comes, and its end is reported by
// Ended from the event loop. One program at a time; a Child that has reported its end can start the
// next.
class Child : public QObject {
    Q_OBJECT

public:
    explicit Child(QObject* parent = nullptr);
    // Kills a program still running.
    ~Child() override;

    // Starts the program, which gets at most `limit`: one still running then is reported as not having
    // exited, and ended with its process group as Run ends one (SIGTERM, SIGKILL after the grace),
    // without holding up the caller, and waited for. Returns 0, or the error number when it could not
    // be started (nothing is reported then), or EBUSY while a program of this Child still runs.
    int Start(const QString& program, const QStringList& arguments, std::chrono::milliseconds limit);
    // Ends the running program and whatever it started in its process group, at once (SIGKILL: the
    // caller gave up on it, with nothing of it to keep); its end is not reported. It is waited for
    // later, without holding up the caller.
    void Kill();
    bool Running() const { return pid_ > 0; }
    // The running program's process id, 0 when none runs.
    qint64 Pid() const { return pid_; }

signals:
    // The program has ended: what it wrote to its standard output (its first 4 MiB), and its exit
    // status, -1 when it did not exit by itself (a signal ended it, or its time limit).
    void Ended(const QByteArray& output, int exitStatus);

private:
    void ReadOutput();
    void CheckEnded();
    void TimeUp();
    // Lets go of the pipe, the notifiers and the timers of the program that ran.
    void Release();

    qint64 pid_ = 0;
    int outputFd_ = -1;
    int endedFd_ = -1;
    QByteArray output_;
    QSocketNotifier* outputNotifier_ = nullptr;
    QSocketNotifier* endedNotifier_ = nullptr;
    QTimer* endPoll_ = nullptr; // where the system has no descriptor that tells of the end
    QTimer* limit_ = nullptr;
};

} // namespace Process

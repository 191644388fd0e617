#include "platform/Shell.h"

namespace Shell {

QString Execute(const QString& program, const QStringList& arguments) {
    return Execute(program, arguments, Process::ActionTimeLimit());
}

QString Execute(const QString& program, const QStringList& arguments, std::chrono::milliseconds limit) {
    // A program that does not end (a tool waiting for a device, a script stuck on a dialog) must not
    // hold up a run or a menu for good: the caller waits for each step to end before the next.
    return QString::fromUtf8(Process::Run(program, arguments, limit));
}

} // namespace Shell

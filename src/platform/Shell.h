#pragma once

#include "platform/Process.h"

#include <QString>
#include <QStringList>
#include <chrono>

namespace Shell {
// Runs one program synchronously with the arguments as its argv (no command line, no shell: a blank,
// a quote or "$(...)" in a path or an argument is only text) and returns its standard output once it
// has ended. Its standard input is at its end and its standard error goes to ours. A program that
// has not ended within the time limit (an action's, Process::ActionTimeLimit, unless given) is ended
// and gives the empty text. Raises ProgramError when the program cannot be started.
QString Execute(const QString& program, const QStringList& arguments);
QString Execute(const QString& program, const QStringList& arguments, std::chrono::milliseconds limit);
} // namespace Shell

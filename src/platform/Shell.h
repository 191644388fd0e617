#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

// Raised when a program that is present cannot be started at all (not executable, not a program).
// What a program does once it runs, its output and its exit status, is never an error.
class ProgramError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace Shell {
// Runs one program synchronously with the arguments as its argv (no command line, no shell: a blank,
// a quote or "$(...)" in a path or an argument is only text) and returns its standard output once it
// has ended. Its standard input is closed and its standard error goes to ours. Raises ProgramError
// when the program cannot be started.
QString Execute(const QString& program, const QStringList& arguments);
} // namespace Shell

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <sys/types.h>

// How a child is made, for Process (Process.h) alone, which starts every program through it.
namespace Spawning {

enum class Kind {
    Waited,  // in a process group of its own, so that it can be ended with what it started
    Unwaited // in a session of its own, as a program started from the desktop
};

// Spawns the program (searched on PATH when its name has no slash). Its standard input reads nothing,
// its standard output is `output` (ours when -1), its standard error ours; no other descriptor of
// ours reaches it, every signal has its default action and none is blocked. Returns the error number
// of a start that failed, 0 otherwise.
// The child shares this process's memory until it starts its program, as with vfork, so that a start
// costs the same however large this process grows, and it does only what the program needs: the C
// library's posix_spawn sets every one of the 64 signals apart, a system call each, which made up
// most of what a start cost beyond the program's own. Under valgrind it is a copy.
int Spawn(const QString& program, const QStringList& arguments, Kind kind, int output, pid_t* pid,
          const QList<QByteArray>& added = {});

} // namespace Spawning

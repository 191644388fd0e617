#include "platform/ScriptRunner.h"

#include "platform/Folders.h"
#include "platform/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

namespace {

struct PendingRun {
    int number = 0;
    QStringList parameters;
};

QHash<int, PendingRun>& PendingRuns() {
    static QHash<int, PendingRun> runs;
    return runs;
}

// Drops one line end (CR LF, LF or CR) from the end of a script's output, and only one: a script
// whose text itself ends in a line end keeps it.
QString WithoutTrailingLineEnd(QString text) {
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    else if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

// A script whose text the program reads is waited for only briefly: it reads a state, it changes
// nothing. An action may take its time (it can start a program or wait for a device).
enum class Kind { Action, Text };

QString Execute(int number, const QStringList& parameters, Kind kind) {
    const QString script = ScriptRunner::ScriptPath(number);
    if (!QFileInfo(script).isFile()) return {};
    const auto limit = kind == Kind::Text ? Process::TextTimeLimit() : Process::ActionTimeLimit();
#ifdef Q_OS_MACOS
    return WithoutTrailingLineEnd(
        Shell::Execute(QStringLiteral("/usr/bin/osascript"), QStringList{script} + parameters, limit));
#else
    return WithoutTrailingLineEnd(Shell::Execute(script, parameters, limit));
#endif
}

} // namespace

namespace ScriptRunner {

QString ScriptPath(int number) {
    return QDir(Folders::Resources()).absoluteFilePath(QStringLiteral("Scripts/%1").arg(number));
}

void Run(int number) {
    Execute(number, {}, Kind::Action);
}

QString RunText(int number) {
    return Execute(number, {}, Kind::Text);
}

int Start(int number) {
    static int lastHandle = 0;
    const int handle = ++lastHandle;
    PendingRuns().insert(handle, PendingRun{number, {}});
    return handle;
}

void AddText(int handle, const QString& value) {
    if (auto run = PendingRuns().find(handle); run != PendingRuns().end()) run->parameters << value;
}

void AddInteger(int handle, int32_t value) {
    // On a command line an integer can only travel as its decimal digits.
    if (auto run = PendingRuns().find(handle); run != PendingRuns().end())
        run->parameters << QString::number(value);
}

void Complete(int handle) {
    if (!PendingRuns().contains(handle)) return;
    const PendingRun run = PendingRuns().take(handle);
    Execute(run.number, run.parameters, Kind::Action);
}

QString CompleteText(int handle) {
    if (!PendingRuns().contains(handle)) return {};
    const PendingRun run = PendingRuns().take(handle);
    return Execute(run.number, run.parameters, Kind::Text);
}

} // namespace ScriptRunner

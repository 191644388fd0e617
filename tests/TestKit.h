#pragma once

// What every test of the program shares: a temporary home for each test, start-up and teardown of the
// program in the test's process, the dialogs that would have been shown, and direct access to the
// settings database.

#include "platform/Database.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <memory>
#include <optional>

class QTcpServer;

namespace TestKit {

// How long a test waits for what must happen before it gives up: far longer than a loaded machine
// needs, so that only what never happens fails the wait. Every such wait ends as soon as it happens.
constexpr int kWaitMs = 30000;

// Sets up the process before the application object exists: the offscreen platform, a private
// runtime folder and a message filter for the platform's known harmless warnings.
void PrepareProcess();
// Filters the platform's known harmless warnings; done by every Home.
void FilterPlatformWarnings();

// A temporary home with its own Preferences and Desktop folders, used by everything the program
// finds through the user's folders. Made current on construction.
class Home {
public:
    Home();
    ~Home();
    QString Path(const QString& relative = {}) const;
    QString SettingsFolder() const;  // the program's folder in the Preferences folder
    QString PreferencesFile() const; // its "Preferences.txt"
    QString DatabaseFile() const;    // its database file
    QString Desktop() const;
    // Writes "Preferences.txt" (making the settings folder first).
    void WritePreferences(const QByteArray& content) const;
    QByteArray ReadFile(const QString& path) const;

private:
    QTemporaryDir dir_;
};

// Sets an environment variable (or, with a null value, unsets it) for as long as it lives, then puts
// back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value);
    ~ScopedVariable();

private:
    const char* name_;
    std::optional<QByteArray> was_;
};

// What this process, and the children that inherit its standard error, write there while one lives.
class StandardError {
public:
    StandardError();
    ~StandardError();
    // What was written so far, line by line.
    QStringList Lines();

private:
    QTemporaryFile file_;
    int saved_ = -1;
};

// Records the dialogs that the program shows, answering each with the next queued answer or the
// default button.
class Dialogs {
public:
    Dialogs();
    ~Dialogs();
    QList<DialogText> shown;
    QStringList answers;
    QStringList Messages() const;
};

// A one-page HTTP server on the loopback address: every request gets the same status and body.
class LoopbackServer {
public:
    LoopbackServer(int status, const QByteArray& body);
    ~LoopbackServer();
    QString Url(const QString& path = QStringLiteral("/version.txt")) const;
    int Requests() const { return requests_; }

private:
    QTcpServer* server_;
    int requests_ = 0;
};

// Shows a window and waits until it is the frontmost one.
void Activate(QWidget& window);
// Opens a menu of the window menu bar as the user would, which sets its items first, and closes it.
void OpenAndClose(const char* menu);

// A child process of a test that is killed and waited for where it still runs when it goes (a row that
// failed half-way), rather than left to QProcess, which warns of it.
class ChildProcess : public QProcess {
public:
    using QProcess::QProcess;
    ~ChildProcess() override;
};

// Starts the program in this process as the entry does, up to the event loop. Returns the exit
// status when start-up failed.
std::optional<int> Launch();
// Takes every window and the application object down, as at the end of the program.
void Quit();

// Root writes and reads any file whatever its mode, so a case about a mode that stops the user (a
// read-only settings folder) would prove nothing as root, which is how the suite runs in CI. Where
// this process runs as root, these run a program or the current row without root's rights over files
// (setpriv takes them out of the bounding set): still as root, the owner of the test's files, but bound
// by their modes as any user is. Elsewhere they change nothing.
// The command that goes before a program to run it so; empty where none is needed or it cannot be had.
QStringList AsAUser();
// Starts the program so.
void StartAsAUser(QProcess& process, const QString& program, const QStringList& arguments);
// Runs the current row again in a child of this test program, so; nothing where this process is bound
// by modes already (that child included). See TREVINDO_ROW_AS_A_USER.
struct RowRun {
    bool passed;
    bool skipped;
    QString output;
};
std::optional<RowRun> RunRowAsAUser();

// The text as one word of a shell command, quoted.
QString ShellQuoted(const QString& text);

// Writes an executable stub program at `file` (making its folder) that appends one line to `logFile`: its
// process id, its `name` and its arguments, separated by tabs and written at once, so that stubs running
// side by side never mix their lines. Then it runs `more`, shell text (its output, say).
void WriteLoggingStub(const QString& file, const QString& name, const QString& logFile,
                      const QByteArray& more = {});
// The lines of such a log in the order they were written, each the name and the arguments joined by "|".
QStringList StubLog(const QString& logFile);

// Children of this process that have ended and were never waited for.
int ZombieChildren();
// Whether a process of that id is still running (an ended one may linger as a zombie of whichever
// process adopted it).
bool ProcessRunning(qint64 pid);

// What the program says when the preferences could not be written: `item` the item that refused as it
// is named ("The settings folder /…", "The file /…"), `reason` the system's. As a box's text, or as
// the one line on the standard error that says it where nobody may answer a box.
QString PreferencesNotSaved(const QString& item, const QString& reason);
QString PreferencesNotSavedLine(const QString& item, const QString& reason);

// Opens the home's settings database with the program's key.
std::unique_ptr<Database> OpenDatabase(const Home& home);
// Sets columns of the single row of a page table, or of every row of a list table, directly.
void SetColumns(const Home& home, const QString& table, const QList<QPair<QString, QString>>& values);
// Reads one column of the first row that the select returns.
QString ReadColumn(const Home& home, const QString& table, const QString& column, const QString& where = {});

} // namespace TestKit

// The first statement of a row that must run bound by file modes: where this process is root, the row
// runs in a child without root's rights and ends here with the child's result.
#define TREVINDO_ROW_AS_A_USER()                                                                             \
    if (const auto row = TestKit::RunRowAsAUser()) {                                                         \
        if (row->skipped) QSKIP(qPrintable(row->output));                                                    \
        QVERIFY2(row->passed, qPrintable(row->output));                                                      \
        return;                                                                                              \
    }

#define TREVINDO_TEST_MAIN(TestClass)                                                                        \
    int main(int argc, char** argv) {                                                                        \
        TestKit::PrepareProcess();                                                                           \
        QApplication app(argc, argv);                                                                        \
        QApplication::setApplicationName(QStringLiteral("Trevindo"));                                        \
        TestClass tc;                                                                                        \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }

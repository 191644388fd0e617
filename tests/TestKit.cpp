/*
 * Sets up the environment and helpers that the tests share. PrepareProcess points Qt at the
 * offscreen platform and a private runtime folder; each Home gives a test a temporary HOME whose
 * config folder holds the program's settings, preferences and database files. Dialogs captures
 * message boxes, and StandardError redirects descriptor 2 into a temporary file, each until its
 * object is destroyed. Other helpers run a test row again under setpriv when the tests run as
 * root, write shell stubs that log their calls, read /proc for child states, and read or change
 * database columns.
 */
#include "TestKit.h"

#include "app/Startup.h"
#include "core/BuildConfig.h"
#include "core/Lifetime.h"
#include "resources/MenuBars.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>
#include <unistd.h>

namespace TestKit {

namespace {

// Qt's handler that FilterMessages replaced; null until FilterPlatformWarnings installs it, which
// it does only once so that FilterMessages never ends up passing messages to itself.
QtMessageHandler previousHandler = nullptr;

// Warnings that the offscreen platform and a machine without audio print for every window or sound;
// they say nothing about the program.
void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Each entry matches anywhere in the message or as the start of its category, so
    // "qt.multimedia" also drops a category such as "qt.multimedia.ffmpeg".
    static const char* harmless[] = {"propagateSizeHints",
                                     "does not support raise()",
                                     "does not support grabbing the keyboard",
                                     "No audio device",
                                     "QSoundEffect",
                                     "Could not find the audio device",
                                     "PulseAudioService",
                                     "qt.multimedia"};
    // Only warnings and debug output are filtered; critical and fatal messages always go through.
    if (type == QtWarningMsg || type == QtDebugMsg) {
        for (const char* text : harmless)
            if (message.contains(QLatin1String(text)) ||
                QByteArray(context.category ? context.category : "").startsWith(text))
                return;
    }
    // Not null here: FilterMessages is only installed by the call that sets previousHandler.
    previousHandler(type, context, message);
}

} // namespace

void PrepareProcess() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, so the folder lives until the process ends and XDG_RUNTIME_DIR stays valid; its mode
    // is then cut to the owner's only.
    static QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    // The tests run from the build tree, not from the bundle: the modules are those the build made.
    if (qEnvironmentVariableIsEmpty("TREVINDO_MODULES")) qputenv("TREVINDO_MODULES", TREVINDO_BUILD_MODULES);
}

// QtTest installs its own message handler when it starts running the tests; ours goes in front of it
// from the first test on.
void FilterPlatformWarnings() {
    if (!previousHandler) previousHandler = qInstallMessageHandler(FilterMessages);
}

Home::Home() {
    FilterPlatformWarnings();
    // Both folders exist before HOME and XDG_CONFIG_HOME are pointed at them.
    QDir(dir_.path()).mkpath(QStringLiteral("config"));
    QDir(dir_.path()).mkpath(QStringLiteral("Desktop"));
    qputenv("HOME", dir_.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", Path(QStringLiteral("config")).toUtf8());
}

Home::~Home() = default;

QString Home::Path(const QString& relative) const {
    // An empty path gives the root itself; "Desktop" gives "<root>/Desktop".
    return relative.isEmpty() ? dir_.path() : QDir(dir_.path()).absoluteFilePath(relative);
}
QString Home::SettingsFolder() const {
    return Path(QStringLiteral("config/Trevindo"));
}
QString Home::PreferencesFile() const {
    return Path(QStringLiteral("config/Trevindo/Preferences.txt"));
}
QString Home::DatabaseFile() const {
    return Path(QStringLiteral("config/Trevindo/Trevindo"));
}
QString Home::Desktop() const {
    return Path(QStringLiteral("Desktop"));
}

void Home::WritePreferences(const QByteArray& content) const {
    QDir().mkpath(SettingsFolder());
    QFile file(PreferencesFile());
    // QVERIFY returns from this void function, so a file that cannot be opened fails the test and
    // nothing is written.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray Home::ReadFile(const QString& path) const {
    QFile file(path);
    // A missing or unreadable file reads the same as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ScopedVariable::ScopedVariable(const char* name, const QByteArray& value) : name_(name) {
    // was_ stays empty for an unset variable, so the destructor can tell unset from set to an
    // empty value.
    if (qEnvironmentVariableIsSet(name)) was_ = qgetenv(name);
    // A null array unsets the variable; an empty but non-null one sets it to "".
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

ScopedVariable::~ScopedVariable() {
    if (was_)
        qputenv(name_, *was_);
    else
        qunsetenv(name_);
}

Dialogs::Dialogs() {
    // Every box's text is kept; answers are handed out in the order given, then an empty answer
    // once they run out.
    MessageBox::SetHandler([this](const DialogText& text) {
        shown.append(text);
        return answers.isEmpty() ? QString() : answers.takeFirst();
    });
}

Dialogs::~Dialogs() {
    // Removed so that later boxes never call back into a destroyed object.
    MessageBox::SetHandler(nullptr);
}

QStringList Dialogs::Messages() const {
    QStringList messages;
    for (const DialogText& d : shown)
        messages << d.message;
    return messages;
}

LoopbackServer::LoopbackServer(int status, const QByteArray& body) : server_(new QTcpServer) {
    QObject::connect(server_, &QTcpServer::newConnection, server_, [this, status, body] {
        // Loops because one signal can stand for several waiting connections.
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, status, body] {
                if (!socket->readAll().contains("\r\n\r\n")) return; // requests here are small and whole
                // Counts only requests that were answered.
                ++requests_;
                // Status 404 with body "x" sends "HTTP/1.1 404 Answer", then Content-Length 1 and
                // the body.
                socket->write("HTTP/1.1 " + QByteArray::number(status) +
                              " Answer\r\nContent-Type: text/plain\r\n" + "Content-Length: " +
                              QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                // Closing after each answer matches the "Connection: close" header.
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    // Port 0 by default, so the system picks a free one; Url reads it back.
    server_->listen(QHostAddress::LocalHost);
}

LoopbackServer::~LoopbackServer() {
    // The server owns the sockets it handed out, so they go with it.
    delete server_;
}

QString LoopbackServer::Url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_->serverPort()).arg(path);
}

void Activate(QWidget& window) {
    window.show();
    window.activateWindow();
    // Fails the test if the window has not become active within QTest's wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

void OpenAndClose(const char* menu) {
    QMenu* popup = MenuItem(QString::fromLatin1(menu))->menu();
    popup->popup(QPoint(10, 10));
    // Waits until the menu is shown, then hides it again so that it does not stay open for the
    // next step.
    QTRY_VERIFY(popup->isVisible());
    popup->hide();
}

std::optional<int> Launch() {
    return Startup::Run();
}

void Quit() {
    Lifetime::Teardown();
}

StandardError::StandardError() {
    file_.open();
    // Flushed before the swap so that output already buffered goes to the real stderr; saved_
    // keeps a copy of that descriptor to restore.
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(file_.handle(), STDERR_FILENO);
}

StandardError::~StandardError() {
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
}

QStringList StandardError::Lines() {
    // Flushed so that stdio output still in the buffer is in the file when it is read.
    std::fflush(stderr);
    QFile written(file_.fileName());
    if (!written.open(QIODevice::ReadOnly)) return {QStringLiteral("(standard error unreadable)")};
    return QString::fromLocal8Bit(written.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Set in the child that a row runs in, which has no such rights left to give up.
constexpr char kAsAUser[] = "TREVINDO_TEST_AS_A_USER";

QStringList AsAUser() {
    // Empty unless this process is root and is not already the child, so the caller then runs as
    // it is.
    if (::geteuid() != 0 || qEnvironmentVariableIsSet(kAsAUser)) return {};
    const QStringList command = {QStringLiteral("setpriv"),
                                 QStringLiteral("--bounding-set=-dac_override,-dac_read_search,-fowner")};
    // Probed once per process: setpriv must run "true" with those capabilities dropped from the
    // bounding set and exit with 0.
    static const bool possible = [&command] {
        QProcess probe;
        probe.start(command.first(), command.mid(1) + QStringList{QStringLiteral("true")});
        return probe.waitForFinished() && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }();
    return possible ? command : QStringList();
}

void StartAsAUser(QProcess& process, const QString& program, const QStringList& arguments) {
    const QStringList command = AsAUser();
    if (command.isEmpty())
        process.start(program, arguments);
    else
        process.start(command.first(), command.mid(1) + QStringList{program} + arguments);
}

std::optional<RowRun> RunRowAsAUser() {
    // Nothing when the row cannot run as a user; the caller then runs it itself.
    if (AsAUser().isEmpty()) return std::nullopt;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kAsAUser), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child is this same test program, given "function:tag" so that QtTest runs just this row.
    StartAsAUser(child, QCoreApplication::applicationFilePath(),
                 {QStringLiteral("%1:%2").arg(QString::fromUtf8(QTest::currentTestFunction()),
                                              QString::fromUtf8(QTest::currentDataTag()))});
    // As long as the row takes: the test's own time limit stands over both.
    child.waitForFinished(-1);
    const QString output = QString::fromLocal8Bit(child.readAll());
    const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    // A row QtTest skipped exits with 0 too, so its "SKIP   :" line is what marks it; it is then
    // reported as skipped, not passed.
    const bool skipped = passed && output.contains(QLatin1String("SKIP   :"));
    return RowRun{passed && !skipped, skipped,
                  QStringLiteral("run without root's rights over files:\n") + output};
}

QString ShellQuoted(const QString& text) {
    QString quoted = text;
    // "it's" becomes 'it'\''s': the quote closes, an escaped quote follows, and quoting opens
    // again.
    quoted.replace(u'\'', QLatin1String("'\\''"));
    return u'\'' + quoted + u'\'';
}

void WriteLoggingStub(const QString& file, const QString& name, const QString& logFile,
                      const QByteArray& more) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile stub(file);
    QVERIFY(stub.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The stub appends one line per call: its shell's process id, the name, then each argument,
    // all separated by tabs; the extra script runs after that.
    stub.write("#!/bin/sh\nline=\"$$\t\"" + ShellQuoted(name).toUtf8() +
               "\nfor a in \"$@\"; do line=\"$line\t$a\"; done\nprintf '%s\\n' \"$line\" >> " +
               ShellQuoted(logFile).toUtf8() + "\n" + more);
    stub.close();
    QVERIFY(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QStringList StubLog(const QString& logFile) {
    QFile file(logFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
        lines << line.section(u'\t', 1).replace(u'\t', u'|');
    return lines;
}

int ZombieChildren() {
    int zombies = 0;
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        // After the command's closing parenthesis: the state, then the parent's id.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // For "77 (a b) Z 4321 ...", the last ")" skips a command that holds spaces or
        // parentheses, giving "Z" as the state and "4321" as the parent.
        if (fields.size() > 1 && fields[0] == "Z" && fields[1] == self) ++zombies;
    }
    return zombies;
}

bool ProcessRunning(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    // A process without a stat file, or a zombie, counts as not running.
    return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}

std::unique_ptr<Database> OpenDatabase(const Home& home) {
    auto db = std::make_unique<Database>();
    if (!db->Connect(home.DatabaseFile(), BuildConfig::DatabaseKey())) return nullptr;
    return db;
}

void SetColumns(const Home& home, const QString& table, const QList<QPair<QString, QString>>& values) {
    auto db = OpenDatabase(home);
    QVERIFY(db);
    QStringList sets;
    QVariantList params;
    for (const auto& [column, value] : values) {
        sets << column + QStringLiteral("=?");
        params << value;
    }
    // Pairs ("a","1") and ("b","2") give "UPDATE t SET a=?,b=?" with 1 and 2 bound; with no WHERE
    // every row changes.
    QVERIFY2(db->SQLExecute(QStringLiteral("UPDATE %1 SET %2").arg(table, sets.join(u',')), params),
             qPrintable(db->ErrorMessage()));
}

QString ReadColumn(const Home& home, const QString& table, const QString& column, const QString& where) {
    auto db = OpenDatabase(home);
    if (!db) return QStringLiteral("<no database>");
    // The where text is appended as it is, such as "WHERE id=3"; only the first field of the first
    // row is returned.
    auto rs = db->SQLSelect(QStringLiteral("SELECT %1 FROM %2 %3").arg(column, table, where));
    if (!rs || rs->AtEnd()) return QStringLiteral("<no row>");
    return rs->Field(0);
}

QString PreferencesNotSaved(const QString& item, const QString& reason) {
    return "The preferences could not be saved in \"Preferences.txt\".\n\n" + item + " cannot be written (" +
           reason + "), so the preferences are not kept.";
}

QString PreferencesNotSavedLine(const QString& item, const QString& reason) {
    // "Trevindo: " and the same message on one line, its blank line turned into a space.
    return "Trevindo: " + PreferencesNotSaved(item, reason).replace("\n\n", " ");
}

ChildProcess::~ChildProcess() {
    kill();
    waitForFinished();
}

} // namespace TestKit

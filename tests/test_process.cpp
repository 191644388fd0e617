// How the program starts other programs, seen from the programs it starts: stub scripts, a stub opener
// and stub launchers first on PATH, each logging its argv and dumping the environment it was given.
// The database key never reaches them, a text that begins with "-" never reaches them as an option,
// a script that does not end is ended at its time limit, a child that ended is waited for, an
// application in the Launch list is started as what it is, and an opener or launcher that cannot be
// started is said on standard error.

#include "TestKit.h"

#include "actions/ScriptActions.h"
#include "core/BuildConfig.h"
#include "platform/DesktopServices.h"
#include "platform/ListBox.h"
#include "platform/Process.h"
#include "platform/ScriptRunner.h"
#include "platform/Shell.h"
#include "resources/MenuBars.h"
#include "windows/main/Window1.h"
#include "windows/preferences/AboutWindow.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <pthread.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace TestKit;
using namespace std::chrono_literals;

namespace {

const QByteArray kKey = "a key of its own 'x' $(k)";

// A temporary home with a bundle Resources folder (a blank, quotes and a command substitution in its
// path) and a folder of stub programs first on PATH. Every stub appends its name and argv to one log
// as one line, and its exported environment to a file of its own in Envs/.
class Stubs {
public:
    Stubs() {
        resources_ = home.Path("Bundle 'q' $(touch PWNED)/Resources");
        QVERIFY(QDir().mkpath(resources_ + "/Scripts"));
        QVERIFY(QDir().mkpath(Bin()));
        QVERIFY(QDir().mkpath(home.Path("Envs")));
        qputenv("TREVINDO_RESOURCES", resources_.toUtf8());
        path_ = qgetenv("PATH");
        qputenv("PATH", Bin().toUtf8() + ":" + path_);
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.Path("no-bus").toUtf8());
    }
    ~Stubs() {
        qputenv("PATH", path_);
        qunsetenv("TREVINDO_RESOURCES");
        Process::SetTimeLimits(30s, 5s);
    }

    QString Bin() const { return home.Path("bin"); }
    QString Script(int number) const { return resources_ + "/Scripts/" + QString::number(number); }
    QString Resources() const { return resources_; }

    // Only shell built-ins, so that a stub also works with PATH cut down to its own folder.
    void Write(const QString& file, const QString& name, const QByteArray& more = {}) const {
        WriteLoggingStub(file, name, home.Path("log.txt"),
                         "export -p > " + ShellQuoted(home.Path("Envs")).toUtf8() + "/$$\n" + more);
    }
    void WriteTool(const QString& name, const QByteArray& more = {}) const {
        Write(Bin() + "/" + name, name, more);
    }

    QStringList Log() const { return StubLog(home.Path("log.txt")); }
    // The log once it has `lines` lines (children not waited for log when they get to it, however long
    // a busy machine takes to start them), sorted.
    QStringList SortedLogOf(int lines) const {
        (void)QTest::qWaitFor([&] { return Log().size() >= lines; }, 60000);
        QTest::qWait(100); // and nothing more comes
        QStringList log = Log();
        log.sort();
        return log;
    }
    QStringList Environments() const {
        QStringList all;
        const QDir envs(home.Path("Envs"));
        for (const QString& name : envs.entryList(QDir::Files))
            all << QString::fromUtf8(home.ReadFile(envs.filePath(name)));
        return all;
    }
    bool Injected() const { return QFile::exists(home.Path("PWNED")) || QFile::exists("PWNED"); }

    Home home;

private:
    QString resources_;
    QByteArray path_;
};

void MakeFile(const QString& path, const QByteArray& content = {}, bool executable = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    if (executable) QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
}

void AddRows(ListBox* list, const QStringList& items, const QString& labelIndex = {}) {
    for (const QString& item : items) {
        const int row = list->AddRow(QFileInfo(item).fileName());
        list->SetCell(row, 3, item);
        list->SetCell(row, 5, labelIndex);
        list->SetCellCheckBox(row, 1);
        list->SetCellCheck(row, 1, true);
    }
}

// Marks what a test row starts, through the environment that every child inherits, and ends it with the
// row whatever happens in it: every process that still carries the mark (the program, what it started,
// its whole group) is killed and waited for, so that a row that fails half-way leaves nothing running
// to fail the next. Found by the mark rather than by pids that the row read, it also ends a process
// the row never got to name, and leaves alone a pid that ended and went to another program.
class RowProcesses {
public:
    RowProcesses() : value_(QByteArray::number(::getpid()) + '.' + QByteArray::number(++rows_)) {
        qputenv(kName, value_);
    }
    ~RowProcesses() {
        qunsetenv(kName);
        QElapsedTimer waited;
        waited.start();
        for (QList<pid_t> left = Marked(); !left.isEmpty() && waited.elapsed() < kWaitMs; left = Marked()) {
            for (const pid_t pid : left)
                ::kill(pid, SIGKILL);
            QTest::qWait(10); // the program waits for its own children on the event loop
        }
        (void)QTest::qWaitFor([] { return Process::Unwaited() == 0; }, kWaitMs);
    }
    RowProcesses(const RowProcesses&) = delete;
    RowProcesses& operator=(const RowProcesses&) = delete;

    // Each process of the row still running, by its id and command line; empty when none is. A child
    // shows the environment that it was given from the moment its program starts, and the program comes
    // back from starting a child only once the child's program has started: none that it started is
    // missed here, however little the child got done.
    QString Running() const {
        QStringList running;
        for (const pid_t pid : Marked()) {
            QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
            running << QString::number(pid) + ": " +
                           (command.open(QIODevice::ReadOnly)
                                ? QString::fromLocal8Bit(command.readAll().replace('\0', ' '))
                                : QString());
        }
        return running.join(QStringLiteral("; "));
    }

private:
    static constexpr const char* kName = "TREVINDO_TEST_ROW";

    // The running processes whose environment holds the mark (one that has ended shows none).
    QList<pid_t> Marked() const {
        const QByteArray entry = QByteArray(kName) + '=' + value_;
        QList<pid_t> found;
        const QDir proc(QStringLiteral("/proc"));
        for (const QString& name : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool number = false;
            const pid_t pid = pid_t(name.toInt(&number));
            QFile environment(proc.filePath(name + QStringLiteral("/environ")));
            if (!number || !environment.open(QIODevice::ReadOnly)) continue;
            if (environment.readAll().split('\0').contains(entry)) found << pid;
        }
        return found;
    }

    static inline int rows_ = 0;
    QByteArray value_;
};

// The names of the files of a folder in the order in which they were opened, each run of opens of one
// file told once. Starting a program opens its file, and the kernel tells of that open before the
// program has run a line: the order in which the programs of a folder were started shows here, even for
// one that was ended before it got to do anything.
class OpenedFiles {
public:
    explicit OpenedFiles(const QString& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        QVERIFY(fd_ >= 0);
        QVERIFY(::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN) >= 0);
    }
    ~OpenedFiles() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    // Those opened so far whose whole name the pattern matches.
    QStringList Names(const QRegularExpression& pattern) {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t size; (size = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (const char* at = buffer; at < buffer + size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->mask & IN_Q_OVERFLOW) opened_ << QStringLiteral("(more than the kernel kept)");
                if (event->len) opened_ << QFile::decodeName(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        }
        const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern.pattern()));
        QStringList names;
        for (const QString& name : opened_)
            if ((whole.match(name).hasMatch() || name.startsWith(u'(')) &&
                (names.isEmpty() || names.last() != name))
                names << name;
        return names;
    }

private:
    int fd_;
    QStringList opened_;
};

// Whether the lines come in the order that they have in `all`, each of them one of its lines.
bool InOrderOf(const QStringList& lines, const QStringList& all) {
    qsizetype at = 0;
    for (const QString& line : lines) {
        at = all.indexOf(line, at);
        if (at < 0) return false;
        ++at;
    }
    return true;
}

// The lines of standard error in the form of those that the program says to the user; the platform's
// own warnings are left out.
QStringList Said(StandardError& standardError) {
    return standardError.Lines().filter(QRegularExpression(QStringLiteral("^Trevindo: ")));
}

qint64 PidIn(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

// In a copy of this test started with the key in its environment: the key was taken before anything
// ran, and a child started since does not see it.
int CheckKeyTakenAtStart() {
    const QByteArray seen = Process::Run("/bin/sh", {"-c", "export -p"}, 10s);
    const bool gone = !qEnvironmentVariableIsSet("TREVINDO_DB_KEY");
    const bool kept = BuildConfig::DatabaseKey() == kKey;
    const bool leaked = seen.contains("TREVINDO_DB_KEY") || seen.contains(kKey);
    std::printf("gone=%d kept=%d leaked=%d\n", gone, kept, leaked);
    return gone && kept && !leaked && seen.contains("PATH") ? 0 : 1;
}

} // namespace

class TestProcess : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { FilterPlatformWarnings(); }
    void cleanup() {
        Quit();
        qputenv("TREVINDO_DB_KEY", ""); // back to the built-in key
        BuildConfig::DatabaseKey();
    }

    // ---- The database key ----

    void keyTakenAtStart() {
        QProcess copy;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TREVINDO_DB_KEY", QString::fromUtf8(kKey));
        environment.insert("TREVINDO_TEST_KEY_CHILD", "1");
        copy.setProcessEnvironment(environment);
        copy.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(copy.waitForFinished(60000));
        QCOMPARE(copy.readAllStandardOutput().trimmed(), QByteArray("gone=1 kept=1 leaked=0"));
        QCOMPARE(copy.exitCode(), 0);
    }

    void keyNeverReachesChildren() {
        // A whole run with a key of the user's: the opener for a web address, a folder and a
        // document, the label script, a desktop entry's launcher, an application, the brightness
        // tool, the scripts of the System pages; and a text script as the Labels page reads one.
        Stubs stubs;
        for (int number : {192, 198, 219, 220})
            stubs.Write(stubs.Script(number), QString::number(number));
        stubs.Write(stubs.Resources() + "/MBR", "MBR");
        stubs.WriteTool("xdg-open");
        stubs.WriteTool("gio");
        const QString folder = stubs.home.Path("Items/A Folder");
        QDir().mkpath(folder);
        const QString entry = stubs.home.Path("Items/Editor.desktop");
        MakeFile(entry, "[Desktop Entry]\nName=Editor\nExec=true\n");
        const QString tool = stubs.home.Path("Items/a tool");
        stubs.Write(tool, "a tool");

        qputenv("TREVINDO_DB_KEY", kKey);
        QVERIFY(!Launch());
        QVERIFY(!qEnvironmentVariableIsSet("TREVINDO_DB_KEY"));
        QCOMPARE(BuildConfig::DatabaseKey(), kKey);
        QVERIFY(OpenDatabase(stubs.home)); // the database was made with that key

        class Window1& w = Window1();
        AddRows(w.ListboxG1, {"http://example.invalid/"});
        AddRows(w.ListboxE1, {folder}, "3");
        AddRows(w.ListboxB1, {folder});
        AddRows(w.ListboxD1, {entry, tool});
        w.CheckBoxC02->setChecked(true);
        w.RunButton1->click();
        QCOMPARE(ScriptActions::Run("FolderLabel", {folder}), QString());
        const QStringList expected = {"192",
                                      "198",
                                      "219|" + folder + "|3",
                                      "220|" + folder,
                                      "MBR|-v|0",
                                      "a tool",
                                      "gio|launch|" + entry,
                                      "xdg-open|" + folder,
                                      "xdg-open|http://example.invalid/"};
        QCOMPARE(stubs.SortedLogOf(expected.size()), expected);
        const QStringList environments = stubs.Environments();
        QCOMPARE(environments.size(), expected.size());
        for (const QString& environment : environments) {
            QVERIFY(environment.contains("PATH="));
            QVERIFY2(!environment.contains("TREVINDO_DB_KEY") && !environment.contains(kKey),
                     qPrintable(environment));
        }
    }

    // ---- Texts that a program would read as options ----

    void leadingDashNeverAnOption() {
        Stubs stubs;
        stubs.WriteTool("xdg-open");
        stubs.WriteTool("gio");
        stubs.WriteTool("gtk-launch");
        QVERIFY(!Launch());
        class Window1& w = Window1();
        AddRows(w.ListboxG1, {"--help", "-", "-x http://example.invalid/", "http://example.invalid/-"});
        w.RunButton1->click();
        for (const char* text : {"--help", "-", "--version", "-R"}) {
            DesktopServices::OpenUrl(text);
            DesktopServices::Launch(text);
            DesktopServices::LaunchApplication(text);
            DesktopServices::Reveal(text);
        }
        // The row after the skipped ones is opened as usual.
        QCOMPARE(stubs.SortedLogOf(1), QStringList{"xdg-open|http://example.invalid/-"});
    }

    // ---- Applications ----

    void launchApplication_data() {
        QTest::addColumn<QString>("item");    // relative to the home
        QTest::addColumn<QString>("kind");    // what the item is
        QTest::addColumn<QString>("tools");   // the launchers on PATH besides the opener
        QTest::addColumn<QString>("started"); // the one start logged, with %1 for the item's path
        const QString entry = "Apps/My 'Editor' $(x).desktop";
        QTest::newRow("desktop entry") << entry << "entry"
                                       << "gio gtk-launch"
                                       << "gio|launch|%1";
        QTest::newRow("desktop entry, no gio") << entry << "entry"
                                               << "gtk-launch"
                                               << "gtk-launch|My 'Editor' $(x).desktop";
        QTest::newRow("desktop entry, no launcher") << entry << "entry"
                                                    << ""
                                                    << "";
        QTest::newRow("executable") << "Apps/my tool"
                                    << "program"
                                    << "gio"
                                    << "my tool";
        QTest::newRow("executable named .app") << "Apps/Thing.app"
                                               << "program"
                                               << "gio"
                                               << "my tool";
        QTest::newRow("executable document") << "Apps/notes.txt"
                                             << "text +x"
                                             << "gio"
                                             << "xdg-open|%1";
        QTest::newRow("document") << "Apps/notes.txt"
                                  << "text"
                                  << "gio"
                                  << "xdg-open|%1";
        QTest::newRow("program without its bit") << "Apps/my tool"
                                                 << "program -x"
                                                 << "gio"
                                                 << "xdg-open|%1";
        QTest::newRow(".app folder") << "Apps/Thing.app"
                                     << "folder"
                                     << "gio"
                                     << "xdg-open|%1";
        QTest::newRow(".desktop folder") << "Apps/Odd.desktop"
                                         << "folder"
                                         << "gio"
                                         << "xdg-open|%1";
        QTest::newRow("missing") << "Apps/gone"
                                 << "none"
                                 << "gio"
                                 << "xdg-open|%1";
    }
    void launchApplication() {
        QFETCH(QString, item);
        QFETCH(QString, kind);
        QFETCH(QString, tools);
        QFETCH(QString, started);
        Stubs stubs;
        // Only the stubs on PATH, so that the system's own launchers are not found.
        qputenv("PATH", stubs.Bin().toUtf8());
        stubs.WriteTool("xdg-open");
        for (const QString& tool : tools.split(' ', Qt::SkipEmptyParts))
            stubs.WriteTool(tool);
        const QString path = stubs.home.Path(item);
        if (kind == "entry")
            MakeFile(path, "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n");
        else if (kind.startsWith("program"))
            stubs.Write(path, "my tool");
        else if (kind.startsWith("text"))
            MakeFile(path, "not a program\n", kind.endsWith("+x"));
        else if (kind == "folder")
            QDir().mkpath(path);
        if (kind == "program -x") QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

        DesktopServices::LaunchApplication(path);
        const QStringList expected =
            started.isEmpty() ? QStringList() : QStringList{QString(started).replace("%1", path)};
        QCOMPARE(stubs.SortedLogOf(expected.size()), expected);
        QVERIFY(!stubs.Injected());
    }

    void runLaunchesApplications() {
        // The Launch list of a run: each item as what it is; the Open list still through the opener.
        Stubs stubs;
        stubs.WriteTool("xdg-open");
        stubs.WriteTool("gio");
        const QString entry = stubs.home.Path("Apps/Editor.desktop");
        MakeFile(entry, "[Desktop Entry]\nName=Editor\nExec=true\n");
        const QString program = stubs.home.Path("Apps/run me");
        stubs.Write(program, "run me");
        const QString bundle = stubs.home.Path("Apps/Thing.app");
        QDir().mkpath(bundle);
        QVERIFY(!Launch());
        class Window1& w = Window1();
        AddRows(w.ListboxD1, {entry, program, bundle});
        AddRows(w.ListboxB1, {entry});
        w.RunButton1->click();
        QStringList expected = {"gio|launch|" + entry, "run me", "xdg-open|" + bundle, "xdg-open|" + entry};
        expected.sort();
        QCOMPARE(stubs.SortedLogOf(4), expected);
    }

    // ---- An opener or launcher that cannot be started ----

    void missingToolSaidOncePerRun_data() {
        QTest::addColumn<QString>("tools");    // on PATH; ":x" after a name: there but not executable
        QTest::addColumn<QStringList>("said"); // by each run
        const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
        const QString noOpener = "Trevindo: open: xdg-open is not installed";
        const QString noLauncher = "Trevindo: launch: gio is not installed";
        QTest::newRow("opener and gio") << "xdg-open gio" << QStringList();
        QTest::newRow("opener and gtk-launch") << "xdg-open gtk-launch" << QStringList();
        QTest::newRow("no opener") << "gio" << QStringList{noOpener};
        QTest::newRow("no launcher") << "xdg-open" << QStringList{noLauncher};
        QTest::newRow("nothing") << "" << QStringList{noOpener, noLauncher};
        QTest::newRow("opener not executable")
            << "xdg-open:x gio" << QStringList{"Trevindo: open: xdg-open could not be started: " + denied};
        QTest::newRow("gio not executable")
            << "xdg-open gio:x" << QStringList{"Trevindo: launch: gio could not be started: " + denied};
    }
    void missingToolSaidOncePerRun() {
        // A run that opens several addresses and folders and launches several desktop entries without
        // the tool for them says so once for each tool, not once for each row; the next run says it
        // again.
        QFETCH(QString, tools);
        QFETCH(QStringList, said);
        Stubs stubs;
        for (const QString& tool : tools.split(u' ', Qt::SkipEmptyParts)) {
            const QStringList parts = tool.split(u':');
            stubs.WriteTool(parts[0]);
            if (parts.size() > 1)
                QVERIFY(QFile::setPermissions(stubs.Bin() + "/" + parts[0],
                                              QFile::ReadOwner | QFile::WriteOwner));
        }
        QStringList folders, entries;
        for (const char* name : {"one", "two", "three"}) {
            folders << stubs.home.Path(QString("Items/") + name);
            QDir().mkpath(folders.last());
            entries << stubs.home.Path(QString("Apps/") + name + ".desktop");
            MakeFile(entries.last(), "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n");
        }
        QVERIFY(!Launch());
        // Only the stubs on PATH, so that the system's own opener and launchers are not found.
        qputenv("PATH", stubs.Bin().toUtf8());
        class Window1& w = Window1();
        AddRows(w.ListboxG1, {"http://one.invalid/", "http://two.invalid/", "http://three.invalid/"});
        AddRows(w.ListboxB1, folders);
        AddRows(w.ListboxD1, entries + QStringList{folders[0]}); // the folder goes to the opener
        StandardError standardError;
        w.RunButton1->click();
        QCOMPARE(Said(standardError), said);
        w.RunButton1->click();
        QCOMPARE(Said(standardError), said + said);
        // Whatever could be started was, in both runs: seven rows go to the opener, three to a launcher.
        const auto startedBy = [&said](const char* what) {
            return std::none_of(said.begin(), said.end(), [what](const QString& line) {
                return line.startsWith(QLatin1String("Trevindo: ") + QLatin1String(what));
            });
        };
        const int started = 2 * ((startedBy("open:") ? 7 : 0) + (startedBy("launch:") ? 3 : 0));
        QCOMPARE(stubs.SortedLogOf(started).size(), started);
    }

    void commandsOutsideARunSayItEachTime() {
        // Each command of the user's own is an action of its own, and says that the tool is missing
        // each time: the Help menu's pages, the About window's link, the lists' Open and Launch.
        Stubs stubs;
        const QString folder = stubs.home.Path("Items/A Folder");
        QDir().mkpath(folder);
        const QString entry = stubs.home.Path("Apps/Editor.desktop");
        MakeFile(entry, "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n");
        ScopedVariable website("TREVINDO_WEBSITE", "http://maker.test");
        QVERIFY(!Launch());
        qputenv("PATH", stubs.Bin().toUtf8()); // neither the opener nor a launcher
        class Window1& w = Window1();
        Activate(w);
        AddRows(w.ListboxB1, {folder});
        AddRows(w.ListboxD1, {entry});
        w.ListboxB1->SetListIndex(0);
        w.ListboxD1->SetListIndex(0);
        const auto choose = [](const char* menu, const char* item) {
            return [menu, item] {
                OpenAndClose(menu); // which sets its items as the user would find them
                QVERIFY(MenuItem(item)->isEnabled());
                MenuItem(item)->trigger();
            };
        };
        const auto clickLink = [] {
            // A press within the double-click interval of the last is the same click.
            QTest::qWait(QApplication::doubleClickInterval() + 100);
            QTest::mouseClick(AboutWindow().StaticText3, Qt::LeftButton);
        };
        const QString open = "Trevindo: open: xdg-open is not installed";
        const QString launch = "Trevindo: launch: gio is not installed";
        const struct {
            std::function<void()> command;
            QString said;
        } commands[] = {
            {choose("HelpMenu", "HelpWeb"), open},
            {choose("HelpMenu", "HelpWeb"), open},
            {choose("HelpMenu", "HelpGuide"), open},
            {choose("List1Menu", "List1Open"), open},
            {choose("List1Menu", "List1Open"), open},
            {choose("List2Menu", "List2Launch"), launch},
            {choose("List2Menu", "List2Launch"), launch},
            {clickLink, open},
            {clickLink, open},
        };
        StandardError standardError;
        QStringList said;
        for (const auto& c : commands) {
            c.command();
            said << c.said;
            QCOMPARE(Said(standardError), said);
        }
    }

    // ---- Time limits ----

    void hungScriptsAreEnded() {
        // A script that does not end, and the program it waits for, are ended at the limit of their
        // kind; the run goes on with its next step and tells nobody. A busy machine may end a script
        // at its limit before it has run a line, so nothing here asks what a script got done: each one
        // was started in its turn, what they wrote came in that order, each group of them was done long
        // before the minute that a single one of them takes by itself, and none of them is left.
        Stubs stubs;
        const QByteArray hang = "sleep 60 &\necho partial\nwait\n";
        stubs.Write(stubs.Script(192), "192", hang);
        stubs.Write(stubs.Script(198), "198");
        stubs.Write(stubs.Script(220), "220", hang);
        stubs.Write(stubs.Script(221), "221", hang);
        stubs.Write(stubs.Script(179), "179", hang);
        QVERIFY(!Launch());
        Dialogs dialogs;
        RowProcesses row;
        OpenedFiles opened(QFileInfo(stubs.Script(192)).absolutePath());
        constexpr int kMinuteMs = 60000;
        QElapsedTimer clock;

        // A text script is given its own, shorter limit (the action limit here is longer than the
        // script would run), and what it wrote before it was ended is not its text.
        Process::SetTimeLimits(120s, 300ms);
        clock.start();
        QCOMPARE(Actions::FolderLabel({stubs.home.Path()}), QString());
        QCOMPARE(Actions::LoginItem(), QString());
        QVERIFY2(clock.elapsed() < kMinuteMs, qPrintable(QString::number(clock.elapsed())));
        // What was sent SIGKILL may take a busy machine a while to be gone.
        QVERIFY2(QTest::qWaitFor([&row] { return row.Running().isEmpty(); }, kWaitMs),
                 qPrintable(row.Running()));

        Process::SetTimeLimits(300ms, 120s);
        clock.restart();
        Actions::a04Trash();
        Window1().RunButton1->click();
        QVERIFY2(clock.elapsed() < kMinuteMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(QTest::qWaitFor([&row] { return row.Running().isEmpty(); }, kWaitMs),
                 qPrintable(row.Running()));

        QCOMPARE(opened.Names(QRegularExpression("[0-9]+")),
                 QStringList({"220", "221", "179", "192", "198"}));
        const QStringList log = stubs.Log();
        QVERIFY2(InOrderOf(log, {"220|" + stubs.home.Path(), "221", "179", "192", "198"}),
                 qPrintable(log.join(u'\n')));
        QVERIFY(dialogs.shown.isEmpty());
    }

    void lateProgramsCleanUp_data() {
        QTest::addColumn<bool>("waited");       // run as an action (waited for) or on the event loop
        QTest::addColumn<QByteArray>("script"); // what it does before it is ready and waits
        QTest::addColumn<bool>("cleansUp");     // whether it has a clean-up that must run
        // A program of its group that waits with it and, like the program, gets SIGTERM.
        const QByteArray waiting = "sleep 60 &\n";
        const QByteArray traps = "trap 'echo done > \"$0.cleaned\"; exit 0' TERM\n" + waiting;
        const QByteArray ignores = "trap '' TERM\n" + waiting;
        // It cleans up and ends, but leaves a program of its group that does not end on SIGTERM.
        const QByteArray leaves =
            "sh -c 'trap \"\" TERM; exec sleep 60' &\ntrap 'echo done > \"$0.cleaned\"; exit 0' TERM\n";
        for (const bool waited : {true, false}) {
            const char* how = waited ? "action, " : "event loop, ";
            QTest::addRow("%strap TERM", how) << waited << traps << true;
            QTest::addRow("%signore TERM", how) << waited << ignores << false;
            QTest::addRow("%sleave one that ignores TERM", how) << waited << leaves << true;
        }
    }
    void lateProgramsCleanUp() {
        // A program past its time limit is sent SIGTERM with its process group, so that a clean-up
        // of its own (a half-written file removed) runs; whatever of the group does not end then is
        // ended by SIGKILL a little later. Nothing is left running, and everything is waited for, well
        // before the minute that the programs would take if they were left to end by themselves: the
        // limit and the grace take three seconds, and the rest is for a busy machine.
        // A busy machine may end the script at its limit before it has set its trap or started its
        // program: its clean-up is asked for only when it said that it was ready, which it does once
        // both are done.
        QFETCH(bool, waited);
        QFETCH(QByteArray, script);
        QFETCH(bool, cleansUp);
        Stubs stubs;
        RowProcesses row;
        const QString path = stubs.Script(208);
        MakeFile(path, "#!/bin/sh\n" + script + "echo > \"$0.ready\"\nwait\n", true);
        QTRY_COMPARE_WITH_TIMEOUT(Process::Unwaited(), 0, kWaitMs);
        const int boundMs = 30000;
        QElapsedTimer clock;
        clock.start();
        const auto left = [&clock, boundMs] { return int(qMax(qint64(0), boundMs - clock.elapsed())); };
        const auto cleaned = [&path] { return QFile::exists(path + ".cleaned"); };
        if (waited) {
            Process::SetTimeLimits(1s, 1s);
            ScriptRunner::Run(208);
            // The action is over only once the program has ended.
            if (QFile::exists(path + ".ready")) QCOMPARE(cleaned(), cleansUp);
        } else {
            Process::Child child;
            QSignalSpy ended(&child, &Process::Child::Ended);
            QCOMPARE(child.Start(path, {}, 1s), 0);
            QVERIFY(ended.wait(left()));
            QCOMPARE(ended.first().last().toInt(), -1);
            QVERIFY(!child.Running());
        }
        QVERIFY2(QTest::qWaitFor([&row] { return row.Running().isEmpty(); }, left()),
                 qPrintable(row.Running()));
        QTRY_COMPARE_WITH_TIMEOUT(Process::Unwaited(), 0, left());
        QVERIFY2(clock.elapsed() <= boundMs, qPrintable(QString("it took %1 ms").arg(clock.elapsed())));
        QCOMPARE(ZombieChildren(), 0);
        // Whatever it got to, nothing else writes the file; once it was ready, its trap was set.
        if (!cleansUp || QFile::exists(path + ".ready"))
            QCOMPARE(cleaned(), cleansUp);
        else
            qInfo("ended before it was ready: its clean-up was not asked for");
    }

    void detachedProgramDoesNotHoldUp() {
        // A script that leaves a program of its own running, in a session of its own, is done when it
        // ends, even though that program still holds its output open.
        Stubs stubs;
        const QString script = stubs.Script(220);
        stubs.Write(script, "220",
                    "setsid sh -c 'echo $$ > \"$1\"; exec sleep 60' sh \"$0.pid\" &\nprintf '4\\n'\n");
        bool timedOut = true;
        QCOMPARE(Process::Run(script, {}, 20s, &timedOut), QByteArray("4\n"));
        QVERIFY(!timedOut);
        QTRY_VERIFY_WITH_TIMEOUT(PidIn(script + ".pid") > 0, kWaitMs);
        const qint64 detached = PidIn(script + ".pid");
        QVERIFY(ProcessRunning(detached)); // left alone
        ::kill(pid_t(detached), SIGKILL);
    }

    // ---- Children and what they are given ----

    void waitedChild() {
        // Output read whole (more than a pipe holds), the input at its end, the error not read, no
        // descriptor of ours besides the three standard ones.
        const int leaked = ::open("/dev/null", O_RDONLY); // without close-on-exec
        auto close = qScopeGuard([leaked] { ::close(leaked); });
        const QByteArray output = Process::Run(
            "/bin/sh",
            {"-c",
             "read line; echo \"read:$?\"; echo to-stderr >&2; ls /proc/self/fd | tr '\\n' ' '; echo; "
             "head -c 300000 /dev/zero | tr '\\0' x; echo; printf '%s|' \"$@\"",
             "sh", "a b", "'q'", "$(x)", "-v"},
            20s);
        const QList<QByteArray> lines = output.split('\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QByteArray("read:1"));
        QCOMPARE(lines[1], QByteArray("0 1 2 3 ")); // 3: the folder that ls reads
        QCOMPARE(lines[2], QByteArray(300000, 'x'));
        QCOMPARE(lines[3], QByteArray("a b|'q'|$(x)|-v|"));

        // A program that writes without end is bounded by what is kept of it.
        QCOMPARE(Process::Run("/bin/sh", {"-c", "head -c 6000000 /dev/zero"}, 20s).size(), 4 << 20);

        bool timedOut = true;
        QCOMPARE(Shell::Execute("sh", {"-c", "printf 'on PATH'"}), QString("on PATH"));
        Process::Run("/bin/sh", {"-c", "exit 3"}, 20s, &timedOut);
        QVERIFY(!timedOut); // a status is no error
    }

    void childrenStartAlike_data() {
        QTest::addColumn<bool>("waited");
        QTest::newRow("waited") << true;
        QTest::newRow("not waited") << false;
    }
    void childrenStartAlike() {
        // Waited for or not, a child inherits none of this thread's signal settings (signals ignored,
        // a signal blocked), reads its input at its end, holds no descriptor of ours besides the
        // standard ones, and runs in a process group (waited) or a session (not waited) of its own.
        QFETCH(bool, waited);
        Stubs stubs;
        const int ignored[] = {SIGPIPE, SIGHUP, SIGRTMIN + 3};
        struct sigaction ignore = {}, before[3];
        ignore.sa_handler = SIG_IGN;
        for (int i = 0; i < 3; ++i)
            QCOMPARE(::sigaction(ignored[i], &ignore, &before[i]), 0);
        sigset_t blocked, mask;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR2);
        pthread_sigmask(SIG_BLOCK, &blocked, &mask);
        const int leaked = ::open("/dev/null", O_RDONLY); // without close-on-exec
        // Our input a pipe that never ends, so that a child given it would show it.
        int input[2];
        QCOMPARE(::pipe(input), 0);
        const int ownInput = ::dup(STDIN_FILENO);
        ::dup2(input[0], STDIN_FILENO);
        auto restore = qScopeGuard([&] {
            for (int i = 0; i < 3; ++i)
                ::sigaction(ignored[i], &before[i], nullptr);
            pthread_sigmask(SIG_SETMASK, &mask, nullptr);
            ::dup2(ownInput, STDIN_FILENO);
            for (int fd : {leaked, input[0], input[1], ownInput})
                ::close(fd);
        });

        // The shell tells its descriptors, input, group and session; cp copies the kernel's account
        // of itself (a shell would clear the blocked signals it was given).
        const QString report = stubs.home.Path("report.txt"), status = stubs.home.Path("status.txt");
        const QStringList shell = {
            "-c",
            "exec >\"$1\"; ls /proc/self/fd | tr '\\n' ' '; echo; readlink /proc/self/fd/0; "
            "echo \"$$ $(cut -d' ' -f5,6 /proc/$$/stat)\"; echo end",
            "sh", report};
        const QStringList copy = {"/proc/self/status", status};
        if (waited) {
            Process::Run("/bin/sh", shell, 20s);
            Process::Run("cp", copy, 20s);
        } else {
            QCOMPARE(Process::Start("/bin/sh", shell), 0);
            QCOMPARE(Process::Start("cp", copy), 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(stubs.home.ReadFile(report).endsWith("end\n"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(stubs.home.ReadFile(status).contains("nonvoluntary_ctxt_switches"), kWaitMs);
        const QList<QByteArray> lines = stubs.home.ReadFile(report).split('\n');
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QByteArray("0 1 2 3 ")); // 3: the folder that ls reads
        QCOMPARE(lines[1], QByteArray("/dev/null"));
        const QList<QByteArray> ids = lines[2].split(' '); // the shell's process, group and session
        QCOMPARE(ids.size(), 3);
        QCOMPARE(ids[1], ids[0]);
        QCOMPARE(ids[2], waited ? QByteArray::number(getsid(0)) : ids[0]);
        const QByteArray account = stubs.home.ReadFile(status);
        QVERIFY2(account.contains("\nSigBlk:\t0000000000000000\n"), account.constData());
        QVERIFY2(account.contains("\nSigIgn:\t0000000000000000\n"), account.constData());
    }

    void pathSearch_data() {
        QTest::addColumn<QString>("first"); // what the first folder on PATH holds under the name
        QTest::addColumn<bool>("second");   // whether the second folder holds the program
        QTest::addColumn<int>("error");     // what the start gives
        QTest::addColumn<QString>("started");
        QTest::newRow("first found") << "program" << true << 0 << "first";
        QTest::newRow("first may not run") << "text" << true << 0 << "second";
        QTest::newRow("first a folder") << "folder" << true << 0 << "second";
        QTest::newRow("none may run") << "text" << false << EACCES << "";
        QTest::newRow("nowhere") << "" << false << ENOENT << "";
        QTest::newRow("first not a program") << "text +x" << true << ENOEXEC << "";
    }
    void pathSearch() {
        // A name without a slash is looked for in each folder of PATH in turn, as a shell does: a
        // folder whose file may not run is passed over, a file that is no program ends the search.
        QFETCH(QString, first);
        QFETCH(bool, second);
        QFETCH(int, error);
        QFETCH(QString, started);
        Stubs stubs;
        const QString one = stubs.home.Path("one/tool"), two = stubs.home.Path("two/tool");
        QDir().mkpath(stubs.home.Path("one"));
        QDir().mkpath(stubs.home.Path("two"));
        qputenv("PATH", stubs.home.Path("one").toUtf8() + ":" + stubs.home.Path("two").toUtf8());
        if (first == "program")
            stubs.Write(one, "first");
        else if (first == "folder")
            QDir().mkpath(one);
        else if (first.startsWith("text"))
            MakeFile(one, "not a program\n", first.endsWith("+x"));
        if (second) stubs.Write(two, "second");

        QCOMPARE(Process::Start("tool", {}), error);
        if (error) QVERIFY_THROWS_EXCEPTION(ProgramError, Process::Run("tool", {}, 20s));
        QCOMPARE(stubs.SortedLogOf(started.isEmpty() ? 0 : 1),
                 started.isEmpty() ? QStringList() : QStringList{started});
    }

    void unstartable_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("executable");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("not executable") << QByteArray("#!/bin/sh\n") << false;
        QTest::newRow("not a program") << QByteArray("plain text\n") << true;
    }
    void unstartable() {
        QFETCH(QByteArray, content);
        QFETCH(bool, executable);
        Stubs stubs;
        QTRY_COMPARE(Process::Unwaited(), 0);
        const QString program = stubs.home.Path("program");
        if (!content.isEmpty()) MakeFile(program, content, executable);
        QVERIFY_THROWS_EXCEPTION(ProgramError, Process::Run(program, {}, 20s));
        QVERIFY(Process::Start(program, {}) != 0);
        QVERIFY_THROWS_EXCEPTION(ProgramError, Shell::Execute(program, {}));
        QCOMPARE(ZombieChildren(), 0); // the children that could not start their program were waited for
    }

    void endedChildrenAreWaitedFor() {
        // Children that are not waited for are reaped at the next start, with no event loop turning,
        // and soon by themselves while one turns: a run of many rows leaves no zombie behind.
        Stubs stubs;
        QVERIFY(Process::Unwaited() == 0 ||
                QTest::qWaitFor([] { return Process::Unwaited() == 0; }, kWaitMs));
        for (int i = 0; i < 10; ++i)
            QCOMPARE(Process::Start("/bin/sh", {"-c", "exit 0"}), 0);
        QElapsedTimer clock;
        clock.start();
        while (ZombieChildren() < Process::Unwaited() && clock.elapsed() < 20000)
            QThread::msleep(10); // no event loop: every child left has ended and is a zombie
        QVERIFY(ZombieChildren() >= 1);
        QCOMPARE(ZombieChildren(), Process::Unwaited());
        QCOMPARE(Process::Start("/bin/sh", {"-c", "exit 0"}), 0);
        QVERIFY(ZombieChildren() <= 1);
        QTRY_COMPARE_WITH_TIMEOUT(Process::Unwaited(), 0, kWaitMs); // the last one too, once it has ended
        QCOMPARE(ZombieChildren(), 0);

        stubs.WriteTool("xdg-open");
        const QString program = stubs.home.Path("Apps/quick");
        stubs.Write(program, "quick");
        QVERIFY(!Launch());
        QStringList urls;
        for (int i = 0; i < 40; ++i)
            urls << "http://example.invalid/" + QString::number(i);
        AddRows(Window1().ListboxG1, urls);
        AddRows(Window1().ListboxD1, QStringList(20, program));
        Window1().RunButton1->click();
        QCOMPARE(stubs.SortedLogOf(60).size(), 60);
        QTRY_COMPARE_WITH_TIMEOUT(Process::Unwaited(), 0, kWaitMs);
        QCOMPARE(ZombieChildren(), 0);
    }

    // ---- A child that the event loop waits on ----

    void childOnTheEventLoop() {
        // Started as every waited child is (no descriptor of ours, a process group of its own), its
        // output read as it comes (more than a pipe holds) and its exit status reported.
        Stubs stubs;
        const int leaked = ::open(QFile::encodeName(stubs.home.Path()).constData(), O_RDONLY);
        auto close = qScopeGuard([leaked] { ::close(leaked); });
        Process::Child child;
        QSignalSpy ended(&child, &Process::Child::Ended);
        QCOMPARE(
            child.Start("/bin/sh",
                        {"-c", "ls /proc/self/fd | tr '\\n' ' '; echo; cut -d' ' -f5 /proc/$$/stat; echo $$; "
                               "yes x | head -c 300000; exit 3"},
                        20s),
            0);
        QVERIFY(child.Running() && child.Pid() > 0);
        QCOMPARE(child.Start("/bin/sh", {"-c", "exit 0"}, 20s), EBUSY); // one at a time
        QVERIFY(ended.wait(20000));
        QVERIFY(!child.Running());
        const QList<QByteArray> lines = ended.first().first().toByteArray().split('\n');
        QCOMPARE(lines.value(0), QByteArray("0 1 2 3 ")); // 3: the folder that ls reads
        QCOMPARE(lines.value(1), lines.value(2));         // the leader of its own process group
        QCOMPARE(lines.mid(3).join('\n').size(), 300000);
        QCOMPARE(ended.first().last().toInt(), 3);

        // One that does not end by its limit is ended with what it started, as not having exited, and
        // what it wrote before then comes with its end. A busy machine may end it before it has written
        // anything: it writes the same to a file afterwards, which tells what it got to.
        ended.clear();
        const QString told = stubs.home.Path("told");
        RowProcesses row;
        QElapsedTimer clock;
        clock.start();
        // Well before the five minutes that what it started would hold its output open.
        QCOMPARE(
            child.Start("/bin/sh", {"-c", "sleep 300 & echo $!; echo $! > \"$1\"; wait", "sh", told}, 2s), 0);
        QVERIFY(ended.wait(90000));
        QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(ended.first().last().toInt(), -1);
        QVERIFY2(QTest::qWaitFor([&row] { return row.Running().isEmpty(); }, kWaitMs),
                 qPrintable(row.Running()));
        const QByteArray written = stubs.home.ReadFile(told);
        if (!written.isEmpty()) QCOMPARE(ended.first().first().toByteArray(), written);

        // Killed: gone at once, its end never reported, and waited for all the same.
        ended.clear();
        QCOMPARE(child.Start("/bin/sh", {"-c", "sleep 300"}, 20s), 0);
        const qint64 pid = child.Pid();
        child.Kill();
        QVERIFY(!child.Running());
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessRunning(pid), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(Process::Unwaited(), 0, kWaitMs);
        QCOMPARE(ZombieChildren(), 0);
        QTest::qWait(100);
        QCOMPARE(ended.size(), 0);

        // A program that cannot be started is told at once, and nothing is reported later.
        QCOMPARE(child.Start(stubs.home.Path("missing"), {}, 20s), ENOENT);
        QVERIFY(!child.Running());
        QTest::qWait(100);
        QCOMPARE(ended.size(), 0);
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("TREVINDO_TEST_KEY_CHILD")) return CheckKeyTakenAtStart();
    TestKit::PrepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevindo"));
    TestProcess tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_process.moc"

// Start-up, the settings store, the preferences file and the page and list loaders and savers, driven
// through the real program in this process with a real encrypted settings file in a temporary home.

#include "TestKit.h"

#include "actions/AutoRunThread.h"
#include "core/App.h"
#include "core/FileTypes.h"
#include "core/Module1.h"
#include "core/Preferences.h"
#include "core/Schema.h"
#include "platform/Clock.h"
#include "platform/ListBox.h"
#include "platform/Numbers.h"
#include "platform/SafeFile.h"
#include "platform/SafePath.h"
#include "platform/Screens.h"
#include "windows/main/Window1.h"
#include "windows/preferences/WindowP.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSlider>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace TestKit;

namespace {

// Adds a row to a list table as the program's own inserts do.
void InsertListRow(const Home& home, const QString& table, const QList<QPair<QString, QString>>& record) {
    auto db = OpenDatabase(home);
    QVERIFY(db);
    QVERIFY2(db->InsertRecord(table, record), qPrintable(db->ErrorMessage()));
}

QStringList PreferenceLines(const Home& home) {
    QString text = QString::fromUtf8(home.ReadFile(home.PreferencesFile()));
    if (text.endsWith(u'\n')) text.chop(1);
    return text.split(u'\n');
}

QPoint WindowPosition(QWidget& w) {
    return w.geometry().topLeft();
}

int Mode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The owner of what stands at a path, the path itself not followed.
uid_t Owner(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

// A user other than the one that runs the tests, who owns what another user leaves in a folder that
// others may write. Only root can make things of another user's here.
constexpr uid_t kOtherUser = 65534; // nobody

// Sets the process's umask for as long as it lives.
class Umask {
public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }

private:
    mode_t old_;
};

// What stands at a path, the path itself not followed: "file", "link", "pipe", "folder", "device", or
// the empty text for nothing.
QString Kind(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return {};
    if (S_ISREG(st.st_mode)) return QStringLiteral("file");
    if (S_ISLNK(st.st_mode)) return QStringLiteral("link");
    if (S_ISFIFO(st.st_mode)) return QStringLiteral("pipe");
    if (S_ISDIR(st.st_mode)) return QStringLiteral("folder");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return QStringLiteral("device");
    return QStringLiteral("other");
}

// The names in a folder, hidden ones too, sorted.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The changes made to the entries of a folder while one lives: the names created in it, and the names
// whose mode, owner or times were changed. An entry made and never changed afterwards had its mode from
// its first byte.
class FolderEvents {
public:
    explicit FolderEvents(const QString& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        watch_ = ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_CREATE | IN_ATTRIB);
    }
    ~FolderEvents() { ::close(fd_); }
    bool Watching() const { return fd_ >= 0 && watch_ >= 0; }
    QStringList Created() {
        Read();
        return created_;
    }
    QStringList Changed() {
        Read();
        return changed_;
    }

private:
    void Read() {
        alignas(inotify_event) char buffer[8192];
        ssize_t size;
        while ((size = ::read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                const QString name = event->len ? QFile::decodeName(event->name) : QString();
                if (event->mask & IN_CREATE) created_ << name;
                if ((event->mask & IN_ATTRIB) && !changed_.contains(name)) changed_ << name;
                at += sizeof(inotify_event) + event->len;
            }
        }
    }
    int fd_;
    int watch_ = -1;
    QStringList created_, changed_;
};

// Keeps a named pipe from holding the test up, and tells whether something wrote into it: a reader holds
// it open from the start, so that a writer never waits for one, and what a writer leaves in the pipe (or
// the writer itself, still there) shows afterwards, however long the writing took. Anything but a pipe
// is left alone.
class PipeUnblocker {
public:
    explicit PipeUnblocker(const QString& pipe) {
        if (Kind(pipe) == QLatin1String("pipe"))
            fd_ = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~PipeUnblocker() {
        if (fd_ >= 0) ::close(fd_);
    }
    PipeUnblocker(const PipeUnblocker&) = delete;
    PipeUnblocker& operator=(const PipeUnblocker&) = delete;
    // Whether something wrote into the pipe or holds it open for writing: with no writer and nothing
    // left in it, the read finds its end.
    bool Written() const {
        if (fd_ < 0) return false;
        char byte;
        const ssize_t got = ::read(fd_, &byte, 1);
        return got > 0 || (got < 0 && errno == EAGAIN);
    }

private:
    int fd_ = -1;
};

// ---- A write on a full disk, in a process of its own ----
//
// The test program, run as "--full-disk WAY VIA", is the program on a file system that is full or that
// refuses writes. Its home is the test's (HOME, XDG_CONFIG_HOME). It starts with "Preferences.txt"
// holding kOldPreferences, lets the user change an option, makes every write fail (WAY: "full" fills
// the file system, which the caller has mounted small for it; "limit" lowers the largest file size
// this process may write), writes the preferences (VIA: "quit" closes the main window, "close" presses
// the Preferences window's Close) and prints what followed, one line each:
//   status: the exit status the program quits with, or "running"
//   shown: the main window is shown ("1") or not ("0")
//   messages: the messages shown, each percent-encoded, joined by "|"
//   file: "Preferences.txt" as it now is, in hexadecimal
//   entries: the names in the settings folder, joined by "|"
const char kFullDiskOption[] = "--full-disk";
const QByteArray kOldPreferences = "100\n200\n\n\n\n0\n\n\n\n\n\n\n\n";

bool MakeWritesFail(const QString& way, const QString& folder) {
    if (way == QLatin1String("limit")) {
        // Beyond the limit a write fails with EFBIG instead of stopping the process.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
        limit.rlim_cur = 8;
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    const int fd =
        ::open(QFile::encodeName(folder + "/filler").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const QByteArray block(64 * 1024, 'x');
    for (qsizetype size = block.size(); size > 0; size /= 2)
        while (::write(fd, block.constData(), size_t(size)) > 0) {
        }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

int FullDiskChild(int argc, char** argv) {
    TestKit::PrepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevindo"));
    const QString way = QString::fromLocal8Bit(argv[2]);
    const QString via = QString::fromLocal8Bit(argv[3]);
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString settings = config + "/Trevindo";
    QDir().mkpath(settings);
    {
        QFile old(settings + "/Preferences.txt");
        if (!old.open(QIODevice::WriteOnly) || old.write(kOldPreferences) != kOldPreferences.size()) return 2;
    }
    Dialogs dialogs;
    if (Launch()) return 3;
    WindowP().CheckBoxA3->setChecked(true);
    if (via == QLatin1String("close")) Window1().PrefButton1->click();
    if (!MakeWritesFail(way, config)) return 4;
    if (via == QLatin1String("close"))
        WindowP().CloseButton1->click();
    else
        Window1().close();
    QStringList messages;
    for (const QString& message : dialogs.Messages())
        messages << QString::fromLatin1(QUrl::toPercentEncoding(message));
    QFile file(settings + "/Preferences.txt");
    const QByteArray now = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    std::printf("%s\n%d\n%s\n%s\n%s\n",
                App().Quitting() ? qPrintable(QString::number(App().ExitStatus())) : "running",
                Window1().isVisible() ? 1 : 0, qPrintable(messages.join(u'|')), now.toHex().constData(),
                qPrintable(Entries(settings).join(u'|')));
    std::fflush(stdout);
    Quit();
    return 0;
}

} // namespace

class TestCore : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        Quit();
        Screens::SetAvailableAreas({});
    }

    void firstLaunchMakesSettings() {
        Home home;
        Dialogs dialogs;
        QVERIFY(!Launch());
        QVERIFY(dialogs.shown.isEmpty());

        QCOMPARE(home.ReadFile(home.PreferencesFile()), QByteArray());
        QVERIFY(QFile::exists(home.SettingsFolder() + "/More.txt"));
        QCOMPARE(home.ReadFile(home.SettingsFolder() + "/More.txt"), QByteArray());
        // Enciphered: the file does not start as a plain database does.
        const QByteArray head = home.ReadFile(home.DatabaseFile()).left(16);
        QCOMPARE(head.size(), 16);
        QVERIFY(head != QByteArray("SQLite format 3\0", 16));

        auto db = OpenDatabase(home);
        QVERIFY(db);
        auto master = db->SQLSelect("SELECT sql FROM sqlite_master WHERE type='table' ORDER BY rowid");
        QVERIFY(master);
        QStringList created;
        for (; !master->AtEnd(); master->MoveNext())
            created << master->Field(0);
        QStringList expected;
        // The engine keeps a statement's text as written but for its leading keywords.
        for (const char* statement : Schema::kCreateStatements)
            expected << QString::fromUtf8(statement).replace(0, 12, "CREATE TABLE");
        QCOMPARE(created, expected);
        QVERIFY(created[2].endsWith(
            "(ID Integer NOT NULL PRIMARY KEY,f1 Text, f2 Text, fName Text, fAddress Text, "
            "fEnable Text, theDate Date, theTime Timestamp)"));

        const std::pair<const char*, int> defaults[] = {{"System1", 41}, {"System2", 38}, {"myApps", 38}};
        for (const auto& [table, dataColumns] : defaults) {
            auto rs = db->SQLSelect(QStringLiteral("SELECT * FROM %1").arg(table));
            QVERIFY(rs);
            QCOMPARE(rs->RecordCount(), 1);
            QCOMPARE(rs->FieldCount(), dataColumns + 3);
            for (int i = 1; i <= dataColumns; ++i)
                QCOMPARE(rs->Field(i), QStringLiteral("0"));
            QVERIFY(!rs->Field("theDate").isEmpty());
            QVERIFY(!rs->Field("theTime").isEmpty());
        }
        for (const char* table : {"xFolders", "xApps", "xLabels", "xURLs"})
            QCOMPARE(ReadColumn(home, table, "count(*)"), QStringLiteral("0"));

        // The empty preferences file: Desktop, default position, every option off and mirror empty.
        class WindowP& p = WindowP();
        QCOMPARE(p.DefaultFieldA1->text(), home.Desktop());
        QCOMPARE(p.DefaultFieldA1->toolTip(), home.Desktop());
        QVERIFY(!Window1().ThreadA1->IsRunning());
        QCOMPARE(App().MyValue10, 0);
        const QPoint expectedPosition = DefaultWindowPosition();
        QCOMPARE(WindowPosition(Window1()), expectedPosition);
        QCOMPARE(WindowPosition(p), expectedPosition);
        QCOMPARE(p.ExFieldA1->text(), QString::number(expectedPosition.x()));
        QCOMPARE(QPoint(Module1::WindowLeft, Module1::WindowTop), expectedPosition);
        for (QLineEdit* mirror : {p.EditFieldA1, p.EditFieldA2, p.EditFieldA6, p.EditFieldA10})
            QCOMPARE(mirror->text(), QString());
        QCOMPARE(Window1().WinFieldP->text(), QStringLiteral("1"));
        QCOMPARE(Window1().windowTitle(), QStringLiteral("Trevindo"));
    }

    void missingFilesAreMadeAgain() {
        Home home;
        QVERIFY(!Launch());
        Quit();
        QFile::remove(home.PreferencesFile());
        QFile::remove(home.SettingsFolder() + "/More.txt");
        SetColumns(home, "System1", {{"a10", "1"}});
        QVERIFY(!Launch());
        QVERIFY(QFile::exists(home.PreferencesFile()));
        QVERIFY(QFile::exists(home.SettingsFolder() + "/More.txt"));
        QVERIFY(Window1().CheckBoxA10->isChecked()); // the database stayed as it was
    }

    void unreadableDatabaseQuits_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("garbage");
        QTest::newRow("wrong key") << QByteArray("not the key") << false;
        QTest::newRow("not a database") << QByteArray() << true;
    }
    void unreadableDatabaseQuits() {
        QFETCH(QByteArray, key);
        QFETCH(bool, garbage);
        Home home;
        if (garbage) {
            home.WritePreferences("1\n");
            QFile file(home.DatabaseFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        } else {
            QVERIFY(!Launch());
            Quit();
            qputenv("TREVINDO_DB_KEY", key);
        }
        home.WritePreferences("100\n200\n\n\n\n\n\n\n1\n1\n");
        const QByteArray database = home.ReadFile(home.DatabaseFile());
        const QByteArray preferences = home.ReadFile(home.PreferencesFile());

        Dialogs dialogs;
        const std::optional<int> status = Launch();
        qputenv("TREVINDO_DB_KEY", ""); // the key read once is replaced by the built-in one again
        QVERIFY(status);
        QVERIFY(*status != 0);
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].message,
                 QStringLiteral("Database Error: 26\n\nfile is encrypted or is not a database"));
        QVERIFY(!Window1().ThreadA1->IsRunning()); // the preferences were not read
        Window1().close();                         // closing after the failure writes nothing
        QCOMPARE(home.ReadFile(home.DatabaseFile()), database);
        QCOMPARE(home.ReadFile(home.PreferencesFile()), preferences);
    }

    void readsPreferences_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("autoRun");
        QTest::addColumn<int>("chime");
        QTest::addColumn<QString>("left"); // expected window left, or "default"
        QTest::addColumn<int>("top");
        QTest::addColumn<QString>("exField1"); // ExFieldA1 as read
        QTest::addColumn<bool>("confirmUrls"); // line 11

        QTest::newRow("13 lines") << QByteArray("100\n50\n\n\n\n\n\n\n1\n1\n1\n\n\n") << true << 1 << "100"
                                  << 50 << "100" << true;
        QTest::newRow("CR line ends")
            << QByteArray("100\r50\r\r\r\r\r\r\r1\r1\r1\r\r\r") << true << 1 << "100" << 50 << "100" << true;
        QTest::newRow("CRLF line ends") << QByteArray("100\r\n50\r\n\r\n\r\n\r\n\r\n\r\n\r\n1\r\n0\r\n1\r\n")
                                        << true << 0 << "100" << 50 << "100" << true;
        QTest::newRow("flag 01") << QByteArray("\n\n\n\n\n\n\n\n01\n") << true << 0 << "default" << 0 << ""
                                 << false;
        QTest::newRow("flag 1.0") << QByteArray("\n\n\n\n\n\n\n\n1.0\n") << true << 0 << "default" << 0 << ""
                                  << false;
        QTest::newRow("flag blank 1 blank")
            << QByteArray("\n\n\n\n\n\n\n\n 1 \n") << true << 0 << "default" << 0 << "" << false;
        QTest::newRow("flag yes") << QByteArray("\n\n\n\n\n\n\n\nyes\n") << false << 0 << "default" << 0 << ""
                                  << false;
        QTest::newRow("flag 2") << QByteArray("\n\n\n\n\n\n\n\n2\n2\n") << false << 2 << "default" << 0 << ""
                                << false;
        QTest::newRow("left only") << QByteArray("100\n") << false << 0 << "100" << 0 << "100" << false;
        QTest::newRow("top only") << QByteArray("\n50\n") << false << 0 << "0" << 50 << "" << false;
        QTest::newRow("negative left")
            << QByteArray("-20\n30\n") << false << 0 << "-20" << 30 << "-20" << false;
        QTest::newRow("5 lines") << QByteArray("10\n20\n1\n\n1\n") << false << 0 << "10" << 20 << "10"
                                 << false;
        QTest::newRow("14 lines: last block wins")
            << QByteArray("1\n2\n\n\n\n\n\n\n1\n1\n1\n\n\n77\n") << false << 0 << "77" << 0 << "77" << false;
        QTest::newRow("empty line after 13")
            << QByteArray("5\n6\n\n\n\n\n\n\n1\n\n\n\n\n\n") << false << 0 << "default" << 0 << "" << false;
        QTest::newRow("empty file") << QByteArray() << false << 0 << "default" << 0 << "" << false;
    }
    void readsPreferences() {
        QFETCH(QByteArray, file);
        QFETCH(bool, autoRun);
        QFETCH(int, chime);
        QFETCH(QString, left);
        QFETCH(int, top);
        QFETCH(QString, exField1);
        QFETCH(bool, confirmUrls);
        Home home;
        home.WritePreferences(file);
        QVERIFY(!Launch());
        class WindowP& p = WindowP();
        QCOMPARE(p.CheckBoxA6->isChecked(), autoRun);
        QCOMPARE(p.EditFieldA6->text(), autoRun ? QStringLiteral("1") : QString());
        QCOMPARE(Window1().ThreadA1->Starts(), autoRun ? 1 : 0);
        QCOMPARE(App().MyValue10, chime);
        QCOMPARE(p.CheckBoxA7->isChecked(), chime == 1);
        QCOMPARE(p.CheckBoxA8->isChecked(), confirmUrls);
        if (left == "default") {
            QCOMPARE(WindowPosition(Window1()), DefaultWindowPosition());
            QCOMPARE(p.ExFieldA1->text(), QString::number(DefaultWindowPosition().x()));
        } else {
            QCOMPARE(WindowPosition(Window1()), QPoint(left.toInt(), top));
            QCOMPARE(WindowPosition(p), QPoint(left.toInt(), top));
            QCOMPARE(p.ExFieldA1->text(), exField1);
            QCOMPARE(QPoint(Module1::WindowLeft, Module1::WindowTop), QPoint(left.toInt(), top));
        }
    }

    void exportFolder_data() {
        QTest::addColumn<QString>("line");     // relative to the home, or as is when it starts with "!"
        QTest::addColumn<QString>("expected"); // relative to the home
        QTest::newRow("empty") << "!"
                               << "Desktop";
        QTest::newRow("zero") << "!0"
                              << "Desktop";
        QTest::newRow("existing folder") << "Music"
                                         << "Music";
        QTest::newRow("existing file") << "Music/song.txt"
                                       << "Music/song.txt";
        QTest::newRow("missing folder") << "Gone"
                                        << "Desktop";
    }
    void exportFolder() {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        Home home;
        QDir().mkpath(home.Path("Music"));
        QFile song(home.Path("Music/song.txt"));
        QVERIFY(song.open(QIODevice::WriteOnly));
        song.close();
        const QString text = line.startsWith(u'!') ? line.mid(1) : home.Path(line);
        home.WritePreferences("1\n2\n\n" + text.toUtf8() + "\n");
        QVERIFY(!Launch());
        QCOMPARE(WindowP().DefaultFieldA1->text(), home.Path(expected));
    }

    // A "Preferences.txt" that the program never wrote (too big, a device, a pipe) is not read: it counts
    // as no file, and start-up neither hangs nor fills the memory. Another user's file, with a lease on
    // it, is set aside at start without being waited for, and the start goes on with a new file; nor
    // does the quit wait to write the user's own.
    void unusablePreferencesFileCountsAsNone_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("read");
        QTest::newRow("64 KiB") << "64 KiB" << true;
        QTest::newRow("one byte more") << "64 KiB + 1" << false;
        QTest::newRow("link to /dev/zero") << "zero" << false;
        QTest::newRow("named pipe") << "pipe" << false;
        QTest::newRow("another user's file with a lease on it") << "leased" << false;
    }
    void unusablePreferencesFileCountsAsNone() {
        QFETCH(QString, kind);
        QFETCH(bool, read);
        // How long the system lets a lease's holder take to give it up: what an open that waits for the
        // lease would take.
        int breakMs = 0;
        if (kind == "leased") {
            QFile breakTime("/proc/sys/fs/lease-break-time");
            if (breakTime.open(QIODevice::ReadOnly)) breakMs = breakTime.readAll().trimmed().toInt() * 1000;
            if (breakMs <= kWaitMs)
                QSKIP("the system breaks a lease sooner than this test waits for a start");
        }
        Home home;
        home.WritePreferences({});
        QVERIFY(QFile::remove(home.PreferencesFile()));
        const QByteArray lines = "200\n300\n\n\n\n\n\n\n1\n1\n\n\n1";
        int lease = -1;
        const auto letGo = qScopeGuard([&lease] {
            if (lease >= 0) ::close(lease);
            std::signal(SIGIO, SIG_DFL);
        });
        if (kind == "leased") {
            // Another user's file, which a settings folder that others may write lets be there.
            const QByteArray at = QFile::encodeName(home.PreferencesFile());
            QCOMPARE(::chmod(QFile::encodeName(home.SettingsFolder()).constData(), 0777), 0);
            home.WritePreferences(lines);
            if (::geteuid() != 0 || ::chown(at.constData(), kOtherUser, kOtherUser) != 0)
                QSKIP("only root can be another user here");
            QCOMPARE(::chmod(at.constData(), 0666), 0);
            // The lease's holder (this process) is told of an open that breaks the lease by SIGIO, which
            // would end the test; the opener would wait until the holder lets go, or the system's time
            // for it is up.
            std::signal(SIGIO, SIG_IGN);
            lease = ::open(at.constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(lease >= 0);
            QVERIFY2(::fcntl(lease, F_SETLEASE, F_WRLCK) == 0, std::strerror(errno));
        } else if (kind.startsWith("64 KiB")) {
            const int size = 64 * 1024 + (kind.endsWith("+ 1") ? 1 : 0);
            // Line 13 is padded with blanks, which reading trims.
            home.WritePreferences(lines + QByteArray(size - lines.size() - 1, ' ') + "\n");
            QCOMPARE(QFileInfo(home.PreferencesFile()).size(), size);
        } else if (kind == "zero") {
            QVERIFY(QFile::link("/dev/zero", home.PreferencesFile()));
        } else {
            QCOMPARE(::mkfifo(QFile::encodeName(home.PreferencesFile()).constData(), 0600), 0);
        }
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(!Launch());
        class WindowP& p = WindowP();
        if (read) {
            QCOMPARE(App().MyText13, QStringLiteral("1"));
            QCOMPARE(WindowPosition(Window1()), QPoint(200, 300));
            QVERIFY(p.CheckBoxA10->isChecked());
            QCOMPARE(Window1().ThreadA1->Starts(), 1);
            return;
        }
        for (const QString* line : {&App().MyText01, &App().MyText09, &App().MyText13})
            QCOMPARE(*line, QString());
        QCOMPARE(App().MyValue10, 0);
        QVERIFY(!p.CheckBoxA10->isChecked());
        QCOMPARE(Window1().ThreadA1->Starts(), 0);
        if (kind != "leased") {
            // Nothing is read or applied.
            QCOMPARE(p.ExFieldA1->text(), QString());
            QCOMPARE(p.DefaultFieldA1->text(), QString());
            return;
        }
        // Another user's file was set aside at start, unread and never waited for, as it stands (its
        // lease included); the start went on as with no file, which it made anew.
        const QString aside = home.PreferencesFile() + ".from-nobody";
        QCOMPARE(Owner(aside), kOtherUser);
        QCOMPARE(Owner(home.PreferencesFile()), ::geteuid());
        ::close(std::exchange(lease, -1));
        QCOMPARE(home.ReadFile(aside), lines);
        Window1().close();
        QCOMPARE(App().ExitStatus(), 0);
        // Well before the system would have ended the lease: nothing waited for it.
        QVERIFY2(elapsed.elapsed() < breakMs - 1000, qPrintable(QString::number(elapsed.elapsed())));
        QCOMPARE(Kind(home.PreferencesFile()), QStringLiteral("file"));
        QCOMPARE(Owner(home.PreferencesFile()), ::geteuid());
        QCOMPARE(Mode(home.PreferencesFile()), 0600);
        QCOMPARE(PreferenceLines(home).size(), kPreferenceLineCount);
    }

    // A kill while the preferences are written can leave the writer's temporary file behind (named
    // "Preferences.txt." and six letters or digits, where the file system cannot hold an unnamed
    // one); the next start removes it, and only such files.
    void leftoverTemporaryFilesAreRemoved() {
        Home home;
        home.WritePreferences("10\n20\n");
        const QStringList leftovers = {"Preferences.txt.Ab3xQ9", "Preferences.txt.000000"};
        QStringList others = {"Preferences.txt.bak", "Preferences.txt.Ab3xQ9.old", "Preferences.txt.Ab-xQ9",
                              "More.txt.Ab3xQ9", "Notes.txt"};
        for (const QString& name : leftovers + others) {
            QFile file(QDir(home.SettingsFolder()).absoluteFilePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("1\n2\n");
        }
        // Another user's file of that name, in a folder that others could write, is not the writer's.
        if (::geteuid() == 0) {
            const QString theirs = home.SettingsFolder() + "/Preferences.txt.Zz9Zz9";
            QFile file(theirs);
            QVERIFY(file.open(QIODevice::WriteOnly) && ::fchown(file.handle(), kOtherUser, kOtherUser) == 0);
            others << QFileInfo(theirs).fileName();
        }
        QVERIFY(!Launch());
        const QDir folder(home.SettingsFolder());
        for (const QString& name : leftovers)
            QVERIFY2(!folder.exists(name), qPrintable(name));
        for (const QString& name : others)
            QVERIFY2(folder.exists(name), qPrintable(name));
        QCOMPARE(App().MyText01, QStringLiteral("10"));
    }

    // The settings hold the user's paths and addresses: only the user may read them, whatever the
    // umask, also when a file is made again later. Each is private from the moment it is made: nothing
    // the program makes there has its mode changed afterwards (so a kill between the two could never
    // leave it open to others). The database engine's journal is its own and follows the database.
    void settingsArePrivate() {
        Home home;
        const Umask umask(022);
        const QString folder = home.SettingsFolder();
        {
            FolderEvents config(home.Path("config"));
            QVERIFY(config.Watching());
            QVERIFY(!Launch());
            QCOMPARE(config.Created(), QStringList({"Trevindo"}));
            QCOMPARE(config.Changed(), QStringList());
        }
        QCOMPARE(Mode(folder), 0700);
        for (const char* file : {"Preferences.txt", "More.txt", "Trevindo"})
            QCOMPARE(Mode(folder + "/" + file), 0600);

        Quit();
        QVERIFY(QFile::remove(home.PreferencesFile()));
        QVERIFY(QFile::remove(folder + "/More.txt"));
        QVERIFY(QFile::remove(home.DatabaseFile()));
        FolderEvents settings(folder);
        QVERIFY(settings.Watching());
        QVERIFY(!Launch());
        for (const char* file : {"Preferences.txt", "More.txt", "Trevindo"})
            QCOMPARE(Mode(folder + "/" + file), 0600);

        QVERIFY(QFile::remove(home.PreferencesFile())); // gone while the program runs
        Window1().FileQuit_Action();
        QCOMPARE(Mode(home.PreferencesFile()), 0600);
        // The engine's own files ("Trevindo-journal" and the like) are left out.
        const auto programs = [](QStringList names) {
            names.removeIf([](const QString& name) { return name.startsWith("Trevindo-"); });
            return names;
        };
        const QStringList made = programs(settings.Created());
        QCOMPARE(made.size(), 4);
        QCOMPARE(made.mid(0, 3), QStringList({"Preferences.txt", "More.txt", "Trevindo"}));
        QVERIFY2(made[3].startsWith("Preferences.txt."), qPrintable(made[3])); // the write, before its rename
        QCOMPARE(programs(settings.Changed()), QStringList());
    }

    // A first start cut short leaves the database file made but without tables, and an earlier version
    // made it with the engine's mode, open to everyone: the start that fills it makes it the user's alone.
    void databaseWithoutTablesIsMadePrivate() {
        Home home;
        const Umask umask(022);
        home.WritePreferences("");
        {
            QFile file(home.DatabaseFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(Mode(home.DatabaseFile()), 0644);
        QVERIFY(!Launch());
        QCOMPARE(Mode(home.DatabaseFile()), 0600);
        QCOMPARE(ReadColumn(home, "sqlite_master", "count(*)", "WHERE type='table'"), QStringLiteral("7"));
    }

    // First launch: the window is centred on the main screen's available area with its laid-out
    // 620 x 425 (the menu bar and toolbar inside the window are no part of it), whatever the area's
    // origin; a window that was never placed counts as inside the area.
    void firstLaunchCentresTheWindow_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("whole screen") << QRect(0, 0, 800, 600) << QPoint(90, 87);
        QTest::newRow("menu bar") << QRect(0, 22, 800, 577) << QPoint(90, 98);
        QTest::newRow("top panel") << QRect(0, 27, 1920, 1053) << QPoint(650, 341);
        QTest::newRow("dock on the left") << QRect(64, 0, 1856, 1080) << QPoint(682, 327);
    }
    void firstLaunchCentresTheWindow() {
        QFETCH(QRect, available);
        QFETCH(QPoint, expected);
        Home home;
        Screens::SetAvailableAreas({available});
        QVERIFY(!Launch());
        class WindowP& p = WindowP();
        QCOMPARE(WindowPosition(Window1()), expected);
        QCOMPARE(WindowPosition(p), expected);
        QCOMPARE(QPoint(p.ExFieldA1->text().toInt(), p.ExFieldA2->text().toInt()), expected);
        QCOMPARE(QPoint(Module1::WindowLeft, Module1::WindowTop), expected);
        QCOMPARE(DefaultWindowPosition(), expected);
        // Once placed, the window is taken where it stands: left of the area gives 480, 360.
        Window1().setGeometry(QRect(available.topLeft() - QPoint(1, 0), Window1().geometry().size()));
        QCOMPARE(DefaultWindowPosition(), QPoint(480, 360));
    }

    // A stored position that puts the window off every screen's available area (a monitor unplugged
    // since the last quit, a number far beyond any desktop) would leave it out of reach: it gets the
    // default position instead. Numbers of any size are bounded before use.
    void storedPositionOffEveryScreen_data() {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QPoint>("expected");
        const QPoint centred(90, 87);
        QTest::newRow("main screen") << QByteArray("100\n200\n") << true << QPoint(100, 200);
        QTest::newRow("second screen") << QByteArray("1000\n300\n") << true << QPoint(1000, 300);
        QTest::newRow("partly on a screen") << QByteArray("-300\n100\n") << true << QPoint(-300, 100);
        QTest::newRow("left of every screen") << QByteArray("-700\n100\n") << false << centred;
        QTest::newRow("right of every screen") << QByteArray("1900\n100\n") << false << centred;
        QTest::newRow("below every screen") << QByteArray("100\n800\n") << false << centred;
        QTest::newRow("huge") << QByteArray("99999999999\n99999999999\n") << false << centred;
        QTest::newRow("huge negative") << QByteArray("-99999999999\n5\n") << false << centred;
        QTest::newRow("largest integer") << QByteArray("2147483647\n2147483647\n") << false << centred;
        QTest::newRow("smallest integer") << QByteArray("-2147483648\n-2147483648\n") << false << centred;
    }
    void storedPositionOffEveryScreen() {
        QFETCH(QByteArray, lines);
        QFETCH(bool, kept);
        QFETCH(QPoint, expected);
        Home home;
        home.WritePreferences(lines);
        Screens::SetAvailableAreas({QRect(0, 0, 800, 600), QRect(800, 0, 1024, 768)});
        QVERIFY(!Launch());
        class WindowP& p = WindowP();
        QCOMPARE(WindowPosition(Window1()), expected);
        QCOMPARE(WindowPosition(p), expected);
        QCOMPARE(QPoint(Module1::WindowLeft, Module1::WindowTop), expected);
        const QStringList read = QString::fromUtf8(lines).split(u'\n');
        QCOMPARE(p.ExFieldA1->text(), kept ? read[0] : QString::number(expected.x()));
        QCOMPARE(p.ExFieldA2->text(), kept ? read[1] : QString::number(expected.y()));
        const QRect placed = Window1().geometry();
        QVERIFY(placed.right() > placed.left() && placed.bottom() > placed.top());
    }

    void defaultWindowPosition_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("window");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("centred") << QRect(0, 22, 800, 577) << QPoint(10, 30) << QPoint(90, 98);
        QTest::newRow("odd difference") << QRect(0, 0, 801, 600) << QPoint(0, 0) << QPoint(90, 87);
        QTest::newRow("left of the area") << QRect(0, 22, 800, 577) << QPoint(-1, 30) << QPoint(480, 360);
        QTest::newRow("above the area") << QRect(0, 22, 1920, 1080) << QPoint(10, 21) << QPoint(480, 360);
    }
    void defaultWindowPosition() {
        QFETCH(QRect, available);
        QFETCH(QPoint, window);
        QFETCH(QPoint, expected);
        QCOMPARE(DefaultWindowPosition(available, QSize(620, 425), window), expected);
    }

    void writesPreferences() {
        Home home;
        home.WritePreferences(QByteArray("1\n2\n\n\n\n\n\n\n\n\n\n1\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n12\n34\n"));
        QVERIFY(!Launch());
        class WindowP& p = WindowP();
        p.CheckBoxA3->setChecked(true);  // the user turns one option on...
        p.CheckBoxA9->setChecked(false); // ...and one that was read as on, off
        Window1().FileQuit_Action();
        const QStringList lines = PreferenceLines(home);
        QCOMPARE(lines.size(), 13);
        const QPoint at = WindowPosition(Window1());
        QCOMPARE(lines.mid(0, 2), QStringList({QString::number(at.x()), QString::number(at.y())}));
        QCOMPARE(at, QPoint(12, 34));
        QCOMPARE(lines[3], home.Desktop());
        QCOMPARE(lines[5], QStringLiteral("1"));
        QCOMPARE(lines[11], QString()); // line 12 of the last block was empty: never changed, written empty
        QVERIFY(!QFile::exists(home.PreferencesFile() + ".tmp"));
    }

    // Writing says whether the file was written: not when its folder has gone, so nothing is lost
    // silently, and the user learns why.
    void writingReportsWhetherItWrote() {
        Home home;
        QVERIFY(!Launch());
        QVERIFY(WindowP().RecordSettings());
        QCOMPARE(PreferenceLines(home).size(), 13);
        QVERIFY(QDir(home.SettingsFolder()).removeRecursively());
        Dialogs dialogs;
        QVERIFY(!WindowP().RecordSettings());
        QCOMPARE(dialogs.Messages(),
                 QStringList{PreferencesNotSaved("The settings folder " + home.SettingsFolder(),
                                                 "No such file or directory")});
        QVERIFY(!QFile::exists(home.PreferencesFile()));
    }

    // A write that fails half-way (a full disk at quit, or at the Preferences window's Close) keeps the
    // old "Preferences.txt" byte for byte, leaves nothing behind, and is reported: a message, and at quit
    // an exit status that is not 0. Run where writes really fail: on a small file system filled up (where
    // one can be mounted here) and past the largest file size the process may write.
    void fullDiskKeepsThePreferences_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("via");
        for (const char* way : {"full", "limit"})
            for (const char* via : {"quit", "close"})
                QTest::addRow("%s, %s", way, via) << way << via;
    }
    void fullDiskKeepsThePreferences() {
        QFETCH(QString, way);
        QFETCH(QString, via);
        Home home;
        QString program = QCoreApplication::applicationFilePath();
        QStringList arguments = {kFullDiskOption, way, via};
        if (way == "full") {
            // A small file system of its own for the settings, seen by the child alone and gone with it.
            QProcess probe;
            probe.start("unshare", {"-rm", "true"});
            if (!probe.waitForFinished(kWaitMs) || probe.exitStatus() != QProcess::NormalExit ||
                probe.exitCode() != 0)
                QSKIP("no mount namespace can be made here");
            const QString mount =
                "mount -t tmpfs -o size=1m tmpfs \"$1\" 2>/dev/null || exit 77; shift; exec \"$@\"";
            arguments = QStringList{"-rm", "sh", "-c", mount, "sh", home.Path("config"), program} + arguments;
            program = QStringLiteral("unshare");
        }
        QProcess child;
        child.start(program, arguments);
        QVERIFY(child.waitForFinished(60000));
        if (way == "full" && child.exitCode() == 77) QSKIP("no file system can be mounted here");
        QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
        const QList<QByteArray> out = child.readAllStandardOutput().split('\n');
        QVERIFY(out.size() >= 5);
        QCOMPARE(QByteArray::fromHex(out[3]), kOldPreferences);
        QCOMPARE(out[4], QByteArray("More.txt|Preferences.txt|Trevindo"));
        // What refused, and the system's reason.
        QCOMPARE(QUrl::fromPercentEncoding(out[2]),
                 PreferencesNotSaved("The file " + home.PreferencesFile(),
                                     way == "full" ? "No space left on device" : "File too large"));
        QCOMPARE(out[0], via == "quit" ? QByteArray("1") : QByteArray("running"));
        QCOMPARE(out[1], via == "quit" ? QByteArray("0") : QByteArray("1"));
    }

    // A write goes through a link only to a file: that file is replaced as a whole and the link stays (as
    // a dotfile manager keeps it). A link to anything else is replaced by the file, and what it led to
    // stays as it was; a pipe is never opened, so the write never waits for a reader. In a settings folder
    // that others may write, only the user's own link is followed (or root's: nobody else could have put
    // it there; not even the folder's owner, where that is another user), and another user's file there
    // gives the file that replaces it nothing of its own: what is written is the user's alone.
    void writesFollowLinksOnlyToFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("owner"); // of the file or link at the name: the user's when empty
        QTest::addColumn<bool>("followed");
        QTest::newRow("plain file") << "plain file"
                                    << "" << false;
        QTest::newRow("link to a file") << "link to a file"
                                        << "" << true;
        QTest::newRow("relative link to a link to a file") << "link to a link"
                                                           << "" << true;
        QTest::newRow("link to another user's link to a file") << "link to another user's link"
                                                               << "" << false;
        QTest::newRow("link to a pipe") << "pipe"
                                        << "" << false;
        QTest::newRow("link to a folder") << "folder"
                                          << "" << false;
        QTest::newRow("dangling link") << "dangling"
                                       << "" << false;
        QTest::newRow("link in a loop") << "loop"
                                        << "" << false;
        QTest::newRow("link to a device") << "device"
                                          << "" << false;
        QTest::newRow("another user's file that others may write") << "plain file"
                                                                   << "another user" << false;
        QTest::newRow("another user's link to a file of the user's") << "link to a file"
                                                                     << "another user" << false;
        QTest::newRow("the folder owner's link to a file of the user's") << "link to a file"
                                                                         << "the folder's owner" << false;
    }
    void writesFollowLinksOnlyToFiles() {
        QFETCH(QString, kind);
        QFETCH(QString, owner);
        QFETCH(bool, followed);
        Home home;
        QVERIFY(!Launch());
        const QString prefs = home.PreferencesFile();
        const QString elsewhere = home.Path("dotfiles");
        QVERIFY(QDir().mkpath(elsewhere));
        const QString target = elsewhere + "/preferences";
        QVERIFY(QFile::remove(prefs));
        const auto readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        if (kind == "plain file") {
            home.WritePreferences("1\n2\n");
            // Another user's file is there only where others may write it.
            QVERIFY(QFile::setPermissions(
                prefs, owner.isEmpty() ? readable : readable | QFile::WriteGroup | QFile::WriteOther));
        } else if (kind.startsWith("link to a")) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("1\n2\n");
            file.close();
            QVERIFY(file.setPermissions(readable));
            if (kind == "link to a file") {
                QVERIFY(QFile::link(target, prefs));
            } else {
                const QByteArray hop = QFile::encodeName(elsewhere + "/hop");
                QCOMPARE(::symlink("preferences", hop.constData()), 0);
                QCOMPARE(::symlink("../../dotfiles/hop", QFile::encodeName(prefs).constData()), 0);
                // The second link put there by another user, where others may write.
                if (kind == "link to another user's link") {
                    if (::geteuid() != 0 || ::lchown(hop.constData(), kOtherUser, kOtherUser) != 0)
                        QSKIP("only root can be another user here");
                    QCOMPARE(::chmod(QFile::encodeName(elsewhere).constData(), 0777), 0);
                }
            }
        } else {
            const QByteArray path = QFile::encodeName(target);
            if (kind == "pipe") QCOMPARE(::mkfifo(path.constData(), 0600), 0);
            if (kind == "folder") QVERIFY(QDir().mkdir(target));
            if (kind == "loop")
                QCOMPARE(::symlink(QFile::encodeName(prefs).constData(), path.constData()), 0);
            // The null device's numbers: whatever might reach it is lost, nothing else.
            if (kind == "device" && ::mknod(path.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
                QSKIP("no device can be made here");
            QVERIFY(QFile::link(target, prefs));
        }
        if (!owner.isEmpty()) {
            // A settings folder that others may write, where another user put the item; or, for the
            // folder's owner, one that the user may write in another user's folder.
            const QByteArray folder = QFile::encodeName(home.SettingsFolder());
            if (::geteuid() != 0 ||
                ::lchown(QFile::encodeName(prefs).constData(), kOtherUser, kOtherUser) != 0)
                QSKIP("only root can be another user here");
            QCOMPARE(::chmod(folder.constData(), 0777), 0);
            if (owner == "the folder's owner")
                QCOMPARE(::chown(folder.constData(), kOtherUser, kOtherUser), 0);
        }
        const QString before = Kind(target);
        const QByteArray targetBefore = before == "file" ? home.ReadFile(target) : QByteArray();
        const QStringList settingsBefore = Entries(home.SettingsFolder());
        const QStringList elsewhereBefore = Entries(elsewhere);
        WindowP().CheckBoxA3->setChecked(true);

        Dialogs dialogs;
        PipeUnblocker unblocker(target);
        Window1().close();
        QVERIFY2(!unblocker.Written(), "the preferences were written into the pipe");
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(App().ExitStatus(), 0);

        // Nothing left beside either file, and nothing added or taken away.
        QCOMPARE(Entries(home.SettingsFolder()), settingsBefore);
        QCOMPARE(Entries(elsewhere), elsewhereBefore);
        const QString written = followed ? target : prefs;
        QCOMPARE(Kind(written), QStringLiteral("file"));
        QCOMPARE(Owner(written), ::geteuid());
        const QStringList lines = QString::fromUtf8(home.ReadFile(written)).split(u'\n');
        QCOMPARE(lines.size(), 14);
        QCOMPARE(lines[5], QStringLiteral("1"));
        if (kind == "plain file") {
            // The user's file keeps its permissions; another user's gives none.
            QCOMPARE(Mode(prefs), owner.isEmpty() ? 0644 : 0600);
        } else if (followed) {
            QCOMPARE(Kind(prefs), QStringLiteral("link"));
            QCOMPARE(QFileInfo(prefs).canonicalFilePath(), QFileInfo(target).canonicalFilePath());
            QCOMPARE(Mode(target), 0644);
        } else {
            QCOMPARE(Mode(prefs), 0600);    // a new file, the user's alone
            QCOMPARE(Kind(target), before); // what the link led to is untouched
            if (before == "file") {
                QCOMPARE(home.ReadFile(target), targetBefore);
                QCOMPARE(Mode(target), 0644);
            }
            if (kind == "folder") QCOMPARE(Entries(target), QStringList());
        }
    }

    // A settings file is read only where it is a regular file of the user's or root's, reached through
    // nothing that another user could have put on the way: a link of theirs, at the name or further
    // along a link of the user's, or a folder of theirs. Anything else reads as no file.
    void readsTakeOnlyWhatIsTheUsersOwn_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("read");
        QTest::newRow("the user's file") << "file" << true;
        QTest::newRow("the user's link to a file of the user's") << "link" << true;
        QTest::newRow("the user's link to the user's link to a file") << "link, link" << true;
        QTest::newRow("another user's file") << "their file" << false;
        QTest::newRow("another user's link to a file of the user's") << "their link" << false;
        QTest::newRow("the user's link to another user's link to a file of the user's")
            << "link, their link" << false;
        QTest::newRow("the user's link into another user's folder") << "link, their folder" << false;
    }
    void readsTakeOnlyWhatIsTheUsersOwn() {
        QFETCH(QString, way);
        QFETCH(bool, read);
        if (::geteuid() != 0) QSKIP("only root can be another user here");
        QTemporaryDir dir;
        const QString folder = dir.path() + "/settings", dotfiles = dir.path() + "/dotfiles";
        const QString name = "Preferences.txt", at = folder + '/' + name;
        QVERIFY(QDir().mkdir(folder) && QDir().mkdir(dotfiles));
        const QByteArray lines = "10\n20\n";
        QFile file(way == "file" || way == "their file" ? at : dotfiles + "/preferences");
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(lines) == lines.size());
        file.close();
        const auto theirs = [](const QString& path) {
            return ::lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser) == 0;
        };
        if (way == "their file") QVERIFY(theirs(at));
        if (way == "link" || way == "their link") QVERIFY(QFile::link(dotfiles + "/preferences", at));
        if (way == "their link") QVERIFY(theirs(at));
        if (way.startsWith("link, ")) {
            QVERIFY(QFile::link(dotfiles + "/hop", at));
            if (way == "link, their folder") {
                QVERIFY(QFile::rename(dotfiles + "/preferences", dotfiles + "/hop"));
                QVERIFY(theirs(dotfiles));
            } else {
                QVERIFY(QFile::link("preferences", dotfiles + "/hop"));
                if (way == "link, their link") QVERIFY(theirs(dotfiles + "/hop"));
            }
        }
        const SafePath::Descriptor opened(
            ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY));
        QVERIFY(opened.valid());
        const std::optional<QByteArray> got = SafeFile::Read({opened.get(), name.toUtf8(), at}, 1024);
        QCOMPARE(got.has_value(), read);
        if (read) QCOMPARE(*got, lines);
    }

    // What is set aside takes the first free one of the names that say whose it was ("….from-nobody",
    // then "….2" … "….100"; the user's own "….set-aside" and so on), never one that something stands at
    // already: a file, a link that leads nowhere (which a plain rename would replace), an empty folder.
    // Past the numbers, a name that nobody can guess. Whatever stood at the names taken stays as it was.
    // `taken` lists the numbers taken ("1-100": every one); `aside` is the name given after "Trevindo."
    // (<random>: six letters or digits).
    void movingAsideTakesAFreeName_data() {
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("kind"); // what stands at the names taken: "file", "dead link", "folder"
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("aside");
        const auto row = [](const char* name, bool own, const char* kind, const char* taken,
                            const char* aside) {
            QTest::newRow(name) << own << QString::fromLatin1(kind) << QString::fromLatin1(taken)
                                << QString::fromLatin1(aside);
        };
        row("theirs, nothing taken", false, "file", "", "from-nobody");
        row("theirs, the first name taken", false, "file", "1", "from-nobody.2");
        row("theirs, the first and the third taken", false, "file", "1,3", "from-nobody.2");
        row("theirs, the first two taken by links that lead nowhere", false, "dead link", "1,2",
            "from-nobody.3");
        row("theirs, the first taken by an empty folder", false, "folder", "1", "from-nobody.2");
        row("theirs, every numbered name taken", false, "file", "1-100", "from-nobody.<random>");
        row("theirs, every numbered name taken by links that lead nowhere", false, "dead link", "1-100",
            "from-nobody.<random>");
        row("the user's own, nothing taken", true, "file", "", "set-aside");
        row("the user's own, every numbered name taken", true, "file", "1-100", "set-aside.<random>");
    }
    void movingAsideTakesAFreeName() {
        QFETCH(bool, own);
        QFETCH(QString, kind);
        QFETCH(QString, taken);
        QFETCH(QString, aside);
        if (::geteuid() == kOtherUser) QSKIP("the other user here is the one that runs the tests");
        QTemporaryDir dir;
        const QString folder = dir.path(), file = folder + "/Trevindo";
        const QString base = file + (own ? ".set-aside" : ".from-nobody");
        QList<int> numbers;
        for (const QString& part : taken.split(u',', Qt::SkipEmptyParts)) {
            const int first = part.section(u'-', 0, 0).toInt(), last = part.section(u'-', -1).toInt();
            for (int number = first; number <= last; ++number)
                numbers << number;
        }
        // How an item stands, the item itself not followed: its kind, its inode, and what it holds or
        // leads to.
        const auto state = [](const QString& path) {
            struct stat st {};
            if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return QString();
            QFile content(path);
            const QString held = Kind(path) == "file" && content.open(QIODevice::ReadOnly)
                                     ? QString::fromUtf8(content.readAll())
                                     : QFile::symLinkTarget(path);
            return QStringLiteral("%1 %2 %3").arg(Kind(path)).arg(st.st_ino).arg(held);
        };
        QHash<QString, QString> before;
        for (const int number : numbers) {
            const QString path = number == 1 ? base : base + '.' + QString::number(number);
            if (kind == "file") {
                QFile taker(path);
                QVERIFY(taker.open(QIODevice::WriteOnly) && taker.write(QByteArray::number(number)) > 0);
            } else if (kind == "dead link") {
                QVERIFY(QFile::link(folder + "/nowhere", path));
            } else {
                QVERIFY(QDir().mkdir(path));
            }
            before[path] = state(path);
        }
        QFile settings(file);
        QVERIFY(settings.open(QIODevice::WriteOnly) && settings.write("the settings") > 0);
        settings.close();
        const QString moved = state(file);

        const SafePath::Descriptor opened(
            ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY));
        QVERIFY(opened.valid());
        const std::optional<QByteArray> name =
            SafeFile::MoveAside({opened.get(), "Trevindo", file}, own ? ::geteuid() : kOtherUser);
        QVERIFY2(name, std::strerror(errno));
        const QString expected = "Trevindo." + aside;
        if (aside.endsWith("<random>"))
            QVERIFY2(
                QRegularExpression('^' + QRegularExpression::escape(expected.chopped(8)) + "[A-Za-z0-9]{6}$")
                    .match(QString::fromUtf8(*name))
                    .hasMatch(),
                name->constData());
        else
            QCOMPARE(QString::fromUtf8(*name), expected);
        QCOMPARE(state(folder + '/' + QString::fromUtf8(*name)), moved);
        QCOMPARE(state(file), QString());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(state(it.key()), it.value());
        QCOMPARE(Entries(folder).size(), numbers.size() + 1);
    }

    // At start-up a link that leads nowhere stands for a missing file: the file is made in its place,
    // not at its far end, for each of the three files of the settings folder.
    void deadLinksGiveWayAtStartUp() {
        Home home;
        const QString elsewhere = home.Path("dotfiles");
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QDir().mkpath(home.SettingsFolder()));
        const QStringList files = {"Preferences.txt", "More.txt", "Trevindo"};
        for (const QString& name : files)
            QVERIFY(QFile::link(elsewhere + "/" + name, home.SettingsFolder() + "/" + name));
        QVERIFY(!Launch());
        QStringList made;
        for (const QString& name : files) {
            const QString path = home.SettingsFolder() + "/" + name;
            made << QStringLiteral("%1: %2 %3").arg(name, Kind(path)).arg(Mode(path), 0, 8);
        }
        QCOMPARE(made,
                 QStringList({"Preferences.txt: file 600", "More.txt: file 600", "Trevindo: file 600"}));
        QCOMPARE(Entries(elsewhere), QStringList());
        QCOMPARE(ReadColumn(home, "sqlite_master", "count(*)", "WHERE type='table'"), QStringLiteral("7"));
    }

    void writeAfterFreshLaunch() {
        Home home;
        QVERIFY(!Launch());
        const QPoint at = WindowPosition(Window1()); // the default position
        Window1().close(); // closing the main window writes the preferences and quits
        const QStringList lines = PreferenceLines(home);
        QCOMPARE(lines, QStringList({QString::number(at.x()), QString::number(at.y()), "", home.Desktop(), "",
                                     "", "", "", "", "", "", "", ""}));
    }

    void positionSurvivesRelaunch() {
        Home home;
        home.WritePreferences("140\n160\n");
        for (int launch = 0; launch < 3; ++launch) {
            QVERIFY(!Launch());
            QCOMPARE(WindowPosition(Window1()), QPoint(140, 160));
            Window1().show();
            Window1().close();
            Quit();
            QCOMPARE(PreferenceLines(home).mid(0, 2), QStringList({"140", "160"}));
        }
    }

    void system1Loading_data() {
        QTest::addColumn<QStringList>("stored"); // column=value pairs
        QTest::addColumn<QStringList>("ticked"); // boxes ticked after the load
        QTest::addColumn<bool>("voiceOverEnabled");
        QTest::newRow("fresh") << QStringList() << QStringList() << false;
        QTest::newRow("a10 alone") << QStringList({"a10=1", "a11=0"}) << QStringList({"CheckBoxA10"})
                                   << false;
        QTest::newRow("voiceover gate open")
            << QStringList({"a21=1", "a21a=1"}) << QStringList({"CheckBoxA21", "CheckBoxA21a"}) << true;
        QTest::newRow("voiceover gate closed")
            << QStringList({"a21=0", "a21a=1"}) << QStringList({"CheckBoxA21a"}) << false;
        QTest::newRow("reveal and hide")
            << QStringList({"a01a=1", "a01b=1"}) << QStringList({"CheckBoxA01b"}) << false;
        QTest::newRow("reveal and minimize")
            << QStringList({"a01a=1", "a02=1"}) << QStringList({"CheckBoxA02"}) << false;
        QTest::newRow("reveal and mute")
            << QStringList({"a01a=1", "a11=1"}) << QStringList({"CheckBoxA11"}) << false;
        QTest::newRow("trash and warning")
            << QStringList({"a04=1", "a05=1"}) << QStringList({"CheckBoxA05"}) << false;
        QTest::newRow("secure and trash")
            << QStringList({"a03=1", "a04=1", "a05=0"}) << QStringList({"CheckBoxA04"}) << false;
        QTest::newRow("not exactly 1")
            << QStringList({"a06= 1", "a07=1 ", "a08=true", "a09=01"}) << QStringList() << false;
        QTest::newRow("clock") << QStringList({"a25=1", "a30=1"})
                               << QStringList({"CheckBoxA25", "CheckBoxA30"}) << false;
        QTest::newRow("c06 ticks a08")
            << QStringList({"a08=0", "#c06=1"}) << QStringList({"CheckBoxA08", "CheckBoxC06"}) << false;
        QTest::newRow("f02 unticks a01b")
            << QStringList({"a01b=1", "$f02=1"}) << QStringList({"CheckBoxF02"}) << false;
    }
    void system1Loading() {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, ticked);
        QFETCH(bool, voiceOverEnabled);
        Home home;
        QVERIFY(!Launch());
        Quit();
        for (const QString& pair : stored) {
            const QString table = pair.startsWith('#')   ? "System2"
                                  : pair.startsWith('$') ? "myApps"
                                                         : "System1";
            const QStringList kv = pair.mid(pair.startsWith('#') || pair.startsWith('$') ? 1 : 0).split('=');
            SetColumns(home, table, {{kv[0], kv[1]}});
        }
        QVERIFY(!Launch());
        QStringList nowTicked;
        for (QCheckBox* box : Window1().findChildren<QCheckBox*>())
            if (box->isChecked()) nowTicked << box->objectName();
        nowTicked.sort();
        ticked.sort();
        QCOMPARE(nowTicked, ticked);
        QCOMPARE(Window1().CheckBoxA21a->isEnabled(), voiceOverEnabled);
    }

    void pagesRoundTrip() {
        Home home;
        QVERIFY(!Launch());
        class Window1& w = Window1();
        for (QCheckBox* box : {w.CheckBoxA01b, w.CheckBoxA04, w.CheckBoxA10, w.CheckBoxA21, w.CheckBoxA21a,
                               w.CheckBoxA30, w.CheckBoxC01, w.CheckBoxC02, w.CheckBoxC04, w.CheckBoxC05,
                               w.CheckBoxC07, w.CheckBoxC08, w.CheckBoxC09, w.CheckBoxF03})
            box->setChecked(true);
        w.TextFieldC01->setText("42");
        w.SliderC02->setValue(7);
        w.SliderC06->setValue(3);
        w.TextFieldC08->setText("150"); // clamped by the page's timer before the save
        w.TextFieldC09->setText("");
        w.Timer1C_Action();
        QCOMPARE(w.SliderC08->value(), 100); // the slider follows the clamped field
        w.TextFieldC04->setText("/pictures/sea 1.png ");
        w.TextFieldC05->setText("/pictures/it's here");
        w.RadioButtonC07[2]->setChecked(true);
        w.TextFieldF02->setText("55");
        w.PopupMenuF03->setCurrentIndex(4);
        w.FileSave_Action();

        QCOMPARE(ReadColumn(home, "System1", "a01b||a04||a10||a21||a21a||a30||a01a||a12"),
                 QStringLiteral("01111100")); // F03 unticked a01b
        QCOMPARE(ReadColumn(home, "System2", "c01||c02||c04||c05||c06||c07||c08||c09"),
                 QStringLiteral("11110111"));
        QCOMPARE(ReadColumn(home, "System2", "c01Num"), QStringLiteral("42"));
        QCOMPARE(ReadColumn(home, "System2", "c04Num"), QStringLiteral("/pictures/sea 1.png"));
        QCOMPARE(ReadColumn(home, "System2", "c05Num"), QStringLiteral("/pictures/it's here"));
        QCOMPARE(ReadColumn(home, "System2", "c07Num||c08Num||c09Num"), QStringLiteral("21000"));
        QCOMPARE(ReadColumn(home, "myApps", "f01||f02||f03||f02Num||f03Num||f01Num"), QStringLiteral("00155"
                                                                                                     "40"));
        Quit();

        QVERIFY(!Launch());
        class Window1& again = Window1();
        QVERIFY(again.CheckBoxA21a->isChecked() && again.CheckBoxA21a->isEnabled());
        QVERIFY(!again.CheckBoxA01b->isChecked() && !again.CheckBoxA01a->isChecked());
        QCOMPARE(again.SliderC01->value(), 42);
        QCOMPARE(again.TextFieldC02->text(), QStringLiteral("7"));
        QCOMPARE(again.TextFieldC06->text(), QStringLiteral("3"));
        QCOMPARE(again.TextFieldC08->text(), QStringLiteral("100"));
        QCOMPARE(again.TextFieldC09->text(), QStringLiteral("0"));
        QCOMPARE(again.TextFieldC04->text(), QStringLiteral("/pictures/sea 1.png"));
        QVERIFY(again.RadioButtonC07[2]->isChecked());
        QCOMPARE(again.TextFieldC07->text(), QStringLiteral("2"));
        QCOMPARE(again.SliderF02->value(), 55);
        QCOMPARE(again.PopupMenuF03->currentText(), QStringLiteral("MP3 Encoder"));
        QCOMPARE(again.TextFieldF03->text(), QStringLiteral("4"));
    }

    void system2AndAppsLoading_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("control"); // object name of the field or control checked
        QTest::addColumn<QString>("expected");
        QTest::newRow("level 7") << "System2"
                                 << "c02Num"
                                 << "7"
                                 << "TextFieldC02"
                                 << "7";
        QTest::newRow("empty level") << "System2"
                                     << "c01Num"
                                     << ""
                                     << "TextFieldC01"
                                     << "0";
        QTest::newRow("level beyond range") << "System2"
                                            << "c06Num"
                                            << "50"
                                            << "TextFieldC06"
                                            << "10";
        QTest::newRow("path 0") << "System2"
                                << "c04Num"
                                << "0"
                                << "TextFieldC04"
                                << "";
        QTest::newRow("missing path kept") << "System2"
                                           << "c05Num"
                                           << "/no/such folder"
                                           << "TextFieldC05"
                                           << "/no/such folder";
        QTest::newRow("position 1") << "System2"
                                    << "c07Num"
                                    << "1"
                                    << "TextFieldC07"
                                    << "1";
        QTest::newRow("position 3") << "System2"
                                    << "c07Num"
                                    << "3"
                                    << "TextFieldC07"
                                    << "0";
        QTest::newRow("position blank 1") << "System2"
                                          << "c07Num"
                                          << " 1"
                                          << "TextFieldC07"
                                          << "0";
        QTest::newRow("position empty") << "System2"
                                        << "c07Num"
                                        << ""
                                        << "TextFieldC07"
                                        << "0";
        QTest::newRow("encoder 3") << "myApps"
                                   << "f03Num"
                                   << "3"
                                   << "PopupMenuF03"
                                   << "Apple Lossless Encoder";
        QTest::newRow("encoder blank 3 blank") << "myApps"
                                               << "f03Num"
                                               << " 3 "
                                               << "TextFieldF03"
                                               << "3";
        QTest::newRow("encoder empty") << "myApps"
                                       << "f03Num"
                                       << ""
                                       << "TextFieldF03"
                                       << "";
        QTest::newRow("encoder beyond range") << "myApps"
                                              << "f03Num"
                                              << "9"
                                              << "PopupMenuF03"
                                              << "WAV Encoder";
        QTest::newRow("encoder negative") << "myApps"
                                          << "f03Num"
                                          << "-2"
                                          << "PopupMenuF03"
                                          << "- Choose one -";
        QTest::newRow("volume 55") << "myApps"
                                   << "f02Num"
                                   << "55"
                                   << "TextFieldF02"
                                   << "55";
        QTest::newRow("volume beyond range") << "myApps"
                                             << "f02Num"
                                             << "400"
                                             << "TextFieldF02"
                                             << "100";
    }
    void system2AndAppsLoading() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, control);
        QFETCH(QString, expected);
        Home home;
        QVERIFY(!Launch());
        Quit();
        SetColumns(home, table, {{column, value}});
        QVERIFY(!Launch());
        QWidget* widget = Window1().findChild<QWidget*>(control);
        QVERIFY(widget);
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            QCOMPARE(combo->currentText(), expected);
        else
            QCOMPARE(qobject_cast<QLineEdit*>(widget)->text(), expected);
    }

    void listsRoundTrip() {
        Home home;
        QVERIFY(!Launch());
        Quit();
        const ClockTexts now = Now();
        const QList<std::tuple<QString, QString, QStringList>> tables = {
            {"xFolders", "ListboxB1", {"fName", "fAddress", "fEnable"}},
            {"xApps", "ListboxD1", {"aName", "aAddress", "aEnable"}},
            {"xLabels", "ListboxE1", {"lName", "lAddress", "lEnable"}},
            {"xURLs", "ListboxG1", {"uName", "uAddress", "uEnable"}},
        };
        for (const auto& [table, list, columns] : tables) {
            // Two rows with one row key, as two adds within one second give; a name with a quote and
            // a path with blanks around it.
            for (const QString& name : {QStringLiteral("it's mine"), QStringLiteral("second")}) {
                QList<QPair<QString, QString>> record = {{columns[0], name},
                                                         {columns[1], "  /place/" + name + "  "},
                                                         {columns[2], name == "second" ? "1" : "0"},
                                                         {"theDate", now.date},
                                                         {"theTime", now.time}};
                if (table == "xLabels")
                    record.append(
                        qMakePair(QStringLiteral("lColor"), QString(name == "second" ? " 6 " : "2")));
                InsertListRow(home, table, record);
            }
        }
        QVERIFY(!Launch());
        for (const auto& [table, listName, columns] : tables) {
            ListBox* list = Window1().findChild<ListBox*>(listName);
            QVERIFY(list);
            QCOMPARE(list->ListCount(), 2);
            QCOMPARE(list->Cell(0, 2), QStringLiteral("it's mine"));
            QVERIFY(!list->CellCheck(0, 1));
            QVERIFY(list->CellCheck(1, 1));
            const int keyCell = table == "xLabels" ? 6 : 5;
            QCOMPARE(list->Cell(1, keyCell), now.date);
            QCOMPARE(list->Cell(1, keyCell + 1), now.time);
            list->SetCellCheck(0, 1, true); // the user ticks the first row and unticks the second
            list->SetCellCheck(1, 1, false);
        }
        Window1().FileSave_Action();
        for (const auto& [table, listName, columns] : tables) {
            const QString order = " ORDER BY ID";
            QCOMPARE(
                ReadColumn(home, table, columns[0] + "||'|'||" + columns[1] + "||'|'||" + columns[2], order),
                QStringLiteral("it's mine|/place/it's mine|1"));
            QCOMPARE(ReadColumn(home, table, columns[2], "WHERE " + columns[0] + "='second'"),
                     QStringLiteral("0"));
        }
        QCOMPARE(ReadColumn(home, "xLabels", "lColor", "WHERE lName='second'"), QStringLiteral("6"));
        QCOMPARE(ReadColumn(home, "xLabels", "lColor", "WHERE lName='it''s mine'"), QStringLiteral("2"));
        Quit();
        QVERIFY(!Launch());
        QCOMPARE(Window1().ListboxB1->Cell(1, 3), QStringLiteral("/place/second"));
        QVERIFY(Window1().ListboxB1->CellCheck(0, 1));
    }

    void saverWithoutTableGoesOn() {
        Home home;
        Dialogs dialogs;
        QVERIFY(!Launch());
        // Lost while the program runs: a database without it at start does not start (test_database).
        QVERIFY(OpenDatabase(home)->SQLExecute("DROP TABLE System2"));
        Window1().CheckBoxA10->setChecked(true);
        Window1().CheckBoxF01->setChecked(true);
        Window1().FileSave_Action();
        QCOMPARE(dialogs.Messages(),
                 QStringList({"An error has occured: The selected record cannot be found."}));
        QCOMPARE(ReadColumn(home, "System1", "a10"), QStringLiteral("1"));
        QCOMPARE(ReadColumn(home, "myApps", "f01"), QStringLiteral("1"));
    }

    void listBoxKeepsHiddenCells() {
        ListBox list(30);
        list.AddRow(QString());
        for (int i = 0; i < 43; ++i)
            list.SetCell(0, i, QString::number(i * 2));
        QCOMPARE(list.CellCount(0), 43);
        QCOMPARE(list.columnCount(), 30);
        QCOMPARE(list.Cell(0, 29), QStringLiteral("58"));
        QCOMPARE(list.Cell(0, 30), QStringLiteral("60"));
        QCOMPARE(list.Cell(0, 42), QStringLiteral("84"));
        QCOMPARE(list.Cell(0, 43), QString());
        list.SetSortedColumn(2);
        list.AddRow(QString());
        list.SetCell(1, 2, "1");
        list.SetCell(1, 40, "kept");
        list.Sort();
        QCOMPARE(list.Cell(0, 40), QStringLiteral("kept")); // hidden cells travel with their row
        list.DeleteAllRows();
        QCOMPARE(list.ListCount(), 0);
        QCOMPARE(list.ListIndex(), -1);
    }

    // Rows added in one go hold what rows written cell by cell hold, after the rows already there.
    void listBoxAddsRowsInOneGo() {
        ListBox list(3);
        list.AddRow("first");
        QStringList wide;
        for (int i = 0; i < 6; ++i)
            wide << QString::number(i);
        list.AddRows({wide, {"short"}, {}});
        QCOMPARE(list.ListCount(), 4);
        QCOMPARE(list.Cell(0, 0), QStringLiteral("first"));
        for (int i = 0; i < 6; ++i)
            QCOMPARE(list.Cell(1, i), wide[i]);
        QCOMPARE(list.CellCount(1), 6);
        QCOMPARE(list.Cell(2, 0), QStringLiteral("short"));
        QCOMPARE(list.Cell(2, 1), QString());
        QCOMPARE(list.CellCount(2), 3);
        QCOMPARE(list.CellCount(3), 3);
        list.SetCell(3, 4, "later"); // a row added in one go grows as any other
        QCOMPARE(list.Cell(3, 4), QStringLiteral("later"));
        list.SetSortedColumn(0, Qt::DescendingOrder);
        list.Sort();
        QCOMPARE(list.Cell(0, 0), QStringLiteral("short"));
        QCOMPARE(list.Cell(2, 0), QStringLiteral("0"));
        QCOMPARE(list.Cell(2, 5), QStringLiteral("5")); // hidden cells travel with their row
    }

    void numberConversions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("1") << "1" << 1.0;
        QTest::newRow("01") << "01" << 1.0;
        QTest::newRow("1.0") << "1.0" << 1.0;
        QTest::newRow("-20") << "-20" << -20.0;
        QTest::newRow("100.7") << "100.7" << 100.7;
        QTest::newRow("leading blank") << " 1" << 1.0;
        QTest::newRow("trailing text") << "12abc" << 12.0;
        QTest::newRow("yes") << "yes" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("dot") << "." << 0.0;
        QTest::newRow(".5") << ".5" << 0.5;
        QTest::newRow("exponent") << "2e3" << 2000.0;
        QTest::newRow("bare e") << "2e" << 2.0;
    }
    void numberConversions() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(Val(text), value);
    }

    void integerConversion() {
        QCOMPARE(ToInt32(100.7), 100);
        QCOMPARE(ToInt32(-20.9), -20);
        QCOMPARE(ToInt32(1e12), std::numeric_limits<int32_t>::max());
        QCOMPARE(ToInt32(-1e12), std::numeric_limits<int32_t>::min());
        QCOMPARE(ToInt32(std::nan("")), 0);
        QCOMPARE(LevelText(0.5), QStringLiteral("0.5"));
        QCOMPARE(LevelText(1.0), QStringLiteral("1"));
        QCOMPARE(LevelText(0.0), QStringLiteral("0"));
    }

    void fileTypes() {
        FileTypes::Initialize();
        QCOMPARE(FileTypes::ImagePdf()->MacType, QStringLiteral("PDF"));
        QCOMPARE(FileTypes::Jpeg(), FileTypes::Jpeg());
        Home home;
        QDir().mkpath(home.Path("pics.d"));
        for (const char* name : {"a.PNG", "b.jfx", "c.txt", "noext"}) {
            QFile f(home.Path(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QList<const FileType*> pictures = {
            FileTypes::Png(),       FileTypes::Jpeg(),       FileTypes::ImageTiff(), FileTypes::ImageXBmp(),
            FileTypes::ImageXPng(), FileTypes::ImageXTiff(), FileTypes::ImagePdf()};
        QVERIFY(FileTypes::Matches(pictures, home.Path("a.PNG")));
        QVERIFY(FileTypes::Matches(pictures, home.Path("b.jfx")));
        QVERIFY(!FileTypes::Matches(pictures, home.Path("c.txt")));
        QVERIFY(!FileTypes::Matches(pictures, home.Path("noext")));
        QVERIFY(!FileTypes::Matches(pictures, home.Path("pics.d")));
        QVERIFY(!FileTypes::Matches(pictures, home.Path("missing.png")));
        QVERIFY(FileTypes::Matches({FileTypes::SpecialFolder()}, home.Path("pics.d")));
        QVERIFY(!FileTypes::Matches({FileTypes::SpecialFolder()}, home.Path("a.PNG")));
        QVERIFY(FileTypes::Matches({FileTypes::SpecialAny()}, home.Path("c.txt")));
    }
};

int main(int argc, char** argv) {
    if (argc > 3 && qstrcmp(argv[1], kFullDiskOption) == 0) return FullDiskChild(argc, argv);
    TestKit::PrepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevindo"));
    TestCore tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "test_core.moc"

// The settings database as a whole: File > Save as one transaction (a killed save, refused rows, one
// report per save), start-up with a database that is empty, half made or lacks tables or columns, and
// the key of an existing file derived by the program itself (the same key as the engine's, the same
// refusal of a wrong passphrase). Driven through the real program with a real encrypted file in a
// temporary home, and through the engine's own shell; the killed save runs the program in a child
// process of this test.

#include "TestKit.h"

#include "actions/AutoRunThread.h"
#include "core/App.h"
#include "core/BuildConfig.h"
#include "core/Schema.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/DatabaseKey.h"
#include "platform/EngineFiles.h"
#include "platform/HeldFolder.h"
#include "platform/ListBox.h"
#include "resources/MenuBars.h"
#include "windows/lists/ItemLists.h"
#include "windows/lists/Window1b.h"
#include "windows/main/Window1.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlcipher/sqlite3.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace TestKit;

namespace {

const char kChildVariable[] = "TREVINDO_TEST_SAVING_CHILD";
const QString kCreateError = QStringLiteral("Database Error\n\nThere was an error when creating a database.");

// The reports of a write that the system refuses, "<folder>" and "<file>" standing for the home's settings
// folder and database file.
const QString kFolderRefused = QStringLiteral(
    "Database Error: 14\n\nunable to open database file\n\nThe settings folder <folder> cannot be written "
    "(Permission denied), so the change is not kept.");
const QString kFileRefused = QStringLiteral(
    "Database Error: 8\n\nattempt to write a readonly database\n\nThe database file <file> cannot be written "
    "(Permission denied), so the change is not kept.");

QStringList InHome(QStringList messages, const Home& home) {
    for (QString& message : messages)
        message.replace(QLatin1String("<folder>"), home.SettingsFolder())
            .replace(QLatin1String("<file>"), home.DatabaseFile());
    return messages;
}

QString JournalOf(const Home& home) {
    return home.DatabaseFile() + QStringLiteral("-journal");
}

// Puts `rows` rows into each of the four list tables, every one unticked, in one transaction.
void FillLists(const Home& home, int rows) {
    auto db = OpenDatabase(home);
    QVERIFY(db);
    QVERIFY(db->BeginTransaction());
    const ClockTexts now = Now();
    for (const ItemList& list : ItemLists()) {
        const QStringList saved = QString::fromLatin1(list.saved).split(u',');
        for (int i = 0; i < rows; ++i) {
            QList<QPair<QString, QString>> record = {{saved[0], QStringLiteral("row %1").arg(i)},
                                                     {saved[1], QStringLiteral("/place/%1").arg(i)},
                                                     {saved[2], QStringLiteral("0")},
                                                     {QStringLiteral("theDate"), now.date},
                                                     {QStringLiteral("theTime"), now.time}};
            if (saved.size() > 3) record.append({saved[3], QStringLiteral("2")});
            db->InsertRecord(QString::fromLatin1(list.table), record);
        }
    }
    QVERIFY2(db->EndTransaction(true), qPrintable(db->ErrorMessage()));
}

// The enabled flags of every list row, as "count of 0 / count of 1".
QString EnabledCounts(const Home& home) {
    QStringList parts;
    for (const ItemList& list : ItemLists()) {
        const QString column = QString::fromLatin1(list.saved).section(u',', 2, 2);
        parts << ReadColumn(home, QString::fromLatin1(list.table),
                            QStringLiteral("sum(%1='0') || '/' || sum(%1='1')").arg(column));
    }
    return parts.join(u' ');
}

void TickEveryRow(bool ticked) {
    for (const ItemList& l : ItemLists()) {
        ListBox* list = Window1().*l.control;
        for (int row = 0; row < list->ListCount(); ++row)
            list->SetCellCheck(row, ListCell::Tick, ticked);
    }
}

// The child of killedSaveLeavesDatabaseAsBefore: starts the program in the test's home, says so, then
// ticks and unticks every row and saves, over and over, until it is killed.
int SavingChild(int argc, char** argv) {
    TestKit::PrepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevindo"));
    Dialogs dialogs;
    if (Launch()) return 2;
    std::printf("started\n");
    std::fflush(stdout);
    for (bool ticked = true;; ticked = !ticked) {
        TickEveryRow(ticked);
        Window1().FileSave_Action();
        if (!dialogs.shown.isEmpty()) return 3;
    }
}

// Keyed file without a table, as a first start killed before the tables were made leaves it.
void MakeKeyedFileWithoutTables(const Home& home) {
    QDir().mkpath(home.SettingsFolder());
    Database db;
    QVERIFY(db.CreateDatabaseFile(home.DatabaseFile(), BuildConfig::DatabaseKey()));
    QVERIFY(db.SQLExecute("CREATE TABLE passing (x)"));
    QVERIFY(db.SQLExecute("DROP TABLE passing"));
}

const QString kNotADatabase = QStringLiteral("file is encrypted or is not a database");

// Rows of passphrases of every kind the engine derives a key from, for files the maker makes: plain,
// beyond ASCII (its UTF-8 bytes), longer than the digest's block (hashed first), a single character,
// quotes and spaces, and the build's own.
void AddPassphrases(const char* maker) {
    const std::pair<const char*, QByteArray> passphrases[] = {
        {"ASCII", "correct horse battery staple"},
        {"beyond ASCII", QString::fromUtf8("Grüße, Σκλ ✓ 日本").toUtf8()},
        {"long", QByteArray("0123456789abcdef").repeated(40)},
        {"one character", "k"},
        {"quotes and spaces", " it's \"quoted\" "},
        {"the build's", BuildConfig::DatabaseKey()},
    };
    for (const auto& [name, passphrase] : passphrases)
        QTest::addRow("%s, %s", maker, name) << QString::fromLatin1(maker) << passphrase;
}

// Makes a database file keyed with the passphrase: by the engine's own shell, holding one table, or by
// the program's first start in the home, holding the program's tables.
void MakeFile(const QString& maker, const Home& home, const QByteArray& passphrase) {
    QDir().mkpath(home.SettingsFolder());
    if (maker == "shell") {
        QProcess shell;
        shell.start("sqlcipher", {home.DatabaseFile()});
        QVERIFY(shell.waitForStarted());
        shell.write("PRAGMA key = '" + QByteArray(passphrase).replace('\'', "''") +
                    "';\nCREATE TABLE made (v);\nINSERT INTO made VALUES ('by the shell');\n");
        shell.closeWriteChannel();
        QVERIFY(shell.waitForFinished());
        QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());
    } else {
        qputenv("TREVINDO_DB_KEY", passphrase);
        const std::optional<int> failed = Launch();
        Quit();
        qputenv("TREVINDO_DB_KEY", ""); // the build's key again
        QVERIFY(!failed);
    }
    QVERIFY(QFileInfo(home.DatabaseFile()).size() > 16);
}

// Opens the file through the engine's C API with exactly this key text, and counts its tables; -1
// with the engine's error when it cannot be read.
int CountTables(const QString& file, const QByteArray& keyText, QString* error = nullptr) {
    sqlite3* db = nullptr;
    int tables = -1;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_key(db, keyText.constData(), int(keyText.size())) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type='table'", -1, &stmt, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        tables = sqlite3_column_int(stmt, 0);
    if (tables < 0 && error) *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return tables;
}

constexpr uid_t kOtherUser = 65534; // nobody

// A file with the content, of the owner, with the mode.
bool MakeFile(const QString& path, const QByteArray& content, uid_t owner, mode_t mode) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() &&
           ::fchown(file.handle(), owner, owner) == 0 && ::fchmod(file.handle(), mode) == 0;
}

// How the item at the path stands, not following a link: its kind, owner, mode and names, and what a
// file holds (which reading it opens).
QString State(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return QStringLiteral("nothing");
    const QString kind = S_ISREG(st.st_mode)    ? "file"
                         : S_ISFIFO(st.st_mode) ? "pipe"
                         : S_ISLNK(st.st_mode)  ? "link to " + QFile::symLinkTarget(path)
                                                : "other";
    QString state = QStringLiteral("%1 of user %2, mode %3, %4 names")
                        .arg(kind)
                        .arg(st.st_uid)
                        .arg(st.st_mode & 07777, 0, 8)
                        .arg(st.st_nlink);
    if (S_ISREG(st.st_mode)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) state += ": " + QString::fromLatin1(file.readAll().toHex());
    }
    return state;
}

// What is done to an item (a link itself, not what it leads to) while one lives, but a rename: opened,
// read, written, its attributes changed.
class Touches {
public:
    explicit Touches(const QString& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        watched_ =
            ::inotify_add_watch(fd_, QFile::encodeName(path).constData(), kEvents | IN_DONT_FOLLOW) >= 0;
    }
    ~Touches() { ::close(fd_); }
    Touches(const Touches&) = delete;
    Touches& operator=(const Touches&) = delete;
    // "opened", "read", ... in order; "not watched" where the watch could not be set.
    QStringList Seen() {
        if (!watched_) return {QStringLiteral("not watched")};
        QStringList seen;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof *event + event->len);
                if (event->mask & kEvents)
                    seen << (event->mask & IN_OPEN     ? "opened"
                             : event->mask & IN_ACCESS ? "read"
                             : event->mask & IN_ATTRIB ? "changed"
                                                       : "written");
            }
        return seen;
    }

private:
    static constexpr uint32_t kEvents = IN_OPEN | IN_ACCESS | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE;
    int fd_;
    bool watched_ = false;
};

// The lines that the program says on the standard error ("Trevindo: ...").
QStringList Said(StandardError& error) {
    return error.Lines().filter(QRegularExpression(QStringLiteral("^Trevindo: ")));
}

// What the start says where it set aside what stood at the journal's name of the settings folder.
QString SetAsideLine(const QString& folder, const QString& what, const QString& aside) {
    return QStringLiteral(
               "Trevindo: Trevindo-journal in the settings folder %1 was %2: it is set aside, unread, "
               "as %3")
        .arg(folder, what, aside);
}

// A settings database of the other user's, made with the program's key (the same in every copy) and
// holding a URL of theirs: its file's bytes, and its page size.
QByteArray MakeTheirDatabase(const QString& path, int* pageSize) {
    {
        Database db;
        if (!db.CreateDatabaseFile(path, BuildConfig::DatabaseKey())) return {};
        for (const char* statement : Schema::kCreateStatements)
            if (!db.SQLExecute(QString::fromUtf8(statement))) return {};
        if (!db.InsertRecord(
                "xURLs", {{"uName", "theirs"}, {"uAddress", "http://127.0.0.1:9/theirs"}, {"uEnable", "1"}}))
            return {};
        const auto size = db.SQLSelect("PRAGMA page_size");
        if (!size) return {};
        *pageSize = size->Field(0).toInt();
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The rollback journal that a copy of the program would leave where it crashed in a transaction that
// had changed every page of `database` (a file's bytes), as the engine writes it: a header padded to a
// sector of 512 bytes (its magic number, the number of records, the checksum's nonce, the database's
// size in pages before the transaction, the sector size, the page size, big-endian), then each page as
// it was before, with its number and a checksum. Played back, it makes any database a copy of that
// file: the engine writes the pages of an encrypted database to its journal as they are on the disk,
// and back.
QByteArray HotJournal(const QByteArray& database, int pageSize) {
    constexpr quint32 kNonce = 0x2f1e3d4c, kSector = 512;
    const quint32 pages = quint32(database.size() / pageSize);
    QByteArray journal;
    const auto put = [&journal](quint32 value) {
        char bytes[4];
        qToBigEndian(value, bytes);
        journal.append(bytes, 4);
    };
    journal.append("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    for (const quint32 value : {pages, kNonce, pages, kSector, quint32(pageSize)})
        put(value);
    journal.append(int(kSector) - journal.size(), '\0');
    for (quint32 page = 1; page <= pages; ++page) {
        const QByteArray bytes = database.mid(qsizetype(page - 1) * pageSize, pageSize);
        quint32 sum = kNonce;
        for (int at = pageSize - 200; at > 0; at -= 200)
            sum += quint8(bytes[at]);
        put(page);
        journal += bytes;
        put(sum);
    }
    return journal;
}

} // namespace

class TestDatabase : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        Quit();
        qunsetenv(kChildVariable);
    }

    // Records read back as stored, also where a value repeats the one above it (the reader shares
    // those) or differs from it only in bytes that UTF-8 spends differently; taken records are the
    // ones from the current record on.
    void recordsReadBackAsStored() {
        QTemporaryDir folder;
        Database db;
        QVERIFY(db.CreateDatabaseFile(folder.filePath("t.db"), "a key"));
        QVERIFY(db.SQLExecute("CREATE TABLE t (a TEXT, b TEXT)"));
        const QList<QStringList> stored = {{"1", "x"},     {"1", "x"},      {"", "x"},   {"é", "é"},
                                           {"é", "e"},     {"e", "é"},      {"ab", "a"}, {"a", "ab"},
                                           {"日本", "日"}, {"日本", "日本"}};
        for (const QStringList& row : stored)
            QVERIFY(db.SQLExecute("INSERT INTO t VALUES (?, ?)", {row[0], row[1]}));
        QVERIFY(db.SQLExecute("INSERT INTO t VALUES (NULL, 'x')"));

        auto records = db.SQLSelect("SELECT a, b FROM t ORDER BY rowid");
        QVERIFY(records);
        QList<QStringList> read;
        for (; !records->AtEnd(); records->MoveNext())
            read.append({records->Field(0), records->Field(1)});
        const QList<QStringList> all = stored + QList<QStringList>{QStringList{"", "x"}};
        QCOMPARE(read, all);

        records = db.SQLSelect("SELECT a, b FROM t ORDER BY rowid");
        records->MoveNext();
        records->MoveNext();
        QCOMPARE(records->TakeRecords(), all.mid(2));
        QVERIFY(records->AtEnd());
        QCOMPARE(records->TakeRecords(), QList<QStringList>());
    }

    void killedSaveLeavesDatabaseAsBefore() {
        Home home;
        QVERIFY(!Launch());
        Quit();
        FillLists(home, 1000);
        const QString before = EnabledCounts(home);
        QCOMPARE(before, QStringLiteral("1000/0 1000/0 1000/0 1000/0"));

        // A save that is under way holds the journal; the kill lands while it is there. A kill that came
        // after the save had ended proves nothing and is tried again.
        bool interrupted = false;
        for (int attempt = 0; attempt < 5 && !interrupted; ++attempt) {
            QProcess child;
            qputenv(kChildVariable, "1");
            child.start(QCoreApplication::applicationFilePath(), {});
            qunsetenv(kChildVariable);
            QVERIFY(child.waitForStarted());
            QVERIFY2(child.waitForReadyRead(60000), child.readAllStandardError().constData());
            QCOMPARE(child.readLine().trimmed(), QByteArray("started"));
            QElapsedTimer waited;
            waited.start();
            while (!QFile::exists(JournalOf(home)) && waited.elapsed() < kWaitMs)
                QThread::usleep(200);
            QTest::qSleep(20 * attempt); // somewhere else in the save each time
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished());
            interrupted = QFile::exists(JournalOf(home));
        }
        QVERIFY2(interrupted, "no kill landed inside a save");

        // The next reader rolls the interrupted save back: every list is all unticked or all ticked,
        // as one save or the one before it left it, never a mixture.
        const QString after = EnabledCounts(home);
        QVERIFY2(after == before || after == QStringLiteral("0/1000 0/1000 0/1000 0/1000"),
                 qPrintable(after));
    }

    void refusedRowIsReportedAndTheOthersSaved() {
        Home home;
        QVERIFY(!Launch());
        Quit();
        FillLists(home, 3);
        {
            auto db = OpenDatabase(home);
            QVERIFY(db->SQLExecute("CREATE TRIGGER refuse BEFORE UPDATE ON xFolders WHEN OLD.fName='row 0' "
                                   "BEGIN SELECT RAISE(ABORT, 'row refused'); END"));
            QVERIFY(db->SQLExecute("CREATE TRIGGER refuse2 BEFORE UPDATE ON xURLs WHEN OLD.uName='row 1' "
                                   "BEGIN SELECT RAISE(ABORT, 'second row refused'); END"));
        }
        Dialogs dialogs;
        QVERIFY(!Launch());
        TickEveryRow(true);
        Window1().CheckBoxA10->setChecked(true);
        Window1().CheckBoxF01->setChecked(true);
        Window1().FileSave_Action();
        // One report for the save, of the first row that failed.
        QCOMPARE(dialogs.Messages(), QStringList({"Database Error: 19\n\nrow refused"}));
        // The refused rows stay as they were; the rows after them in their lists, the other lists and
        // the pages are saved.
        QCOMPARE(ReadColumn(home, "xFolders", "group_concat(fEnable, '')", "ORDER BY ID"),
                 QStringLiteral("011"));
        QCOMPARE(ReadColumn(home, "xURLs", "group_concat(uEnable, '')", "ORDER BY ID"),
                 QStringLiteral("101"));
        QCOMPARE(ReadColumn(home, "xApps", "group_concat(aEnable, '')", "ORDER BY ID"),
                 QStringLiteral("111"));
        QCOMPARE(ReadColumn(home, "System1", "a10"), QStringLiteral("1"));
        QCOMPARE(ReadColumn(home, "myApps", "f01"), QStringLiteral("1"));
    }

    void unwritableDatabaseGivesOneReportPerSave_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        // Root writes whatever the modes say, so the rows run without root's rights over files; the
        // triggers give every write a failure for every user.
        QTest::newRow("every write refused") << "triggers"
                                             << "Database Error: 19\n\nrefused";
        QTest::newRow("read-only folder") << "read-only folder" << kFolderRefused;
        QTest::newRow("read-only file") << "read-only" << kFileRefused;
    }
    void unwritableDatabaseGivesOneReportPerSave() {
        TREVINDO_ROW_AS_A_USER();
        QFETCH(QString, how);
        QFETCH(QString, message);
        Home home;
        QVERIFY(!Launch());
        Quit();
        FillLists(home, 2);
        if (how == "triggers") {
            auto db = OpenDatabase(home);
            for (const Schema::Table& table : Schema::Tables())
                QVERIFY(db->SQLExecute(QStringLiteral("CREATE TRIGGER refuse%1 BEFORE UPDATE ON %1 BEGIN "
                                                      "SELECT RAISE(ABORT, 'refused'); END")
                                           .arg(table.name)));
        } else if (how == "read-only") {
            QFile::setPermissions(home.DatabaseFile(), QFile::ReadOwner | QFile::ReadUser);
            if (QFileInfo(home.DatabaseFile()).isWritable()) QSKIP("the file stays writable for this user");
        } else if (how == "read-only folder") {
            QFile::setPermissions(home.SettingsFolder(), QFile::ReadOwner | QFile::ExeOwner);
            if (QFileInfo(home.SettingsFolder()).isWritable())
                QSKIP("the folder stays writable for this user");
        }
        const QByteArray database = home.ReadFile(home.DatabaseFile());
        Dialogs dialogs;
        QVERIFY(!Launch());
        TickEveryRow(true);
        Window1().CheckBoxA10->setChecked(true);
        for (int save = 1; save <= 2; ++save) {
            Window1().FileSave_Action();
            QCOMPARE(dialogs.Messages().join("|"), InHome(QStringList(save, message), home).join("|"));
        }
        QCOMPARE(home.ReadFile(home.DatabaseFile()), database);
        QFile::setPermissions(home.SettingsFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A write that the system refuses says after the engine's words what cannot be written and why,
    // whichever action of the user's met it: the settings folder, where the engine makes its journal, or
    // else the database file. A write that fails for another cause keeps the engine's words alone, even
    // in a read-only folder: a lock held elsewhere, which the engine meets before it makes its journal.
    // Nothing is written either way.
    void refusedWriteSaysWhatCannotBeWritten_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("messages");
        const QString locked = QStringLiteral("Database Error: 5\n\ndatabase is locked");
        for (const QString action : {"Add URL", "Delete key", "Remove All"}) {
            // A deletion reloads its list after it, which the lock keeps from reading the table too.
            const QStringList lockedMessages(action == "Add URL" ? 1 : 2, locked);
            const std::pair<const char*, QStringList> faults[] = {
                {"read-only folder", {kFolderRefused}},
                {"read-only file", {kFileRefused}},
                {"locked in a read-only folder", lockedMessages},
            };
            for (const auto& [fault, messages] : faults)
                QTest::addRow("%s, %s", qPrintable(action), fault) << action << fault << messages;
        }
    }
    void refusedWriteSaysWhatCannotBeWritten() {
        TREVINDO_ROW_AS_A_USER();
        QFETCH(QString, action);
        QFETCH(QString, fault);
        QFETCH(QStringList, messages);
        Home home;
        QVERIFY(!Launch());
        Quit();
        FillLists(home, 2);
        const auto writable = qScopeGuard([&home] {
            QFile::setPermissions(home.SettingsFolder(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        if (fault.endsWith("read-only folder")) {
            QFile::setPermissions(home.SettingsFolder(), QFile::ReadOwner | QFile::ExeOwner);
            if (QFileInfo(home.SettingsFolder()).isWritable())
                QSKIP("the folder stays writable for this user");
        } else if (fault == "read-only file") {
            QFile::setPermissions(home.DatabaseFile(), QFile::ReadOwner);
            if (QFileInfo(home.DatabaseFile()).isWritable()) QSKIP("the file stays writable for this user");
        }
        const QByteArray database = home.ReadFile(home.DatabaseFile());
        Dialogs dialogs;
        QVERIFY(!Launch());
        std::unique_ptr<Database> holder; // once the program has read its lists
        if (fault.startsWith("locked")) {
            holder = OpenDatabase(home);
            QVERIFY(holder && holder->SQLExecute("BEGIN EXCLUSIVE"));
        }
        class Window1& w = Window1();
        ListBox* urls = w.ListboxG1;
        QCOMPARE(urls->ListCount(), 2);
        if (action == "Add URL") {
            MenuItem(QStringLiteral("List4AddURL"))->trigger();
            class Window1b& editor = Window1b();
            editor.TextField1->setText(QStringLiteral("Site"));
            editor.TextField2->setText(QStringLiteral("http://example.com"));
            QTRY_VERIFY_WITH_TIMEOUT(editor.OkayButton1->isEnabled(), kWaitMs);
            QTest::mouseClick(editor.OkayButton1, Qt::LeftButton);
        } else if (action == "Delete key") {
            urls->setFocus();
            urls->SetListIndex(0);
            QTest::keyClick(urls, Qt::Key_Delete);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(w.RemoveButtonG1->isEnabled(), kWaitMs);
            QTest::mouseClick(w.RemoveButtonG1, Qt::LeftButton);
        }
        QCOMPARE(dialogs.Messages(), InHome(messages, home));
        QCOMPARE(urls->ListCount(), 2);
        if (holder) QVERIFY(holder->SQLExecute("ROLLBACK"));
        QCOMPARE(home.ReadFile(home.DatabaseFile()), database);
    }

    // A save writes the database in the folder that the program holds since its start, and nowhere
    // else: not where a link put in the folder's place leads (its journal included), and not through a
    // link put at the journal's name, which the engine would otherwise write through. Such a save fails
    // and says so; the file that the link leads to is left as it was.
    void savesStayInTheFolderHeld_data() {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("the folder moved, a link to another folder in its place") << "folder" << QStringList();
        QTest::newRow("a link at the journal's name")
            << "journal" << QStringList{"Database Error: 14\n\nunable to open database file"};
    }
    void savesStayInTheFolderHeld() {
        QFETCH(QString, planted);
        QFETCH(QStringList, messages);
        Home home;
        QVERIFY(!Launch());
        Quit();
        FillLists(home, 2);
        Dialogs dialogs;
        QVERIFY(!Launch());
        const QString elsewhere = home.Path("elsewhere"), outside = home.Path("notes");
        QVERIFY(QDir().mkdir(elsewhere));
        {
            QFile notes(outside);
            QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("the user's notes\n") > 0);
        }
        QString folder = home.SettingsFolder();
        if (planted == "folder") {
            QVERIFY(QDir().rename(folder, folder + ".moved"));
            QVERIFY(QFile::link(elsewhere, folder));
            folder += ".moved";
        } else {
            QVERIFY(QFile::link(outside, JournalOf(home)));
        }
        const QByteArray database = home.ReadFile(folder + "/Trevindo");
        TickEveryRow(true);
        Window1().FileSave_Action();
        QCOMPARE(dialogs.Messages(), messages);
        QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(home.ReadFile(outside), QByteArray("the user's notes\n"));
        if (!messages.isEmpty()) {
            QCOMPARE(home.ReadFile(folder + "/Trevindo"), database);
            return;
        }
        Database db;
        QVERIFY(db.Connect(folder + "/Trevindo", BuildConfig::DatabaseKey()));
        const auto ticked = db.SQLSelect("SELECT group_concat(uEnable, '') FROM xURLs");
        QVERIFY(ticked);
        QCOMPARE(ticked->Field(0), QStringLiteral("11"));
    }

    // The database engine's calls on a name in the settings folder held open, by the path through its
    // descriptor, judge what stands there at every call, as the start does: what another user left
    // (a file, a link, a pipe), a journal of the user's own with a second name, or a link of the user's
    // to what is theirs, is set aside unread and unchanged, said in one line, and the call goes on as
    // with nothing there: an open that may create makes a new file of the user's, any other call finds
    // nothing; the end of a transaction sets aside what was put at the journal's name meanwhile rather
    // than delete it. The user's own journal (one that a copy which crashed left) is opened as it is;
    // the user's own link at the journal's name is opened by nobody. A pipe is never waited on: should
    // a call open it to read, a writer comes at once, and the row fails rather than hangs.
    // `aside` is what was set aside and its name now, "what|name"; empty where nothing was.
    void engineCallsJudgeWhatStandsAtTheJournalName_data() {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("call");    // open to write (creating), open to read, look, commit
        QTest::addColumn<QString>("outcome"); // a new file, the same file, committed, or the error
        QTest::addColumn<QString>("aside");
        const QString theirFile = "a file of user nobody|Trevindo-journal.from-nobody";
        QTest::newRow("their empty file, opened to write") << "their file"
                                                           << "open to write"
                                                           << "a new file" << theirFile;
        QTest::newRow("their file, looked at") << "their file"
                                               << "look"
                                               << "ENOENT" << theirFile;
        QTest::newRow("their link, opened to write") << "their link"
                                                     << "open to write"
                                                     << "a new file"
                                                     << "a link of user nobody|Trevindo-journal.from-nobody";
        QTest::newRow("their pipe, opened to read") << "their pipe"
                                                    << "open to read"
                                                    << "ENOENT"
                                                    << "a pipe of user nobody|Trevindo-journal.from-nobody";
        QTest::newRow("the user's own journal, left by a copy that crashed") << "own file"
                                                                             << "open to write"
                                                                             << "the same file"
                                                                             << "";
        QTest::newRow("the user's own journal with 2 names")
            << "own file with 2 names"
            << "open to write"
            << "a new file"
            << "a file with 2 names|Trevindo-journal.set-aside";
        QTest::newRow("the user's own link") << "own link"
                                             << "open to write"
                                             << "ELOOP"
                                             << "";
        QTest::newRow("the user's own link to their file")
            << "own link to their file"
            << "open to write"
            << "a new file"
            << "a link to a file of user nobody|Trevindo-journal.set-aside";
        QTest::newRow("their file put at the journal's name during a transaction, which ends")
            << "their file"
            << "commit"
            << "committed" << theirFile;
    }
    void engineCallsJudgeWhatStandsAtTheJournalName() {
        QFETCH(QString, planted);
        QFETCH(QString, call);
        QFETCH(QString, outcome);
        QFETCH(QString, aside);
        if (::geteuid() != 0) QSKIP("only root can make another user's files here");
        Home home;
        QVERIFY(QDir().mkpath(home.SettingsFolder()));
        QString unusable;
        const std::shared_ptr<HeldFolder> held = HeldFolder::Reach(home.SettingsFolder(), &unusable);
        QVERIFY2(held, qPrintable(unusable));
        const QString journal = JournalOf(home), notes = home.Path("notes"),
                      theirNotes = home.Path("their notes");
        QVERIFY(MakeFile(notes, "the user's notes\n", 0, 0644));
        QVERIFY(MakeFile(theirNotes, "their notes\n", kOtherUser, 0644));

        // A transaction under way, its journal of the engine's own moved away meanwhile.
        Database db;
        if (call == "commit") {
            QVERIFY(db.CreateDatabaseFile(held->PathOf(QStringLiteral("Trevindo")), "a key"));
            QVERIFY(db.SQLExecute("CREATE TABLE t (v)"));
            QVERIFY(db.BeginTransaction());
            QVERIFY(db.SQLExecute("INSERT INTO t VALUES ('the user''s')"));
            QVERIFY(QFile::rename(journal, home.Path("the transaction's journal")));
        }
        const QByteArray at = QFile::encodeName(journal);
        if (planted == "their file") {
            QVERIFY(MakeFile(journal, {}, kOtherUser, 0666));
        } else if (planted == "their link") {
            QCOMPARE(::symlink(QFile::encodeName(notes).constData(), at.constData()), 0);
            QCOMPARE(::lchown(at.constData(), kOtherUser, kOtherUser), 0);
        } else if (planted == "their pipe") {
            QCOMPARE(::mkfifo(at.constData(), 0666), 0);
            QCOMPARE(::chown(at.constData(), kOtherUser, kOtherUser), 0);
            QCOMPARE(::chmod(at.constData(), 0666), 0);
        } else if (planted.startsWith("own file")) {
            QVERIFY(MakeFile(journal, "left by a copy that crashed", 0, 0600));
            if (planted.endsWith("2 names"))
                QCOMPARE(::link(at.constData(), QFile::encodeName(home.Path("another name")).constData()), 0);
        } else {
            const QString to = planted == "own link" ? notes : theirNotes;
            QCOMPARE(::symlink(QFile::encodeName(to).constData(), at.constData()), 0);
        }
        struct stat before {};
        QCOMPARE(::lstat(at.constData(), &before), 0);
        const QString was = State(journal);
        const QStringList others = {State(notes), State(theirNotes)};

        // Should the call open the pipe to read and wait, a writer through a descriptor of the pipe's
        // own (wherever it was renamed) ends the wait.
        std::atomic<bool> done = false, fed = false;
        std::thread feeder;
        if (planted == "their pipe") {
            const int pipe = ::open(at.constData(), O_PATH | O_CLOEXEC);
            QVERIFY(pipe >= 0);
            feeder = std::thread([&done, &fed, pipe] {
                const QByteArray through = "/proc/self/fd/" + QByteArray::number(pipe);
                for (; !done; QThread::msleep(10)) {
                    const int fd = ::open(through.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0) fed = true;
                    if (fd >= 0) ::close(fd);
                }
                ::close(pipe);
            });
        }
        const auto joined = qScopeGuard([&] {
            done = true;
            if (feeder.joinable()) feeder.join();
        });
        Touches touches(journal);
        StandardError error;
        const QByteArray path = QFile::encodeName(held->PathOf(QStringLiteral("Trevindo-journal")));
        int fd = -1, failed = 0;
        QString result;
        if (call == "commit") {
            result = db.EndTransaction() ? QStringLiteral("committed") : db.ErrorMessage();
        } else if (call == "look") {
            struct stat st {};
            if (EngineFiles::Stat(path.constData(), &st) != 0) failed = errno;
            result = failed ? QString() : QStringLiteral("found");
        } else {
            fd = EngineFiles::Open(path.constData(), call == "open to read" ? O_RDONLY : O_RDWR | O_CREAT,
                                   0600);
            failed = fd < 0 ? errno : 0;
        }
        const auto closing = qScopeGuard([fd] {
            if (fd >= 0) ::close(fd);
        });
        done = true;
        if (feeder.joinable()) feeder.join();
        QVERIFY2(!fed, "the call waited on the pipe");
        struct stat opened {
        }, named{};
        const bool there = ::lstat(at.constData(), &named) == 0;
        if (failed) {
            result = QString::fromLatin1(strerrorname_np(failed));
        } else if (fd >= 0) {
            QCOMPARE(::fstat(fd, &opened), 0);
            const bool same = opened.st_ino == before.st_ino && opened.st_dev == before.st_dev;
            result = same ? QStringLiteral("the same file") : QStringLiteral("a new file");
            // What the call opened is what stands at the name, and a new file is the user's, with one name.
            QVERIFY(there && named.st_ino == opened.st_ino && S_ISREG(opened.st_mode));
            if (!same) QVERIFY(opened.st_uid == ::geteuid() && opened.st_nlink == 1 && opened.st_size == 0);
        }
        QCOMPARE(result, outcome);
        const QStringList said = Said(error);
        // What was set aside was neither opened nor changed, and what a link led to is as it was.
        if (outcome != "the same file") QCOMPARE(touches.Seen(), QStringList());
        QCOMPARE(QStringList({State(notes), State(theirNotes)}), others);
        if (aside.isEmpty()) {
            QCOMPARE(said, QStringList());
            QCOMPARE(State(journal), was);
        } else {
            QCOMPARE(said, QStringList{SetAsideLine(home.SettingsFolder(), aside.section(u'|', 0, 0),
                                                    aside.section(u'|', 1, 1))});
            QCOMPARE(State(home.SettingsFolder() + '/' + aside.section(u'|', 1, 1)), was);
            // The name free, or a new file of the user's there.
            QCOMPARE(there, outcome == "a new file");
        }
        if (call == "commit") {
            const auto rows = db.SQLSelect("SELECT group_concat(v) FROM t");
            QVERIFY(rows);
            QCOMPARE(rows->Field(0), QStringLiteral("the user's"));
        }
    }

    // Another user's journal, put at the journal's name after the start had set aside what stood there,
    // is not played back into the user's database at the next save, which would make the database
    // theirs: a journal of a transaction that changed every page of their own database, which holds
    // their URL. The save sets it aside unread and unchanged, says so, and saves the user's lists as
    // they are. The same journal beside a copy of the user's database outside the folder held, where
    // nothing judges it, does make the copy theirs: it is one that the engine plays back.
    void anotherUsersJournalIsNotPlayedBack() {
        if (::geteuid() != 0) QSKIP("only root can make another user's files here");
        Home home;
        QVERIFY(!Launch());
        Quit();
        FillLists(home, 2);
        int pageSize = 0;
        const QByteArray theirs = MakeTheirDatabase(home.Path("their database"), &pageSize);
        QVERIFY(pageSize >= 512 && !theirs.isEmpty() && theirs.size() % pageSize == 0);
        const QByteArray journal = HotJournal(theirs, pageSize);
        {
            const QString copy = home.Path("copy/Trevindo");
            QVERIFY(QDir().mkpath(home.Path("copy")));
            QVERIFY(QFile::copy(home.DatabaseFile(), copy));
            QVERIFY(MakeFile(copy + "-journal", journal, 0, 0600));
            Database db;
            db.Connect(copy, BuildConfig::DatabaseKey()); // keyed from the copy's salt, then played back
            QVERIFY(home.ReadFile(copy) == theirs);
        }

        Dialogs dialogs;
        QVERIFY(!Launch());
        QVERIFY(MakeFile(JournalOf(home), journal, kOtherUser, 0644));
        Touches touches(JournalOf(home));
        StandardError error;
        TickEveryRow(true);
        Window1().FileSave_Action();
        QCOMPARE(dialogs.Messages(), QStringList());
        QCOMPARE(Said(error), QStringList{SetAsideLine(home.SettingsFolder(), "a file of user nobody",
                                                       "Trevindo-journal.from-nobody")});
        QCOMPARE(touches.Seen(), QStringList());
        QVERIFY(home.ReadFile(JournalOf(home) + ".from-nobody") == journal);
        Quit();
        QVERIFY(home.ReadFile(home.DatabaseFile()) != theirs);
        QCOMPARE(ReadColumn(home, "xURLs", "group_concat(uName || '=' || uEnable, ',')", "ORDER BY ID"),
                 QStringLiteral("row 0=1,row 1=1"));
    }

    void damagedDatabaseQuits_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("message");
        QTest::newRow("no list table")
            << QStringList{"DROP TABLE xURLs"} << "the settings database has no table xURLs";
        QTest::newRow("no page table")
            << QStringList{"DROP TABLE System2"} << "the settings database has no table System2";
        QTest::newRow("list table lacks a column")
            << QStringList{"DROP TABLE xLabels",
                           "create table xLabels (ID Integer NOT NULL PRIMARY KEY,l1 Text, l2 Text, lName "
                           "Text, lAddress Text, lEnable Text, theDate Date, theTime Timestamp)"}
            << "the table xLabels of the settings database has no column lColor";
        // A first start of an earlier build cut short after two of the seven tables.
        QTest::newRow("half made") << QStringList{"DROP TABLE xFolders", "DROP TABLE xApps",
                                                  "DROP TABLE xLabels", "DROP TABLE myApps",
                                                  "DROP TABLE xURLs"}
                                   << "the settings database has no table xFolders";
    }
    void damagedDatabaseQuits() {
        QFETCH(QStringList, statements);
        QFETCH(QString, message);
        Home home;
        QVERIFY(!Launch());
        Quit();
        {
            auto db = OpenDatabase(home);
            for (const QString& statement : statements)
                QVERIFY2(db->SQLExecute(statement), qPrintable(db->ErrorMessage()));
        }
        home.WritePreferences("100\n200\n\n\n\n\n\n\n1\n1\n");
        const QByteArray database = home.ReadFile(home.DatabaseFile());
        const QByteArray preferences = home.ReadFile(home.PreferencesFile());

        Dialogs dialogs;
        const std::optional<int> status = Launch();
        QCOMPARE(status, std::optional<int>(1));
        QCOMPARE(dialogs.Messages(), QStringList({"Database Error: 11\n\n" + message}));
        QVERIFY(!Window1().ThreadA1->IsRunning()); // the preferences were not read
        Window1().close();
        QCOMPARE(home.ReadFile(home.DatabaseFile()), database);
        QCOMPARE(home.ReadFile(home.PreferencesFile()), preferences);
    }

    void databaseWithoutTablesIsFilled_data() {
        QTest::addColumn<bool>("keyed");
        QTest::newRow("empty file") << false;
        QTest::newRow("keyed, no table") << true;
    }
    void databaseWithoutTablesIsFilled() {
        QFETCH(bool, keyed);
        Home home;
        home.WritePreferences("");
        if (keyed) {
            MakeKeyedFileWithoutTables(home);
        } else {
            QFile file(home.DatabaseFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        Dialogs dialogs;
        QVERIFY(!Launch());
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(ReadColumn(home, "sqlite_master", "count(*)", "WHERE type='table'"), QStringLiteral("7"));
        for (const char* table : {"System1", "System2", "myApps"})
            QCOMPARE(ReadColumn(home, table, "count(*)"), QStringLiteral("1"));
        QCOMPARE(ReadColumn(home, "System1", "a10"), QStringLiteral("0"));
        Window1().CheckBoxA10->setChecked(true);
        Window1().FileSave_Action();
        Quit();
        QVERIFY(!Launch());
        QVERIFY(Window1().CheckBoxA10->isChecked());
        QVERIFY(dialogs.shown.isEmpty());
    }

    // The key derived from an existing file's salt is the engine's own: the engine, handed it as raw
    // key and salt, reads the file, whose pages it checks with a digest keyed from the key (one digit
    // off, and it refuses the file). The program opens the file with the passphrase that made it.
    void derivedKeyIsTheEnginesOwn_data() {
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QByteArray>("passphrase");
        for (const char* maker : {"shell", "program"})
            AddPassphrases(maker);
    }
    void derivedKeyIsTheEnginesOwn() {
        QFETCH(QString, maker);
        QFETCH(QByteArray, passphrase);
        Home home;
        MakeFile(maker, home, passphrase);
        const int tables = maker == "shell" ? 1 : int(Schema::Tables().size());
        const QByteArray before = home.ReadFile(home.DatabaseFile());

        DatabaseKey key;
        QVERIFY(key.DeriveFor(home.DatabaseFile(), passphrase));
        const QByteArray text(key.Text(), key.Size());
        QCOMPARE(text.size(), 2 + 64 + 32 + 1);
        QVERIFY(text.startsWith("x'") && text.endsWith("'"));
        QCOMPARE(text.mid(2 + 64, 32), before.left(16).toHex()); // the salt is the file's
        QCOMPARE(CountTables(home.DatabaseFile(), text), tables);
        QByteArray off = text;
        off[2] = off[2] == '0' ? '1' : '0';
        QString error;
        QCOMPARE(CountTables(home.DatabaseFile(), off, &error), -1);
        QCOMPARE(error, kNotADatabase);

        Database db;
        QVERIFY2(db.Connect(home.DatabaseFile(), passphrase), qPrintable(db.ErrorMessage()));
        auto count = db.SQLSelect("SELECT count(*) FROM sqlite_master WHERE type='table'");
        QVERIFY(count);
        QCOMPARE(count->Field(0).toInt(), tables);
        QCOMPARE(home.ReadFile(home.DatabaseFile()), before);
    }

    // A wrong passphrase is refused at the first read, with the engine's message, and leaves the file
    // as it was to the byte; the program reports it and quits.
    void wrongPassphraseLeavesFileUntouched_data() {
        QTest::addColumn<QString>("maker");
        QTest::newRow("made by the shell") << "shell";
        QTest::newRow("made by the program") << "program";
    }
    void wrongPassphraseLeavesFileUntouched() {
        QFETCH(QString, maker);
        Home home;
        MakeFile(maker, home, "the right one");
        home.WritePreferences("100\n200\n\n\n\n\n\n\n1\n1\n");
        const QByteArray before = home.ReadFile(home.DatabaseFile());
        for (const QByteArray& wrong :
             {QByteArray("the right on"), QByteArray("the right one "), QByteArray("T")}) {
            Database db;
            QVERIFY(!db.Connect(home.DatabaseFile(), wrong));
            QVERIFY(!db.IsConnected());
            QCOMPARE(db.ErrorCode(), SQLITE_NOTADB);
            QCOMPARE(db.ErrorMessage(), kNotADatabase);
        }
        Dialogs dialogs;
        QCOMPARE(Launch(), std::optional<int>(1)); // with the build's key, not this file's
        QCOMPARE(dialogs.Messages(), QStringList({"Database Error: 26\n\n" + kNotADatabase}));
        Window1().close();
        QCOMPARE(home.ReadFile(home.DatabaseFile()), before);
        QVERIFY(!QFileInfo::exists(JournalOf(home)));
    }

    // A file too short to hold its salt is keyed with the passphrase, as every file was: an empty one
    // (to the engine, also one of a single byte) opens as a new database whose salt the engine chooses
    // when it first writes (and whose key is derived from then on), a few bytes are no database. From 16
    // bytes on the key is derived, and what is no database is refused as before. Nothing is written.
    void fileWithoutSaltBehavesAsBefore_data() {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("opens");
        QTest::newRow("empty") << 0 << true;
        QTest::newRow("1 byte") << 1 << true; // the engine takes it for an empty file
        QTest::newRow("2 bytes") << 2 << false;
        QTest::newRow("15 bytes") << 15 << false;
        QTest::newRow("16 bytes") << 16 << false;
        QTest::newRow("a page of text") << 1024 << false;
    }
    void fileWithoutSaltBehavesAsBefore() {
        QFETCH(int, bytes);
        QFETCH(bool, opens);
        QTemporaryDir folder;
        const QString file = folder.filePath("short");
        const QByteArray content =
            QByteArray("SQLite format 3").append('\0').append("x").repeated(64).left(bytes);
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(content), qint64(bytes));
        }
        DatabaseKey key;
        QCOMPARE(key.DeriveFor(file, "a key"), bytes >= 16);
        {
            Database db;
            QCOMPARE(db.Connect(file, "a key"), opens);
            QCOMPARE(db.ErrorCode(), opens ? 0 : SQLITE_NOTADB);
            QCOMPARE(db.ErrorMessage(), opens ? QString() : kNotADatabase);
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
        if (!opens) return;

        {
            Database db;
            QVERIFY(db.Connect(file, "a key"));
            QVERIFY(db.SQLExecute("CREATE TABLE written (v)"));
        }
        QVERIFY(key.DeriveFor(file, "a key"));
        QCOMPARE(CountTables(file, QByteArray(key.Text(), key.Size())), 1);
        Database db;
        QVERIFY(db.Connect(file, "a key"));
        QVERIFY(!db.Connect(file, "another key"));
    }

    // A passphrase written as a raw key is the key itself to the engine, which takes it as it is; it is
    // handed over so, never derived.
    void passphraseWrittenAsRawKeyIsTakenAsItIs_data() {
        QTest::addColumn<QByteArray>("passphrase");
        const QByteArray hex = QByteArray("a raw key of 32 bytes, as given.").toHex();
        QTest::newRow("key") << "x'" + hex + "'";
        QTest::newRow("key, capital X") << "X'" + hex + "'";
        QTest::newRow("key and salt") << "x'" + hex + QByteArray("sixteen bytes...").toHex() + "'";
    }
    void passphraseWrittenAsRawKeyIsTakenAsItIs() {
        QFETCH(QByteArray, passphrase);
        Home home;
        MakeFile("shell", home, passphrase);
        DatabaseKey key;
        QVERIFY(!key.DeriveFor(home.DatabaseFile(), passphrase));
        QCOMPARE(key.Size(), 0);
        Database db;
        QVERIFY2(db.Connect(home.DatabaseFile(), passphrase), qPrintable(db.ErrorMessage()));
    }

    // Only a file holds the database: a pipe or a folder in its place, or a link to one, is reported as a
    // file that cannot be opened, at once. A pipe would otherwise be waited on for ever; should the
    // program wait on it all the same, a feeder gives it zeros after a few seconds, so that the test
    // fails instead of hanging.
    void databaseThatIsNoFileQuits_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("linked");
        QTest::newRow("pipe") << "pipe" << false;
        QTest::newRow("link to a pipe") << "pipe" << true;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("link to a folder") << "folder" << true;
    }
    void databaseThatIsNoFileQuits() {
        QFETCH(QString, kind);
        QFETCH(bool, linked);
        Home home;
        home.WritePreferences("");
        const QString target = linked ? home.Path(QStringLiteral("elsewhere")) : home.DatabaseFile();
        if (kind == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkdir(target));
        if (linked) QVERIFY(QFile::link(target, home.DatabaseFile()));

        std::atomic<bool> done = false, fed = false;
        std::thread feeder([&] {
            for (int tick = 0; !done; ++tick) {
                QThread::msleep(100);
                if (tick < 50 || kind != QLatin1String("pipe")) continue;
                const int fd =
                    ::open(QFile::encodeName(target).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0) continue;
                static const char zeros[65536] = {};
                fed = ::write(fd, zeros, sizeof zeros) > 0 || fed;
                ::close(fd);
            }
        });
        Dialogs dialogs;
        const std::optional<int> status = Launch();
        done = true;
        feeder.join();
        QVERIFY2(!fed, "the program waited on the pipe");
        QCOMPARE(status, std::optional<int>(1));
        QCOMPARE(dialogs.Messages(), QStringList({"Database Error: 14\n\nunable to open database file"}));
        Window1().close();
        QCOMPARE(QFileInfo(target).isDir(), kind == QLatin1String("folder"));
    }

    void failedCreationLeavesNoTable() {
        Home home;
        home.WritePreferences("");
        { QFile(home.DatabaseFile()).open(QIODevice::WriteOnly); }
        // The journal cannot be made, so the first write of the creation fails, after the file has opened.
        QVERIFY(QDir().mkdir(JournalOf(home)));
        Dialogs dialogs;
        QCOMPARE(Launch(), std::optional<int>(1));
        QCOMPARE(dialogs.Messages(), QStringList({kCreateError}));
        Quit();
        QCOMPARE(home.ReadFile(home.DatabaseFile()), QByteArray());

        QVERIFY(QDir().rmdir(JournalOf(home)));
        QVERIFY(!Launch());
        QCOMPARE(dialogs.Messages(), QStringList({kCreateError}));
        QCOMPARE(ReadColumn(home, "sqlite_master", "count(*)", "WHERE type='table'"), QStringLiteral("7"));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kChildVariable)) return SavingChild(argc, argv);
    TestKit::PrepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevindo"));
    TestDatabase tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_database.moc"

// The settings database as a whole: File > Save as one transaction (a killed save, refused rows, one
// report per save) and start-up with a database that is empty, half made or lacks tables or columns.
// Driven through the real program with a real encrypted file in a temporary home; the killed save runs
// the program in a child process of this test.

#include "TestKit.h"

#include "actions/AutoRunThread.h"
#include "core/App.h"
#include "core/BuildConfig.h"
#include "core/Schema.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/ListBox.h"
#include "windows/lists/ItemLists.h"
#include "windows/main/Window1.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>

using namespace TestKit;

namespace {

const char kChildVariable[] = "TREVINDO_TEST_SAVING_CHILD";
const QString kCreateError = QStringLiteral("Database Error\n\nThere was an error when creating a database.");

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
            while (!QFile::exists(JournalOf(home)) && waited.elapsed() < 30000)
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
        // Root writes whatever the modes say, so the read-only rows are skipped there; the triggers
        // give every write a failure for every user.
        QTest::newRow("every write refused") << "triggers"
                                             << "Database Error: 19\n\nrefused";
        QTest::newRow("read-only folder") << "read-only folder"
                                          << "Database Error: 14\n\nunable to open database file";
        QTest::newRow("read-only file") << "read-only"
                                        << "Database Error: 8\n\nattempt to write a readonly database";
    }
    void unwritableDatabaseGivesOneReportPerSave() {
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
            QCOMPARE(dialogs.Messages().join("|"), QStringList(save, message).join("|"));
        }
        QCOMPARE(home.ReadFile(home.DatabaseFile()), database);
        QFile::setPermissions(home.SettingsFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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

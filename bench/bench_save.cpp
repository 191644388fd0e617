// File > Save of 1,000 rows in each of the four lists, chosen as a user does (Ctrl+S on the main
// window of the real program, started in this process on the offscreen platform with a real
// settings database in a temporary home), beside the anchor: the same UPDATE statements in one
// transaction through the SQLCipher C API, on a copy of the same file in the same folder. Run
// alternately; prints the medians, their spread and their ratio. A save is bound by the disk's syncs
// and varies from round to round, so it is taken at least 15 times. Then the same save while another
// connection holds the database (BEGIN EXCLUSIVE) for the whole save, beside the busy timeout that the
// save may wait once: it says so once and writes nothing. Run by hand:
// build/bench/bench_save [rounds] (21 by default; past 15, no more rounds once the saves have taken
// 20 s)

#include "../tests/TestKit.h"
#include "BenchKit.h"

#include <sqlcipher/sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>

using namespace BenchKit;

namespace {

sqlite3* OpenKeyed(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_key(db, kKey, int(sizeof kKey - 1)) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// A number that changes whenever another connection has committed to the file.
long long DataVersion(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    long long version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return version;
}

struct Update {
    QByteArray sql;
    QList<QByteArray> values; // the last is the row's ID
};

// The statements a save writes: every data column of the three page tables' single row, and name,
// address, enabled (and colour) of every list row, each by its row's ID, with the values it holds.
std::vector<Update> SaveStatements(sqlite3* db) {
    const std::pair<const char*, const char*> tables[] = {{"System1", nullptr},
                                                          {"System2", nullptr},
                                                          {"myApps", nullptr},
                                                          {"xFolders", "fName,fAddress,fEnable"},
                                                          {"xApps", "aName,aAddress,aEnable"},
                                                          {"xLabels", "lName,lAddress,lEnable,lColor"},
                                                          {"xURLs", "uName,uAddress,uEnable"}};
    std::vector<Update> updates;
    for (const auto& [table, columns] : tables) {
        const QString select = QStringLiteral("SELECT %1, ID FROM %2")
                                   .arg(QLatin1String(columns ? columns : "*"), QLatin1String(table));
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, select.toUtf8().constData(), -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList sets;
            Update update;
            const int count = sqlite3_column_count(stmt);
            for (int c = 0; c < count; ++c) {
                const QString name = QString::fromUtf8(sqlite3_column_name(stmt, c));
                const bool data = c < count - 1 && name != QLatin1String("ID") &&
                                  name != QLatin1String("theDate") && name != QLatin1String("theTime");
                if (data) sets << QStringLiteral("\"%1\"=?").arg(name);
                if (data || c == count - 1)
                    update.values << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
            }
            update.sql = QStringLiteral("UPDATE \"%1\" SET %2 WHERE ID=?")
                             .arg(QLatin1String(table), sets.join(u','))
                             .toUtf8();
            updates.push_back(update);
        }
        sqlite3_finalize(stmt);
    }
    return updates;
}

// The anchor: the statements in one transaction, each prepared, bound and run as the program's are.
bool SaveInOneTransaction(sqlite3* db, const std::vector<Update>& updates) {
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const Update& update : updates) {
        sqlite3_stmt* stmt = nullptr;
        ok = ok && sqlite3_prepare_v2(db, update.sql.constData(), -1, &stmt, nullptr) == SQLITE_OK;
        for (int i = 0; ok && i < update.values.size(); ++i)
            sqlite3_bind_text(stmt, i + 1, update.values[i].constData(), int(update.values[i].size()),
                              SQLITE_TRANSIENT);
        ok = ok && sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_finalize(stmt);
    }
    return sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
}

QMainWindow* MainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QMainWindow*>(widget); window && window->isVisible()) return window;
    return nullptr;
}

long long ListRows(QWidget* window) {
    long long rows = 0;
    for (const QTreeWidget* list : window->findChildren<QTreeWidget*>())
        rows += list->topLevelItemCount();
    return rows;
}

int Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    TestKit::PrepareProcess();
    qputenv("TREVINDO_DB_KEY", kKey);
    qputenv("TREVINDO_UPDATE_URL", "http://127.0.0.1:9/version.txt");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevindo"));
    const int fewest = 15;
    const int rounds = argc > 1 ? std::max(fewest, std::atoi(argv[1])) : 21;
    const int rows = 1000;

    TestKit::Home home;
    TestKit::Dialogs dialogs;
    // The program makes its settings database at its first start; the rows go in after that.
    if (TestKit::Launch()) return Fail("the program did not start");
    TestKit::Quit();
    if (const QString error = FillLists(home.DatabaseFile(), kKey, rows, home.Path(QStringLiteral("items")));
        !error.isEmpty())
        return Fail(qPrintable(error));
    const QString anchorFile = home.Path(QStringLiteral("anchor"));
    if (!QFile::copy(home.DatabaseFile(), anchorFile)) return Fail("cannot copy the database");

    if (TestKit::Launch()) return Fail("the program did not start");
    QMainWindow* window = MainWindow();
    if (!window || ListRows(window) < 4 * rows) return Fail("the lists were not loaded");
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) return Fail("the main window did not come to the front");

    sqlite3* watcher = OpenKeyed(home.DatabaseFile());
    sqlite3* anchor = OpenKeyed(anchorFile);
    if (!watcher || !anchor || DataVersion(watcher) < 0) return Fail("cannot open the database");
    const std::vector<Update> updates = SaveStatements(anchor);
    if (updates.size() < size_t(4 * rows)) return Fail("the anchor did not find the rows");

    // Should a save take seconds, the rounds past the fewest stop once the saves have taken 20 s.
    std::vector<double> saveMs, anchorMs;
    double spent = 0;
    for (int round = 0; round < rounds && (round < fewest || spent < 20000); ++round) {
        QElapsedTimer timer;
        timer.start();
        if (!SaveInOneTransaction(anchor, updates)) return Fail("the anchor's transaction failed");
        anchorMs.push_back(timer.nsecsElapsed() / 1e6);

        const long long before = DataVersion(watcher);
        timer.start();
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        saveMs.push_back(timer.nsecsElapsed() / 1e6);
        spent += saveMs.back();
        if (DataVersion(watcher) == before) return Fail("File > Save wrote nothing");
        if (!dialogs.shown.isEmpty()) return Fail(qPrintable(dialogs.Messages().join(u'\n')));
    }

    // Another connection holds the database for the whole of each save.
    const int lockedRounds = 5;
    const QString locked = QStringLiteral("Database Error: 5\n\ndatabase is locked");
    sqlite3* holder = OpenKeyed(home.DatabaseFile());
    const long long unlocked = DataVersion(watcher);
    if (!holder || sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Fail("cannot hold the database");
    std::vector<double> lockedMs;
    for (int round = 0; round < lockedRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        lockedMs.push_back(timer.nsecsElapsed() / 1e6);
        if (dialogs.Messages() != QStringList(round + 1, locked))
            return Fail(qPrintable(QStringLiteral("a locked save said: ") + dialogs.Messages().join(u'|')));
    }
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    if (DataVersion(watcher) != unlocked) return Fail("a save under a lock held elsewhere wrote");
    sqlite3_close(watcher);
    sqlite3_close(anchor);
    TestKit::Quit();

    const double save = Median(saveMs), one = Median(anchorMs);
    std::printf(
        "File > Save, 4 x %d list rows and the three page rows (%zu updates), median of %d alternating "
        "runs (database on %s):\n",
        rows, updates.size(), int(saveMs.size()), qPrintable(FileSystemOf(home.Path())));
    std::printf("  program (Ctrl+S)                  %9.1f ms (%s)\n", save, qPrintable(Spread(saveMs)));
    std::printf("  anchor: one transaction, C API    %9.1f ms (%s)\n", one, qPrintable(Spread(anchorMs)));
    std::printf("  program / anchor %.1fx\n", save / one);
    TableRow(QStringLiteral("File > Save, 4 x 1,000 rows"), QStringLiteral("%1 ms").arg(save, 0, 'f', 1),
             QStringLiteral("%1 ms (one transaction)").arg(one, 0, 'f', 1),
             QStringLiteral("%1x").arg(save / one, 0, 'f', 1), QStringLiteral("<= about 2x"));

    const double held = Median(lockedMs), timeout = Database::kBusyTimeoutMs;
    std::printf("File > Save, the same rows, while another connection holds the database for the whole save, "
                "median of %d runs:\n",
                int(lockedMs.size()));
    std::printf("  program (Ctrl+S), one report      %9.1f ms (%s)\n", held, qPrintable(Spread(lockedMs)));
    std::printf("  anchor: the busy timeout          %9.1f ms\n", timeout);
    std::printf("  program / anchor %.2fx (goal: within the busy timeout + 1 s)\n", held / timeout);
    TableRow(QStringLiteral("File > Save, 4 x 1,000 rows, lock held elsewhere"),
             QStringLiteral("%1 ms").arg(held, 0, 'f', 1),
             QStringLiteral("%1 ms (busy timeout)").arg(timeout),
             QStringLiteral("%1x").arg(held / timeout, 0, 'f', 2), QStringLiteral("<= busy timeout + 1 s"));
    return 0;
}

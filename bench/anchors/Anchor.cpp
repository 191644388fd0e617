// The start-up benchmark's anchors: a bare window of the program's build (menu bar, toolbar, seven tabs
// of check boxes) that prints the monotonic time of its first finished paint and quits. Built twice:
// anchor_window as it is, and anchor_window_sqlcipher, which before building the window also opens
// the settings database given as its argument with the key in TREVINDO_DB_KEY and reads every row
// the program reads at start.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMainWindow>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <chrono>
#include <cstdio>
#include <vector>

#ifdef ANCHOR_WITH_SQLCIPHER
#include <sqlcipher/sqlite3.h>

namespace {

// Opens and keys the database, checks the key with the first read and reads the rows of the page and
// list tables into memory, as the program holds them. Returns the number of list rows, -1 on failure.
long long ReadDatabase(const char* path, std::vector<QStringList>& rows) {
    sqlite3* db = nullptr;
    const QByteArray key = qgetenv("TREVINDO_DB_KEY");
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    const char* selects[] = {
        "SELECT count(*) FROM sqlite_master",
        "SELECT * FROM System1",
        "SELECT * FROM System2",
        "SELECT * FROM myApps",
        "SELECT f1, f2, fName, fAddress, fEnable, theDate, theTime, ID FROM xFolders",
        "SELECT a1, a2, aName, aAddress, aEnable, theDate, theTime, ID FROM xApps",
        "SELECT l1, l2, lName, lAddress, lEnable, lColor, theDate, theTime, ID FROM xLabels",
        "SELECT u1, u2, uName, uAddress, uEnable, theDate, theTime, ID FROM xURLs",
    };
    long long listRows = 0;
    for (const char* sql : selects) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return -1;
        }
        const bool list = QByteArray(sql).contains(" x");
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
            rows.push_back(row);
            listRows += list;
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return listRows;
}

} // namespace
#endif

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    long long listRows = 0;
#ifdef ANCHOR_WITH_SQLCIPHER
    std::vector<QStringList> rows;
    listRows = argc > 1 ? ReadDatabase(argv[1], rows) : -1;
    if (listRows < 0) {
        std::fprintf(stderr, "cannot read the database\n");
        return 1;
    }
#endif

    QMainWindow window;
    const char* menus[] = {"File", "Edit", "Style", "System1", "System2", "Lists", "Help"};
    for (const char* title : menus) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(title));
        for (int i = 1; i <= 10; ++i)
            menu->addAction(QStringLiteral("%1 item %2").arg(QLatin1String(title)).arg(i),
                            QKeySequence(i < 5 ? QStringLiteral("Ctrl+%1").arg(i) : QString()));
    }
    QToolBar* toolbar = window.addToolBar(QStringLiteral("Toolbar"));
    for (const char* item : {"Start", "Preferences", "Run", "Help"})
        toolbar->addAction(QString::fromLatin1(item));
    auto* content = new QWidget;
    content->setFixedSize(620, 425);
    window.setCentralWidget(content);
    auto* tabs = new QTabWidget(content);
    tabs->setGeometry(20, 10, 580, 380);
    for (int t = 1; t <= 7; ++t) {
        auto* page = new QWidget;
        for (int i = 0; i < 20; ++i)
            (new QCheckBox(QStringLiteral("Option %1").arg(i + 1), page))
                ->setGeometry(10 + (i / 10) * 280, 10 + (i % 10) * 32, 260, 20);
        tabs->addTab(page, QStringLiteral("Page %1").arg(t));
    }
    window.show();

    // The finish line, measured as the program measures it: once the first paint has finished.
    struct FirstPaint : QObject {
        long long rows = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() != QEvent::Paint || !qobject_cast<QWidget*>(watched)) return false;
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                std::printf("first-paint-ns %lld rows %lld\n",
                            (long long)std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(),
                            rows);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
            return false;
        }
    } firstPaint;
    firstPaint.rows = listRows;
    application.installEventFilter(&firstPaint);
    return QApplication::exec();
}

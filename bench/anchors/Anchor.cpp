// The start-up benchmark's anchors: the least a plain Qt program would do to show what the program
// shows at its start, printing the monotonic time at which its first paint has finished, then quitting.
// The window has a menu bar, a toolbar and a start picture (the file given as the first argument);
// behind the picture, on a page of their own, seven tabs: three of check boxes and four lists, each a
// tree widget of four columns whose rows carry a tick box.
//
// Built three times. anchor_window leaves the lists empty. anchor_window_sqlcipher first opens, keys
// and reads the settings database given as the second argument (key in TREVINDO_DB_KEY), then builds
// the window and fills its check boxes and lists from what it read: the plain way. With
// ANCHOR_KEY_ON_THREAD (anchor_window_sqlcipher_thread) it does the reading on a thread started first
// and waits for it once the window is built, so that the key derivation runs beside the building of
// the window, as the program arranges it. Either way the key is derived before the QApplication exists
// or apart from it: building a Qt GUI application can leave the thread that built it running SHA-1 at
// half speed, which no program need put up with.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#ifdef ANCHOR_WITH_SQLCIPHER
#include <sqlcipher/sqlite3.h>
#endif

namespace {

// What the database holds for the window: the single row of each page table, and the list rows.
struct Data {
    bool ok = false;
    std::vector<QStringList> pages[3];
    std::vector<QStringList> lists[4]; // name, address, enabled flag, ID
};

#ifdef ANCHOR_WITH_SQLCIPHER
Data ReadDatabase(const char* path, const QByteArray& key) {
    Data data;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK) {
        sqlite3_close(db);
        return data;
    }
    auto read = [db](const char* sql, std::vector<QStringList>& rows) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return false;
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                         sqlite3_column_bytes(stmt, c));
            rows.push_back(std::move(row));
        }
        return sqlite3_finalize(stmt) == SQLITE_OK;
    };
    const char* pages[] = {"SELECT * FROM System1", "SELECT * FROM System2", "SELECT * FROM myApps"};
    const char* lists[] = {
        "SELECT fName, fAddress, fEnable, ID FROM xFolders", "SELECT aName, aAddress, aEnable, ID FROM xApps",
        "SELECT lName, lAddress, lEnable, ID FROM xLabels", "SELECT uName, uAddress, uEnable, ID FROM xURLs"};
    data.ok = true;
    for (int i = 0; i < 3; ++i)
        data.ok = data.ok && read(pages[i], data.pages[i]);
    for (int i = 0; i < 4; ++i)
        data.ok = data.ok && read(lists[i], data.lists[i]);
    sqlite3_close(db);
    return data;
}
#endif

// The finish line, as the program draws it: once the first paint has finished and been flushed.
class FirstPaint : public QObject {
public:
    long long rows = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !qobject_cast<QWidget*>(watched)) return false;
        QCoreApplication::instance()->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            std::printf("first-paint-ns %lld rows %lld\n",
                        (long long)std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(), rows);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    std::thread worker;
    Data data;
#ifdef ANCHOR_WITH_SQLCIPHER
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s picture database\n", argv[0]);
        return 2;
    }
    auto read = [&data, path = argv[2], key = qgetenv("TREVINDO_DB_KEY")] { data = ReadDatabase(path, key); };
#ifdef ANCHOR_KEY_ON_THREAD
    worker = std::thread(read);
#else
    read();
#endif
#endif
    QApplication application(argc, argv);

    QMainWindow window;
    const char* menus[] = {"File", "Edit", "System1", "System2", "Lists", "Help"};
    for (const char* title : menus) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(title));
        for (int i = 1; i <= 10; ++i)
            menu->addAction(QStringLiteral("%1 item %2").arg(QLatin1String(title)).arg(i),
                            QKeySequence(i < 5 ? QStringLiteral("Ctrl+%1").arg(i) : QString()));
    }
    QToolBar* toolbar = window.addToolBar(QStringLiteral("Toolbar"));
    for (const char* item : {"Start", "Preferences", "Run", "Help"})
        toolbar->addAction(QString::fromLatin1(item));

    auto* views = new QStackedWidget;
    views->setFixedSize(620, 425);
    window.setCentralWidget(views);
    auto* start = new QLabel;
    if (argc > 1) start->setPixmap(QPixmap(QString::fromLocal8Bit(argv[1])));
    start->setAlignment(Qt::AlignCenter);
    views->addWidget(start);
    auto* tabs = new QTabWidget;
    views->addWidget(tabs);
    QList<QCheckBox*> boxes[3];
    for (int t = 0; t < 3; ++t) {
        auto* page = new QWidget;
        for (int i = 0; i < 20; ++i) {
            boxes[t] << new QCheckBox(QStringLiteral("Option %1").arg(i + 1), page);
            boxes[t].last()->setGeometry(10 + (i / 10) * 280, 10 + (i % 10) * 32, 260, 20);
        }
        tabs->addTab(page, QStringLiteral("Page %1").arg(t + 1));
    }
    QTreeWidget* lists[4];
    for (QTreeWidget*& list : lists) {
        list = new QTreeWidget;
        list->setRootIsDecorated(false);
        list->setHeaderLabels({QString(), QString(), QStringLiteral("Name"), QStringLiteral("Path")});
        tabs->addTab(list, QStringLiteral("List"));
    }

    if (worker.joinable()) worker.join();
    FirstPaint firstPaint;
#ifdef ANCHOR_WITH_SQLCIPHER
    if (!data.ok) {
        std::fprintf(stderr, "cannot read the database\n");
        return 1;
    }
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < boxes[t].size() && !data.pages[t].empty(); ++i)
            boxes[t][i]->setChecked(data.pages[t].front().value(i + 1) == QLatin1String("1"));
    for (int l = 0; l < 4; ++l) {
        QList<QTreeWidgetItem*> items;
        items.reserve(qsizetype(data.lists[l].size()));
        for (const QStringList& row : data.lists[l]) {
            auto* item = new QTreeWidgetItem(QStringList{QString(), QString(), row[0], row[1]});
            item->setCheckState(1, row[2] == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
            item->setData(0, Qt::UserRole, row[3]);
            items << item;
        }
        lists[l]->addTopLevelItems(items);
        firstPaint.rows += items.size();
    }
#endif
    window.show();

    application.installEventFilter(&firstPaint);
    return QApplication::exec();
}

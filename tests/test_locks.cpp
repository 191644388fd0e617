// The settings database held or changed by another program while the user acts on it: File > Save,
// the Delete key, Remove All and a drop, each with its reload, wait for a lock held elsewhere once
// between them, say so and write nothing; a row that its Delete took from the table leaves the list also
// when the reload after it fails. Driven through the real program with a real encrypted file in a
// temporary home; the lock is held by a second connection on a thread of its own.

#include "TestKit.h"

#include "core/BuildConfig.h"
#include "platform/ListBox.h"
#include "platform/MessageBox.h"
#include "windows/lists/ItemLists.h"
#include "windows/main/Window1.h"

#include <QCheckBox>
#include <QDir>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

using namespace TestKit;

namespace {

const QString kLocked = QStringLiteral("Database Error: 5\n\ndatabase is locked");

// A second connection that holds the database from its construction until a while after it is told to
// let go, or until its end if that comes first: with BEGIN EXCLUSIVE, which keeps out every reader and
// writer, or as a reader inside a transaction, which keeps out only the commit of a write.
class LockHolder {
public:
    LockHolder(const Home& home, bool exclusive) {
        std::promise<bool> taken;
        std::future<bool> held = taken.get_future();
        thread_ =
            std::thread([this, file = home.DatabaseFile(), exclusive, taken = std::move(taken)]() mutable {
                Database db;
                bool ok = db.Connect(file, BuildConfig::DatabaseKey());
                if (exclusive)
                    ok = ok && db.SQLExecute("BEGIN EXCLUSIVE");
                else
                    ok = ok && db.SQLExecute("BEGIN") && db.SQLSelect("SELECT count(*) FROM xFolders");
                taken.set_value(ok);
                if (!ok) return;
                {
                    std::unique_lock lock(mutex_);
                    wake_.wait(lock, [this] { return letGoAt_.has_value(); });
                    wake_.wait_until(lock, *letGoAt_, [this] { return ending_; });
                }
                db.SQLExecute(exclusive ? "COMMIT" : "ROLLBACK");
            });
        held_ = held.get();
    }
    ~LockHolder() {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
            if (!letGoAt_) letGoAt_ = std::chrono::steady_clock::now();
        }
        wake_.notify_all();
        thread_.join();
    }
    bool Held() const { return held_; }
    // Returns at once; the lock goes `after` from now (the first time only).
    void LetGoAfter(std::chrono::milliseconds after) {
        {
            std::lock_guard lock(mutex_);
            if (!letGoAt_) letGoAt_ = std::chrono::steady_clock::now() + after;
        }
        wake_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::chrono::steady_clock::time_point> letGoAt_;
    bool ending_ = false;
    std::thread thread_;
    bool held_ = false;
};

// Records the boxes the program shows, answering each with its default button, and runs `onFirst`, when
// set, at the first box after the messages were last cleared.
class Boxes {
public:
    Boxes() {
        MessageBox::SetHandler([this](const DialogText& text) {
            messages << text.message;
            if (messages.size() == 1 && onFirst) onFirst();
            return QString();
        });
    }
    ~Boxes() { MessageBox::SetHandler(nullptr); }
    QStringList messages;
    std::function<void()> onFirst;
};

// Drops a local item on a list as a file manager does: the drag enters, moves and is dropped.
void Drop(ListBox* list, const QString& path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at(20, 20);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    QDragMoveEvent move(at, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    QDropEvent drop(QPointF(at), offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
}

// The program started in a home whose Open list holds the rows a, b and c.
struct Program {
    Program() {
        launched = !Launch();
        Quit();
        {
            auto db = OpenDatabase(home);
            for (const char* name : {"a", "b", "c"})
                db->InsertRecord("xFolders", {{"fName", name},
                                              {"fAddress", QStringLiteral("/p/") + name},
                                              {"fEnable", "0"},
                                              {"theDate", "1/2/26"},
                                              {"theTime", "10:11:12 AM"}});
        }
        launched = launched && !Launch();
        if (launched) Activate(Window1());
    }
    ~Program() { Quit(); }
    QString Stored(const QString& column) const {
        return ReadColumn(home, "xFolders", QStringLiteral("group_concat(%1, '')").arg(column),
                          "ORDER BY ID");
    }
    static QStringList Shown() {
        QStringList names;
        for (int row = 0; row < Window1().ListboxB1->ListCount(); ++row)
            names << Window1().ListboxB1->Cell(row, ListCell::Name);
        return names;
    }
    Home home;
    Boxes boxes;
    bool launched = false;
};

// Performs one of the user's actions on the Open list, or File > Save, as the user does.
void Perform(const QString& action, const Home& home) {
    class Window1& w = Window1();
    ListBox* list = w.ListboxB1;
    if (action == "save") {
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    } else if (action == "delete") {
        list->setFocus();
        list->SetListIndex(1);
        QTest::keyClick(list, Qt::Key_Delete);
    } else if (action == "remove all") {
        QTRY_VERIFY_WITH_TIMEOUT(w.RemoveButtonB1->isEnabled(), kWaitMs);
        w.RemoveButtonB1->click();
    } else if (action == "drop") {
        const QString folder = home.Path("Projects");
        QDir().mkpath(folder);
        Drop(list, folder);
    }
}

} // namespace

class TestLocks : public QObject {
    Q_OBJECT

private slots:
    void init() { FilterPlatformWarnings(); }

    // A lock held elsewhere that goes two seconds after the program first said the database was locked
    // (or once the action is over): the action had waited its one busy timeout by then, so none of its
    // later statements waits again; one that did would wait three seconds and find the lock gone, while
    // two seconds leave a busy machine room to come to those statements.
    // File > Save, which takes its write lock at its start, says so once and writes nothing, not even
    // once the lock is gone; the list actions say so for their statement and for the reload after it,
    // and the list keeps the rows it showed. Once the lock is gone for good, the same action goes
    // through. A reader that holds the database for the whole save keeps out only its commit, which
    // waits its turn within the same wait and then undoes the save.
    void anActionWaitsOnceForALockHeldElsewhere_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("exclusive");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("afterwards"); // the names stored once the action has gone through
        QTest::newRow("File > Save") << "save" << true << QStringList{kLocked} << "abc";
        QTest::newRow("File > Save, a reader") << "save" << false << QStringList{kLocked} << "abc";
        QTest::newRow("Delete and reload") << "delete" << true << QStringList{kLocked, kLocked} << "ac";
        QTest::newRow("Remove All and reload") << "remove all" << true << QStringList{kLocked, kLocked} << "";
        QTest::newRow("drop and reload") << "drop" << true << QStringList{kLocked, kLocked} << "abcProjects";
    }
    void anActionWaitsOnceForALockHeldElsewhere() {
        QFETCH(QString, action);
        QFETCH(bool, exclusive);
        QFETCH(QStringList, messages);
        QFETCH(QString, afterwards);
        Program program;
        QVERIFY(program.launched);
        class Window1& w = Window1();
        w.ListboxB1->SetCellCheck(0, ListCell::Tick, true); // what a save would store
        w.CheckBoxA10->setChecked(true);
        {
            LockHolder holder(program.home, exclusive);
            QVERIFY(holder.Held());
            program.boxes.onFirst = [&holder] { holder.LetGoAfter(std::chrono::seconds(2)); };
            Perform(action, program.home);
            program.boxes.onFirst = {};
        }
        QCOMPARE(program.boxes.messages, messages);
        QCOMPARE(program.Stored("fName"), QStringLiteral("abc"));
        QCOMPARE(program.Stored("fEnable"), QStringLiteral("000"));
        QCOMPARE(ReadColumn(program.home, "System1", "a10"), QStringLiteral("0"));
        QCOMPARE(Program::Shown(), (QStringList{"a", "b", "c"}));

        program.boxes.messages.clear();
        Perform(action, program.home);
        QCOMPARE(program.boxes.messages, QStringList{});
        QCOMPARE(program.Stored("fName"), afterwards);
        QCOMPARE(Program::Shown().join(""), afterwards);
        QCOMPARE(ReadColumn(program.home, "System1", "a10"), action == "save" ? "1" : "0");
    }

    // The table is changed under the program so that the list's reload cannot read it, while rows can
    // still be deleted from it: what the Delete or Remove All took from the table leaves the list, and
    // only that; the rows still stored stay shown, so that a run or another Delete never acts on a row
    // that is gone.
    void aDeletedRowLeavesTheListWhenTheReloadFails_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("Delete") << "delete" << QStringList{"a", "c"};
        QTest::newRow("Remove All") << "remove all" << QStringList{};
    }
    void aDeletedRowLeavesTheListWhenTheReloadFails() {
        QFETCH(QString, action);
        QFETCH(QStringList, shown);
        Program program;
        QVERIFY(program.launched);
        {
            auto db = OpenDatabase(program.home);
            for (const char* statement :
                 {"ALTER TABLE xFolders RENAME TO xOld",
                  "CREATE TABLE xFolders (ID Integer NOT NULL PRIMARY KEY, fName Text, fAddress Text, "
                  "fEnable Text, theDate Date, theTime Timestamp)",
                  "INSERT INTO xFolders SELECT ID, fName, fAddress, fEnable, theDate, theTime FROM xOld"})
                QVERIFY2(db->SQLExecute(statement), qPrintable(db->ErrorMessage()));
        }
        Perform(action, program.home);
        QCOMPARE(program.boxes.messages,
                 QStringList{"Database Error: 1\n\nno such column: f1"}); // the reload
        QCOMPARE(program.Stored("fName"), shown.join(""));
        QCOMPARE(Program::Shown(), shown);
        QCOMPARE(Window1().ListboxB1->ListIndex(), -1);
    }
};

TREVINDO_TEST_MAIN(TestLocks)

#include "test_locks.moc"

// The four item lists. The first group drives the list widget itself on the offscreen platform: its
// painting read back from a grab, real drag-and-drop events, real clicks on its heading, contextual
// clicks and keys. The second drives the lists of the running program: drops from a file manager,
// the Delete key and Remove All answered through the dialog seam, row pictures, the Labels swatch and
// the contextual commands, with the settings database read back and stub scripts and a stub opener
// that log their argv.

#include "TestKit.h"

#include "core/App.h"
#include "platform/Applications.h"
#include "platform/Beep.h"
#include "platform/ListBox.h"
#include "resources/MenuBars.h"
#include "resources/Pictures.h"
#include "windows/lists/ItemLists.h"
#include "windows/main/Window1.h"
#include "windows/preferences/WindowP.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

using namespace TestKit;

namespace {

// A shown list of the lists' shape: four shown columns and hidden cells after them.
std::unique_ptr<ListBox> MakeList(const QStringList& names) {
    auto list = std::make_unique<ListBox>(4);
    list->SetHeadings(QStringLiteral(" \t \tFolders\tPaths\tfEnabled\tDate\tTime"));
    list->SetColumnWidths({28, 24, 200});
    list->resize(540, 280);
    for (const QString& name : names) {
        const int row = list->AddRow(QString());
        list->SetCell(row, 2, name);
        list->SetCell(row, 3, QStringLiteral("/path/") + name);
        list->SetCell(row, 7, QStringLiteral("id-") + name); // a hidden cell
        list->SetCellCheckBox(row, 1);
    }
    list->show();
    return list;
}

QStringList Names(const ListBox& list) {
    QStringList names;
    for (int row = 0; row < list.ListCount(); ++row)
        names << list.Cell(row, 2);
    return names;
}

QStringList HiddenIds(const ListBox& list) {
    QStringList ids;
    for (int row = 0; row < list.ListCount(); ++row)
        ids << list.Cell(row, 7);
    return ids;
}

QPoint RowCentre(const ListBox& list, int row) {
    return list.visualItemRect(list.topLevelItem(row)).center();
}

// A drag of local files (and anything else given as a URL) as a file manager offers it.
std::unique_ptr<QMimeData> UriList(const QStringList& paths) {
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << (path.contains(u':') ? QUrl(path) : QUrl::fromLocalFile(path));
    mime->setUrls(urls);
    return mime;
}

// Sends a drag's enter, move and drop at a point of the list's viewport, as a real drag does.
// Returns whether the enter was taken and the drop's action.
struct DragResult {
    bool entered = false;
    bool dropped = false;
    Qt::DropAction action = Qt::IgnoreAction;
};
DragResult Drag(ListBox& list, QMimeData* mime, QPoint at) {
    DragResult result;
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, offered, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &enter);
    result.entered = enter.isAccepted();
    if (!result.entered) return result;
    QDragMoveEvent move(at, offered, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &move);
    QDropEvent drop(QPointF(at), offered, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &drop);
    result.dropped = drop.isAccepted();
    result.action = drop.dropAction();
    return result;
}

// The columns that a list's rows are stored in: the name, the address, the tick (and the colour).
QStringList Saved(const ItemList& l) {
    return QString::fromLatin1(l.saved).split(u',');
}

// The running program in a temporary home, with a Resources folder of the bundle's pictures, a stub
// FolderLabel script that prints the label kept in "<item>.label", and a stub opener first on PATH;
// both log their argv. No session bus, so revealing opens the item's parent folder.
class Program {
public:
    Program() {
        const QString resources = home.Path("Resources");
        QDir().mkpath(resources + "/Scripts");
        QDir().mkpath(home.Path("bin"));
        const QDir source(QStringLiteral(TREVINDO_SOURCE_RESOURCES));
        for (const QString& picture : source.entryList({"*.png", "*.jpg"}, QDir::Files))
            QFile::copy(source.filePath(picture), resources + "/" + picture);
        WriteStub(resources + "/Scripts/220", "FolderLabel", "[ -f \"$1.label\" ] && cat \"$1.label\"\n");
        WriteStub(home.Path("bin/xdg-open"), "xdg-open");
        qputenv("TREVINDO_RESOURCES", resources.toUtf8());
        path_ = qgetenv("PATH");
        qputenv("PATH", home.Path("bin").toUtf8() + ":" + path_);
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.Path("no-bus").toUtf8());
        SetBeepHandler([this] { ++beeps; });
        launched = !Launch();
        if (launched) Activate(Window1());
    }
    ~Program() {
        Quit();
        SetBeepHandler(nullptr);
        qputenv("PATH", path_);
        qunsetenv("TREVINDO_RESOURCES");
    }

    // Makes an item of the home: a folder when `content` is null, otherwise a file.
    QString Make(const QString& name, const QByteArray& content = {}) const {
        const QString path = home.Path(name);
        if (content.isNull()) {
            QDir().mkpath(path);
        } else {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) file.write(content);
        }
        return path;
    }
    void SetLabel(const QString& item, const QString& index) const {
        Make(QFileInfo(item).fileName() + ".label", index.toUtf8());
    }

    // Adds rows to a list's table directly, all with the same row key, and reloads the list.
    void AddRows(const ItemList& l, const QList<QStringList>& rows) const {
        auto db = OpenDatabase(home);
        QVERIFY(db);
        for (const QStringList& row : rows) {
            QList<QPair<QString, QString>> record;
            const QStringList columns = Saved(l);
            for (int i = 0; i < int(columns.size()); ++i)
                record.append({columns[i], row.value(i)});
            record.append(qMakePair(QStringLiteral("theDate"), QStringLiteral("1/2/26")));
            record.append(qMakePair(QStringLiteral("theTime"), QStringLiteral("10:11:12 AM")));
            QVERIFY(db->InsertRecord(QString::fromLatin1(l.table), record));
        }
        (Window1().*l.loader)->click();
    }
    // A column of every row of the table, in table order.
    QStringList Column(const ItemList& l, const QString& column) const {
        auto db = OpenDatabase(home);
        QStringList values;
        auto rs = db ? db->SQLSelect(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID")
                                         .arg(column, QString::fromLatin1(l.table)))
                     : nullptr;
        for (; rs && !rs->AtEnd(); rs->MoveNext())
            values << rs->Field(0);
        return values;
    }

    // What the stubs logged, each line its name and argv joined by "|"; waits for openers, which run
    // on their own, for as long as a busy machine may hold them up.
    QStringList Log(int expected = 0) const {
        QElapsedTimer waited;
        waited.start();
        QStringList lines;
        do {
            lines = StubLog(home.Path("log.txt"));
            if (lines.size() >= expected) break;
            QTest::qWait(10);
        } while (waited.elapsed() < kWaitMs);
        if (expected > 0) QTest::qWait(100); // and for any line that should not come
        return StubLog(home.Path("log.txt"));
    }
    void ClearLog() const { QFile::remove(home.Path("log.txt")); }

    Home home;
    Dialogs dialogs;
    int beeps = 0;
    bool launched = false;

private:
    void WriteStub(const QString& file, const QString& name, const QByteArray& body = {}) const {
        WriteLoggingStub(file, name, home.Path("log.txt"), body);
    }
    QByteArray path_;
};

// Right-clicks a row (or a point) of a list as the platform does: the press, then the contextual
// event at the same point.
void RightClick(ListBox* list, QPoint at) {
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
}

// Closes a popped-up menu and makes the main window the active one again.
void Hide(QMenu* menu) {
    menu->hide();
    // The offscreen platform hands the activation back to the main window some events later.
    QTest::qWait(50);
    Activate(Window1());
}

// Waits for the next tick of one of the window's repeating timers, however late a busy machine lets it
// come, and returns once its action has run (the action was connected first): what a tick does is
// then read right after it, so that "within a tick" counts ticks and not milliseconds.
bool NextTick(QTimer* timer) {
    QSignalSpy ticked(timer, &QTimer::timeout);
    return ticked.wait(kWaitMs);
}

// Chooses an item of a list's contextual menu for a row as the user does: a right-click on the row,
// which pops up the menu with its items set, then the item.
void Choose(ListBox* list, int row, const char* menu, const char* item) {
    RightClick(list, RowCentre(*list, row));
    QMenu* popup = MenuItem(menu)->menu();
    QTRY_VERIFY(popup->isVisible());
    Hide(popup);
    QVERIFY(MenuItem(item)->isEnabled());
    MenuItem(item)->trigger();
}

const ItemList& ListNamed(const QString& name) {
    for (const ItemList& l : ItemLists())
        if (QLatin1String(l.name) == name) return l;
    return ItemLists()[0];
}

} // namespace

class TestLists : public QObject {
    Q_OBJECT

private slots:
    void init() { FilterPlatformWarnings(); }

    // ---- The list widget ----

    void rowsAre18PixelsHigh() {
        auto list = MakeList({"a", "b"});
        QCOMPARE(list->visualItemRect(list->topLevelItem(0)).height(), 18);
        QCOMPARE(list->visualItemRect(list->topLevelItem(1)).top(), 18);
    }

    void stripesFromRowZeroAlsoBelowTheLastRowOnlyWhileRowsExist() {
        auto list = MakeList({});
        const int x = list->viewport()->width() - 4; // right of every text
        const QColor pale(241, 245, 250), white(255, 255, 255);
        auto colourAt = [&](int y) { return QColor(list->viewport()->grab().toImage().pixel(x, y)); };

        QCOMPARE(colourAt(9), white); // an empty list shows no stripes
        QCOMPARE(colourAt(27), white);

        list = MakeList({"a", "b", "c"});
        const QColor expected[] = {pale, white, pale, white, pale, white}; // rows 0-2, then empty rows
        for (int row = 0; row < 6; ++row)
            QCOMPARE(colourAt(row * 18 + 9), expected[row]);

        // A selected row shows the list's highlight, not its stripe.
        list->SetListIndex(0);
        QCOMPARE(colourAt(9), list->palette().color(QPalette::Active, QPalette::Highlight));
    }

    void fileDragsAreTakenByKindAndOfferEveryLocalItem_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("items"); // relative to a temporary folder, or whole URLs
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QStringList>("offered");
        const int none = int(ListBox::FileDrops::None), folders = int(ListBox::FileDrops::Folders),
                  any = int(ListBox::FileDrops::Any);
        QTest::newRow("folder on a folders list")
            << folders << QStringList{"dir"} << true << QStringList{"dir"};
        QTest::newRow("file first, then a folder")
            << folders << QStringList{"file.txt", "dir"} << true << QStringList{"file.txt", "dir"};
        QTest::newRow("file alone on a folders list")
            << folders << QStringList{"file.txt"} << false << QStringList{};
        QTest::newRow("several items on an any list") << any << QStringList{"x.app", "dir", "file.txt"}
                                                      << true << QStringList{"x.app", "dir", "file.txt"};
        QTest::newRow("a list without drops") << none << QStringList{"dir"} << false << QStringList{};
        QTest::newRow("missing item") << any << QStringList{"gone"} << false << QStringList{};
        QTest::newRow("web address") << any << QStringList{"http://example.invalid/x"} << false
                                     << QStringList{};
    }
    void fileDragsAreTakenByKindAndOfferEveryLocalItem() {
        QFETCH(int, kind);
        QFETCH(QStringList, items);
        QFETCH(bool, taken);
        QFETCH(QStringList, offered);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("dir"));
        for (const char* file : {"file.txt", "x.app"}) {
            QFile f(dir.filePath(QString::fromLatin1(file)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        auto absolute = [&](const QStringList& names) {
            QStringList paths;
            for (const QString& name : names)
                paths << (name.contains(u':') ? name : dir.filePath(name));
            return paths;
        };

        auto list = MakeList({"a"});
        list->AcceptFileDrop(ListBox::FileDrops(kind));
        QSignalSpy drops(list.get(), &ListBox::DropObject);
        auto mime = UriList(absolute(items));
        const DragResult result = Drag(*list, mime.get(), RowCentre(*list, 0));
        QCOMPARE(result.entered, taken);
        QCOMPARE(drops.size(), taken ? 1 : 0);
        if (!taken) return;
        QCOMPARE(result.action, Qt::CopyAction); // a file manager's item is copied, never moved away
        QCOMPARE(drops[0][0].toStringList(), absolute(offered));
        QCOMPARE(Names(*list), QStringList{"a"}); // a file drop moves no row
    }

    void itemThatVanishesDuringTheDragIsStillOffered() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("soon-gone"));
        QVERIFY(QDir().mkdir(folder));
        auto list = MakeList({});
        list->AcceptFileDrop(ListBox::FileDrops::Folders);
        QSignalSpy drops(list.get(), &ListBox::DropObject);
        auto mime = UriList({folder});
        const Qt::DropActions offered = Qt::CopyAction;
        QDragEnterEvent enter(QPoint(10, 10), offered, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(QDir().rmdir(folder));
        QDropEvent drop(QPointF(10, 10), offered, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &drop);
        QCOMPARE(drops.size(), 1); // so that the list can say it could not be found
        QCOMPARE(drops[0][0].toStringList(), QStringList{folder});
    }

    void rowsMoveWithinTheirListOnlyAndKeepTheirHiddenCells_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("onto");   // the row dropped on
        QTest::addColumn<bool>("lower"); // in its lower half
        QTest::addColumn<QStringList>("order");
        QTest::newRow("first below the last") << 0 << 2 << true << QStringList{"b", "c", "a"};
        QTest::newRow("last above the first") << 2 << 0 << false << QStringList{"c", "a", "b"};
        QTest::newRow("onto itself") << 1 << 1 << false << QStringList{"a", "b", "c"};
        QTest::newRow("first just below the second") << 0 << 1 << true << QStringList{"b", "a", "c"};
    }
    void rowsMoveWithinTheirListOnlyAndKeepTheirHiddenCells() {
        QFETCH(int, from);
        QFETCH(int, onto);
        QFETCH(bool, lower);
        QFETCH(QStringList, order);
        auto list = MakeList({"a", "b", "c"});
        QPixmap picture(18, 18);
        list->SetRowPicture(from, &picture);
        list->SetCellCheck(from, 1, true);
        const QString moved = list->Cell(from, 2);
        const QRect rect = list->visualItemRect(list->topLevelItem(onto));
        const QPoint at(rect.center().x(), lower ? rect.bottom() - 2 : rect.top() + 2);

        std::unique_ptr<QMimeData> mime(list->RowDrag(from));
        const DragResult result = Drag(*list, mime.get(), at);
        QVERIFY(result.dropped);
        QCOMPARE(Names(*list), order);
        const int now = int(order.indexOf(moved));
        QCOMPARE(list->Cell(now, 7), QStringLiteral("id-") + moved); // hidden cell travels with its row
        QCOMPARE(list->RowPicture(now), &picture);
        QVERIFY(list->CellCheck(now, 1));
        QCOMPARE(list->Cell(now, 3), QStringLiteral("/path/") + moved);

        // A row of another list is refused: rows never leave their list.
        auto other = MakeList({"x"});
        std::unique_ptr<QMimeData> foreign(other->RowDrag(0));
        QVERIFY(!Drag(*list, foreign.get(), at).entered);
        QCOMPARE(Names(*list), order);
        QCOMPARE(Names(*other), QStringList{"x"});
    }

    void headingClickSortsAndCellWritesDoNotResort() {
        auto list = MakeList({"b", "c", "a"});
        QHeaderView* header = list->header();
        const QPoint heading2(header->sectionViewportPosition(2) + 20, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, heading2);
        QCOMPARE(list->SortedColumn(), 2);
        QCOMPARE(Names(*list), (QStringList{"a", "b", "c"}));
        QCOMPARE(HiddenIds(*list), (QStringList{"id-a", "id-b", "id-c"}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, heading2);
        QCOMPARE(Names(*list), (QStringList{"c", "b", "a"}));

        // A loader writes cell by cell: the rows stay where they are until it sorts again.
        list->SetCell(0, 2, QStringLiteral("0"));
        list->SetCell(2, 2, QStringLiteral("z"));
        QCOMPARE(Names(*list), (QStringList{"0", "b", "z"}));
        list->Sort();
        QCOMPARE(Names(*list), (QStringList{"z", "b", "0"}));
    }

    void contextualClickSelectsTheRowUnderThePointerFirst() {
        auto list = MakeList({"a", "b", "c"});
        list->SetListIndex(0);
        int selectedWhenAsked = -2;
        QObject::connect(list.get(), &ListBox::ContextualClick,
                         [&](const QPoint&) { selectedWhenAsked = list->ListIndex(); });
        QSignalSpy asks(list.get(), &ListBox::ContextualClick);
        auto contextual = [&](QPoint at, QContextMenuEvent::Reason reason) {
            if (reason == QContextMenuEvent::Mouse)
                QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
            QContextMenuEvent event(reason, at, list->viewport()->mapToGlobal(at));
            QApplication::sendEvent(list->viewport(), &event);
            if (reason == QContextMenuEvent::Mouse)
                QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
        };

        contextual(RowCentre(*list, 2), QContextMenuEvent::Mouse);
        QCOMPARE(asks.size(), 1);
        QCOMPARE(selectedWhenAsked, 2); // row c is selected before the menu is asked for
        QCOMPARE(asks[0][0].toPoint(), list->viewport()->mapToGlobal(RowCentre(*list, 2)));

        contextual(QPoint(100, 200), QContextMenuEvent::Mouse); // below the rows
        QCOMPARE(asks.size(), 2);
        QCOMPARE(selectedWhenAsked, 2);
        QCOMPARE(list->ListIndex(), 2);

        contextual(QPoint(), QContextMenuEvent::Keyboard); // the menu key
        QCOMPARE(asks.size(), 3);
        QCOMPARE(list->ListIndex(), 2);

        // A plain click, and a Control-click (which toggles the selection here), ask for no menu.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCentre(*list, 1));
        QCOMPARE(list->ListIndex(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, RowCentre(*list, 1));
        QCOMPARE(list->ListIndex(), -1);
        QCOMPARE(asks.size(), 3);
    }

    void deleteAndBackspaceAskForADeletionOtherKeysDoNot() {
        auto list = MakeList({"a"});
        QVERIFY(list->focusPolicy() & Qt::ClickFocus); // not a tab stop, but a click gives it the keys
        QVERIFY(!(list->focusPolicy() & Qt::TabFocus));
        QSignalSpy deletes(list.get(), &ListBox::DeleteKey);
        for (Qt::Key key : {Qt::Key_A, Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space})
            QTest::keyClick(list.get(), key);
        QCOMPARE(deletes.size(), 0);
        QTest::keyClick(list.get(), Qt::Key_Delete);
        QTest::keyClick(list.get(), Qt::Key_Backspace);
        QCOMPARE(deletes.size(), 2);
    }

    void settingTheSamePictureAgainTouchesNothing() {
        auto list = MakeList({"a", "b"});
        QPixmap folder(18, 18), missing(18, 18);
        folder.fill(Qt::blue);
        missing.fill(Qt::red);
        QSignalSpy changes(list->model(), &QAbstractItemModel::dataChanged);
        list->SetRowPicture(0, &folder);
        QCOMPARE(changes.size(), 1);
        for (int tick = 0; tick < 10; ++tick)
            list->SetRowPicture(0, &folder);
        QCOMPARE(changes.size(), 1);
        list->SetRowPicture(0, &missing);
        QCOMPARE(changes.size(), 2);
        QCOMPARE(list->RowPicture(0), &missing);
        QCOMPARE(list->RowPicture(1), nullptr); // never given one
        list->SetRowPicture(0, nullptr);
        QVERIFY(list->topLevelItem(0)->icon(0).isNull());
    }

    void whatCountsAsAnApplication_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // null: a folder
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("application");
        QTest::addColumn<QString>("listed");
        const QByteArray entry = "# a comment\n[Desktop Entry]\nType=Application\nName[de]=Rechner\n"
                                 "Name = Calculator\nExec=calc\n[Desktop Action New]\nName=New window\n";
        QTest::newRow("plain file named .app") << "x.app" << QByteArray("") << false << true << "x.app";
        QTest::newRow("folder named .APP") << "Tool.APP" << QByteArray() << false << true << "Tool.APP";
        QTest::newRow("desktop entry") << "calc.desktop" << entry << false << true << "Calculator";
        QTest::newRow("desktop entry without a name")
            << "bare.desktop" << QByteArray("[Desktop Entry]\n") << false << true << "bare.desktop";
        QTest::newRow("executable file") << "tool" << QByteArray("#!/bin/sh\n") << true << true << "tool";
        QTest::newRow("document") << "notes.txt" << QByteArray("x") << false << false << "notes.txt";
        QTest::newRow("folder") << "Stuff" << QByteArray() << false << false << "Stuff";
    }
    void whatCountsAsAnApplication() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, executable);
        QFETCH(bool, application);
        QFETCH(QString, listed);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (content.isNull()) {
            QVERIFY(QDir().mkdir(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
            file.close();
            if (executable) QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
        }
        QCOMPARE(Applications::IsApplication(path), application);
        QCOMPARE(Applications::DisplayName(path), listed);
    }

    void emptyingTheListTellsThatNoRowIsSelected() {
        auto list = MakeList({"a", "b"});
        list->SetListIndex(1);
        QSignalSpy changes(list.get(), &QTreeWidget::itemSelectionChanged);
        list->DeleteAllRows();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(list->ListIndex(), -1);
    }

    // ---- The lists of the running program ----

    void dropsAddTheFirstItemOfTheirKind_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("items"); // "dir/" a folder, "-" an item that is not there
        QTest::addColumn<QStringList>("added"); // name and path of the row added, or nothing
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QString>("message");
        const QString notFound = "An error occured\n\nThe file could not be found.";
        QTest::newRow("folder, then a file") << "ListboxB1" << QStringList{"Projects/", "notes.txt"}
                                             << QStringList{"Projects", "Projects"} << 0 << "";
        QTest::newRow("file on the Open list")
            << "ListboxB1" << QStringList{"notes.txt", "Projects/"} << QStringList{} << 0 << "";
        QTest::newRow("vanished folder")
            << "ListboxB1" << QStringList{"-Gone/"} << QStringList{} << 0 << notFound;
        QTest::newRow("plain file named x.app")
            << "ListboxD1" << QStringList{"x.app", "notes.txt"} << QStringList{"x.app", "x.app"} << 0 << "";
        QTest::newRow("desktop entry") << "ListboxD1" << QStringList{"calc.desktop"}
                                       << QStringList{"Calculator", "calc.desktop"} << 0 << "";
        QTest::newRow("document first on the Launch list")
            << "ListboxD1" << QStringList{"notes.txt", "x.app"} << QStringList{} << 1 << "";
        QTest::newRow("vanished application")
            << "ListboxD1" << QStringList{"-gone.app"} << QStringList{} << 0 << notFound;
        QTest::newRow("file on the Labels list")
            << "ListboxE1" << QStringList{"notes.txt"} << QStringList{} << 0 << "";
    }
    void dropsAddTheFirstItemOfTheirKind() {
        QFETCH(QString, list);
        QFETCH(QStringList, items);
        QFETCH(QStringList, added);
        QFETCH(int, beeps);
        QFETCH(QString, message);
        Program program;
        QVERIFY(program.launched);
        const ItemList& l = ListNamed(list);
        ListBox* box = Window1().*l.control;
        program.Make("Projects");
        program.Make("notes.txt", "x");
        program.Make("x.app", "");
        program.Make("calc.desktop", "[Desktop Entry]\nType=Application\nName=Calculator\nExec=calc\n");
        QStringList paths;
        for (const QString& item : items) {
            const bool gone = item.startsWith('-');
            const QString name = gone ? item.mid(1) : item;
            if (gone) program.Make(name.chopped(name.endsWith('/') ? 1 : 0)); // there while dragged
            paths << program.home.Path(name);
        }
        auto mime = UriList(paths);
        const QPoint at(20, 20);
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, offered, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        if (items.first().startsWith('-')) QDir(program.home.Path(items.first().mid(1))).removeRecursively();
        QDropEvent drop(QPointF(at), offered, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &drop);

        QCOMPARE(program.beeps, beeps);
        QCOMPARE(program.dialogs.Messages(), message.isEmpty() ? QStringList{} : QStringList{message});
        const QStringList names = program.Column(l, Saved(l)[0]);
        if (added.isEmpty()) {
            QCOMPARE(names, QStringList{});
            QCOMPARE(box->ListCount(), 0);
        } else {
            QCOMPARE(names, QStringList{added[0]});
            QCOMPARE(program.Column(l, Saved(l)[1]), QStringList{program.home.Path(added[1])});
            QCOMPARE(program.Column(l, Saved(l)[2]), QStringList{"0"});
            QVERIFY(!program.Column(l, "theDate").first().isEmpty());
            QVERIFY(!program.Column(l, "theTime").first().isEmpty());
            QCOMPARE(box->ListCount(), 1); // reloaded at once, unticked, nothing selected
            QCOMPARE(box->Cell(0, ListCell::Name), added[0]);
            QVERIFY(!box->CellCheck(0, ListCell::Tick));
            QCOMPARE(box->ListIndex(), -1);
        }
        // A drop on the Labels list opens the label editor with the item; nothing is stored before a
        // colour is chosen. No other list opens it.
        QWidget* editor = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == "Window1a" && window->isVisible()) editor = window;
        QCOMPARE(editor != nullptr, list == "ListboxE1");
        if (editor) {
            QCOMPARE(editor->findChild<QLineEdit*>("TextField1")->text(), QStringLiteral("notes.txt"));
            QCOMPARE(editor->findChild<QLineEdit*>("TextField2")->text(), paths.first());
        }
    }

    void sameItemDroppedTwiceGivesTwoRowsAndAFailedInsertIsSaidOnce() {
        Program program;
        QVERIFY(program.launched);
        const ItemList& l = ItemLists()[kOpenList];
        auto mime = UriList({program.Make("Projects")});
        QVERIFY(Drag(*Window1().ListboxB1, mime.get(), QPoint(20, 20)).dropped);
        QVERIFY(Drag(*Window1().ListboxB1, mime.get(), QPoint(20, 20)).dropped);
        QCOMPARE(program.Column(l, "fName"), (QStringList{"Projects", "Projects"}));
        QCOMPARE(Window1().ListboxB1->ListCount(), 2);

        // The table refuses the row: the insert fails and is reported, once, and the reloaded list
        // shows the rows still stored.
        QVERIFY(OpenDatabase(program.home)
                    ->SQLExecute("CREATE TRIGGER refuse BEFORE INSERT ON xFolders "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        QVERIFY(Drag(*Window1().ListboxB1, mime.get(), QPoint(20, 20)).dropped);
        QCOMPARE(program.dialogs.Messages(), QStringList{"Database Error: 19\n\nrefused"});
        QCOMPARE(Window1().ListboxB1->ListCount(), 2);

        // The table is gone under the program's feet: the insert fails and is reported, once, and so
        // is the reload that cannot read the table; the list keeps the rows it showed.
        QVERIFY(OpenDatabase(program.home)->SQLExecute("DROP TABLE xFolders"));
        QVERIFY(Drag(*Window1().ListboxB1, mime.get(), QPoint(20, 20)).dropped);
        const QString gone = QStringLiteral("Database Error: 1\n\nno such table: xFolders");
        QCOMPARE(program.dialogs.Messages().mid(1), (QStringList{gone, gone}));
        QCOMPARE(Window1().ListboxB1->ListCount(), 2);
    }

    void deleteKeyRemovesTheSelectedRowByItsIdAfterAsking_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("mirror");
        for (const ItemList& l : ItemLists()) {
            QTest::addRow("%s asking", l.name) << QString::fromLatin1(l.name) << "1";
            QTest::addRow("%s mirror never set", l.name) << QString::fromLatin1(l.name) << "";
        }
    }
    void deleteKeyRemovesTheSelectedRowByItsIdAfterAsking() {
        QFETCH(QString, list);
        QFETCH(QString, mirror);
        Program program;
        QVERIFY(program.launched);
        const ItemList& l = ListNamed(list);
        ListBox* box = Window1().*l.control;
        // Three rows with one row key, as when added within the same second.
        program.AddRows(l, {{"a", "/p/a", "0", "1"}, {"b", "/p/b", "0", "2"}, {"c", "/p/c", "0", "3"}});
        QCOMPARE(box->ListCount(), 3);
        (WindowP().*l.confirmDeletion)->setText(mirror);
        box->SetCellCheck(0, ListCell::Tick, true); // a tick not yet saved
        box->setFocus();
        box->SetListIndex(1);

        if (mirror == "1") {
            program.dialogs.answers = {"No"};
            QTest::keyClick(box, Qt::Key_Delete);
            QCOMPARE(program.dialogs.shown.size(), 1);
            const DialogText& asked = program.dialogs.shown[0];
            QCOMPARE(asked.message, QStringLiteral("Delete '/p/b' ?"));
            QCOMPARE(asked.explanation, QStringLiteral("Once deleted, you cannot recover it."));
            QCOMPARE(asked.buttons, (QStringList{"Yes", "No"})); // "Yes" the default
            QVERIFY(asked.caution);
            QCOMPARE(program.Column(l, Saved(l)[0]), (QStringList{"a", "b", "c"}));
            QCOMPARE(box->ListCount(), 3);
            QVERIFY(box->CellCheck(0, ListCell::Tick)); // not reloaded: the tick stays
            QCOMPARE(box->ListIndex(), 1);
        }
        QTest::keyClick(box, Qt::Key_Backspace); // the Mac's delete key; "Yes" is the default answer
        QCOMPARE(program.dialogs.shown.size(), mirror == "1" ? 2 : 0);
        QCOMPARE(program.Column(l, Saved(l)[0]), (QStringList{"a", "c"})); // only the selected row
        QCOMPARE(box->ListCount(), 2);
        QCOMPARE(box->ListIndex(), -1);
        QVERIFY(!box->CellCheck(0, ListCell::Tick)); // reloaded: the unsaved tick is gone
        QCOMPARE((Window1().*l.pathField)->text(), QString());

        // No row selected: no question, no statement, no reload (an unsaved tick stays).
        box->SetCellCheck(0, ListCell::Tick, true);
        const qsizetype asked = program.dialogs.shown.size();
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(program.dialogs.shown.size(), asked);
        QCOMPARE(program.Column(l, Saved(l)[0]), (QStringList{"a", "c"}));
        QVERIFY(box->CellCheck(0, ListCell::Tick));
    }

    // Another connection holding the database for a moment (a second tool, a backup reading it) is
    // waited for: the Delete goes through once it lets go.
    void aLockHeldElsewhereForAMomentIsWaitedFor() {
        Program program;
        QVERIFY(program.launched);
        const ItemList& l = ItemLists()[kOpenList];
        ListBox* box = Window1().ListboxB1;
        program.AddRows(l, {{"a", "/p/a"}, {"b", "/p/b"}});
        box->setFocus();
        box->SetListIndex(0);

        std::promise<bool> locked;
        std::thread holder([&home = program.home, &locked] {
            auto other = OpenDatabase(home);
            const bool ok = other && other->SQLExecute("BEGIN EXCLUSIVE");
            locked.set_value(ok);
            if (!ok) return;
            // Well inside the program's one wait (three seconds), also when this thread is slow to wake.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            other->SQLExecute("COMMIT");
        });
        const bool held = locked.get_future().get();
        QTest::keyClick(box, Qt::Key_Delete);
        holder.join();
        QVERIFY(held);
        QCOMPARE(program.dialogs.Messages(), QStringList{});
        QCOMPARE(program.Column(l, "fName"), QStringList{"b"});
        QCOMPARE(box->ListCount(), 1);
    }

    // A lock held longer than the program waits: the Delete reports the engine's error, and so does
    // the reload after it, which cannot read the table. The list keeps the rows it showed, all still
    // stored, rather than looking emptied; its Remove All stays enabled with them.
    void aListThatCannotBeReadIsReportedAndKeepsItsRows() {
        Program program;
        QVERIFY(program.launched);
        const ItemList& l = ItemLists()[kOpenList];
        class Window1& w = Window1();
        ListBox* box = w.ListboxB1;
        program.AddRows(l, {{"a", "/p/a"}, {"b", "/p/b"}, {"c", "/p/c"}});
        box->setFocus();
        box->SetListIndex(1);

        auto other = OpenDatabase(program.home);
        QVERIFY(other && other->SQLExecute("BEGIN EXCLUSIVE"));
        QTest::keyClick(box, Qt::Key_Delete); // with no confirmation asked
        const QString locked = QStringLiteral("Database Error: 5\n\ndatabase is locked");
        QCOMPARE(program.dialogs.Messages(), (QStringList{locked, locked})); // the Delete, then the reload
        QCOMPARE(box->ListCount(), 3);
        QCOMPARE(box->Cell(1, ListCell::Name), QStringLiteral("b"));
        QVERIFY(NextTick(w.Timer1)); // a tick of the Remove All buttons
        QVERIFY((w.*l.removeAll)->isEnabled());

        QVERIFY(other->SQLExecute("COMMIT"));
        other.reset();
        QCOMPARE(program.Column(l, "fName"), (QStringList{"a", "b", "c"}));
        (w.*l.loader)->click();
        QCOMPARE(box->ListCount(), 3);
        QCOMPARE(program.dialogs.shown.size(), 2);
    }

    void removeAllEmptiesOneListAfterAsking_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("question");
        QTest::newRow("Open") << "ListboxB1"
                              << "Delete all folder profiles?";
        QTest::newRow("Launch") << "ListboxD1"
                                << "Delete all application profiles?";
        QTest::newRow("Labels") << "ListboxE1"
                                << "Delete all file profiles?";
        QTest::newRow("URLs") << "ListboxG1"
                              << "Delete all URL profiles?";
    }
    void removeAllEmptiesOneListAfterAsking() {
        QFETCH(QString, list);
        QFETCH(QString, question);
        Program program;
        QVERIFY(program.launched);
        for (const ItemList& l : ItemLists())
            program.AddRows(l, {{"a", "/p/a", "1", "1"}, {"b", "/p/b", "0", "2"}});
        const ItemList& l = ListNamed(list);
        QPushButton* button = Window1().*l.removeAll;
        QVERIFY(NextTick(Window1().Timer1));
        QVERIFY(button->isEnabled()); // the list has rows

        (WindowP().*l.confirmDeletion)->setText("1");
        program.dialogs.answers = {"No"};
        button->click();
        QCOMPARE(program.dialogs.shown.size(), 1);
        QCOMPARE(program.dialogs.shown[0].message, question);
        QCOMPARE(program.dialogs.shown[0].explanation,
                 QStringLiteral("Once deleted, you cannot recover them."));
        QCOMPARE(program.dialogs.shown[0].buttons, (QStringList{"Yes", "No"}));
        QVERIFY(program.dialogs.shown[0].caution);
        QCOMPARE(program.Column(l, Saved(l)[0]).size(), 2);

        button->click(); // "Yes"
        QCOMPARE(program.Column(l, Saved(l)[0]), QStringList{});
        QCOMPARE((Window1().*l.control)->ListCount(), 0);
        QVERIFY(NextTick(Window1().Timer1));
        QVERIFY(!button->isEnabled());
        for (const ItemList& other : ItemLists()) {
            if (&other == &l) continue;
            QCOMPARE(program.Column(other, Saved(other)[0]).size(), 2);
            QVERIFY((Window1().*other.removeAll)->isEnabled());
        }

        (WindowP().*l.confirmDeletion)->setText("0"); // asks no more
        program.AddRows(l, {{"c", "/p/c", "0", "4"}});
        QVERIFY(NextTick(Window1().Timer1));
        QVERIFY(button->isEnabled());
        button->click();
        QCOMPARE(program.dialogs.shown.size(), 2);
        QCOMPARE(program.Column(l, Saved(l)[0]), QStringList{});
    }

    // The keyboard never reaches a Remove All button or a list: a click on a row, Tab and Space leave
    // every list whole, also with its confirmation off, and Tab walks the whole chain past them.
    void tabFromAListNeverReachesRemoveAll() {
        Program program;
        QVERIFY(program.launched);
        class Window1& w = Window1();
        for (const ItemList& l : ItemLists())
            program.AddRows(l, {{"a", "/p/a", "0", "1"}, {"b", "/p/b", "0", "2"}});
        QVERIFY(NextTick(w.Timer1));
        for (const ItemList& l : ItemLists())
            QVERIFY((w.*l.removeAll)->isEnabled());
        for (const ItemList& l : ItemLists()) {
            ListBox* list = w.*l.control;
            w.TabPanel1->setCurrentIndex(l.page);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCentre(*list, 0));
            QCOMPARE(QApplication::focusWidget(), list);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QCOMPARE(program.dialogs.shown.size(), 0);
            QCOMPARE(program.Column(l, Saved(l)[0]), (QStringList{"a", "b"}));
            QCOMPARE(list->ListCount(), 2);

            QList<QWidget*> reached;
            for (int step = 0; step < 30; ++step) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                reached << QApplication::focusWidget();
            }
            for (const ItemList& other : ItemLists()) {
                QVERIFY2(!reached.contains(w.*other.removeAll), other.removeAllName);
                QVERIFY2(!reached.contains(w.*other.control), other.name);
            }
        }
    }

    // Every shown column of every list has its width: 28, 24 and 200 pixels, the last the rest.
    void columnsHaveTheirWidths() {
        Program program;
        QVERIFY(program.launched);
        class Window1& w = Window1();
        for (const ItemList& l : ItemLists()) {
            ListBox* list = w.*l.control;
            w.TabPanel1->setCurrentIndex(l.page);
            const int rest = list->viewport()->width() - 28 - 24 - 200;
            const struct { int column, width; } columns[] = {{0, 28}, {1, 24}, {2, 200}, {3, rest}};
            QCOMPARE(list->header()->count(), 4);
            for (const auto& c : columns) {
                QCOMPARE(list->columnWidth(c.column), c.width);
                QCOMPARE(list->header()->sectionSize(c.column), c.width);
            }
        }
    }

    void rowPicturesFollowTheItemsWithinOneTick() {
        Program program;
        QVERIFY(program.launched);
        const QString folder = program.Make("Projects"), app = program.Make("x.app", ""),
                      labelled = program.Make("notes.txt", "x");
        class Window1& w = Window1();
        // The lists' timers tick twice a second (the Remove All buttons' four times) for as long as the
        // window lives; what one tick does is read right after it.
        QCOMPARE(w.Timer1->interval(), 250);
        QVERIFY(w.Timer1->isActive() && !w.Timer1->isSingleShot());
        for (const ItemList& l : ItemLists()) {
            QCOMPARE((w.*l.timer)->interval(), 500);
            QVERIFY((w.*l.timer)->isActive() && !(w.*l.timer)->isSingleShot());
        }
        const auto tick = [&w](int list) { return NextTick(w.*ItemLists()[list].timer); };
        // Each list on its page, where the user sees its pictures; its rows come after the page, so
        // that the pictures come from the list's timer.
        w.TabPanel1->setCurrentIndex(ItemLists()[kOpenList].page);
        program.AddRows(ItemLists()[kOpenList], {{"Projects", folder}, {"none", ""}});
        QVERIFY(tick(kOpenList));
        QCOMPARE(w.ListboxB1->RowPicture(0), Folder18());
        QVERIFY(Folder18());
        QCOMPARE(w.ListboxB1->RowPicture(1), nullptr); // no path: no picture
        w.TabPanel1->setCurrentIndex(ItemLists()[kLaunchList].page);
        program.AddRows(ItemLists()[kLaunchList], {{"x", app}, {"gone", program.home.Path("gone.app")}});
        QVERIFY(tick(kLaunchList));
        QCOMPARE(w.ListboxD1->RowPicture(0), App18());
        QCOMPARE(w.ListboxD1->RowPicture(1), App18x());
        w.TabPanel1->setCurrentIndex(ItemLists()[kLabelsList].page);
        program.AddRows(ItemLists()[kLabelsList], {{"n", labelled, "0", "0"},
                                                   {"n", labelled, "0", "8"},
                                                   {"g", program.home.Path("gone"), "0", "3"}});
        QVERIFY(tick(kLabelsList));
        QCOMPARE(w.ListboxE1->RowPicture(0), Color0_18());
        QCOMPARE(w.ListboxE1->RowPicture(1), nullptr); // colour "8": unchanged
        QCOMPARE(w.ListboxE1->RowPicture(2), ColorX_18());
        w.TabPanel1->setCurrentIndex(ItemLists()[kUrlsList].page);
        program.AddRows(ItemLists()[kUrlsList], {{"site", "example.invalid"}});
        QVERIFY(tick(kUrlsList));
        QCOMPARE(w.ListboxG1->RowPicture(0), Globel18());

        w.TabPanel1->setCurrentIndex(ItemLists()[kOpenList].page);
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(tick(kOpenList));
        QCOMPARE(w.ListboxB1->RowPicture(0), Folder18x());
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(tick(kOpenList));
        QCOMPARE(w.ListboxB1->RowPicture(0), Folder18());
    }

    // A list loaded while its page is not shown (as at start) has its rows, ticks and scroll range
    // in order once the page is shown, and its ticks answer the keyboard.
    void aListLoadedOutOfSightIsReadyWhenShown() {
        Program program;
        QVERIFY(program.launched);
        class Window1& w = Window1();
        ListBox* list = w.ListboxB1;
        const ItemList& open = ItemLists()[kOpenList];
        QList<QStringList> rows;
        for (int i = 0; i < 60; ++i)
            rows.append(QStringList{QStringLiteral("f%1").arg(i),
                                    program.home.Path(QStringLiteral("f%1").arg(i)), i % 3 ? "0" : "1"});
        w.TabPanel1->setCurrentIndex(0);
        QVERIFY(!list->isVisible());
        program.AddRows(open, rows);
        QCOMPARE(list->ListCount(), 60);
        for (int row = 0; row < 60; ++row)
            QCOMPARE(list->CellCheck(row, ListCell::Tick), list->Cell(row, ListCell::Enabled) == "1");

        w.TabPanel1->setCurrentIndex(open.page);
        QVERIFY(list->isVisible());
        QVERIFY(list->verticalScrollBar()->maximum() > 0);
        QVERIFY(list->header()->isVisible() && list->header()->height() > 0);
        QVERIFY(list->viewport()->geometry().top() >= list->header()->height());
        QCOMPARE(list->indexAt(RowCentre(*list, 1)).row(), 1);

        list->setFocus();
        list->setCurrentItem(list->topLevelItem(1), ListCell::Tick);
        const bool ticked = list->CellCheck(1, ListCell::Tick);
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(list->CellCheck(1, ListCell::Tick), !ticked);
        QCOMPARE(list->Cell(1, ListCell::Name), QString("f1"));
    }

    // The timers look only at the rows the user can see; a row that comes into sight is brought up to
    // date at once. Each case takes a row out of sight, lets its folder vanish, waits over a tick (the
    // row still shows no missing picture: the ticks passed it over), then brings it back into sight
    // and reads its picture at once, with no event in between that a tick could come through.
    void rowsComingIntoSightGetTheirPicturesAtOnce() {
        Program program;
        QVERIFY(program.launched);
        class Window1& w = Window1();
        ListBox* list = w.ListboxB1;
        const ItemList& open = ItemLists()[kOpenList];
        QList<QStringList> rows;
        for (int i = 0; i < 50; ++i) {
            const QString name = QStringLiteral("f%1").arg(i, 2, 10, QChar(u'0'));
            rows.append({name, program.Make(name)});
        }
        w.TabPanel1->setCurrentIndex(open.page);
        program.AddRows(open, rows);
        const auto tick = [&w, &open] { return NextTick(w.*open.timer); };
        QVERIFY(tick());
        QCOMPARE(list->RowPicture(0), Folder18());
        QVERIFY(Folder18() && Folder18x());
        const int height = list->height();
        auto rowOf = [list](const QString& name) {
            for (int row = 0; row < list->ListCount(); ++row)
                if (list->Cell(row, ListCell::Name) == name) return row;
            return -1;
        };
        auto clickHeading = [list](int column) {
            QHeaderView* heading = list->header();
            QTest::mouseClick(heading->viewport(), Qt::LeftButton, {},
                              QPoint(heading->sectionViewportPosition(column) + 5, heading->height() / 2));
        };
        const struct {
            const char* name;
            const char* item; // its row goes out of sight and comes back
            std::function<void()> hide, reveal;
        } cases[] = {
            {"page switched to", "f00", [&] { w.TabPanel1->setCurrentIndex(0); },
             [&] { w.TabPanel1->setCurrentIndex(open.page); }},
            {"window shown", "f01", [&] { w.hide(); }, [&] { w.show(); }},
            {"scrolled into view", "f49", [&] { list->scrollToTop(); }, [&] { list->scrollToBottom(); }},
            {"scrolled back", "f02", [&] { list->scrollToBottom(); }, [&] { list->scrollToTop(); }},
            {"list grown", "f12", [&] { list->resize(list->width(), 100); },
             [&] { list->resize(list->width(), height); }},
            // The first click sorts by name as the rows stand; the second turns the order round.
            {"sorted", "f48", [&] { clickHeading(ListCell::Name); }, [&] { clickHeading(ListCell::Name); }},
        };
        for (const auto& c : cases) {
            const QString folder = program.home.Path(QString::fromLatin1(c.item));
            c.hide();
            QVERIFY2(QDir(folder).removeRecursively(), c.name);
            QVERIFY(tick());
            QVERIFY2(list->RowPicture(rowOf(c.item)) != Folder18x(), c.name); // out of sight: passed over
            c.reveal();
            QVERIFY2(list->RowPicture(rowOf(c.item)) == Folder18x(), c.name);
            QVERIFY(QDir().mkdir(folder));
            QVERIFY(tick());
            QVERIFY2(list->RowPicture(rowOf(c.item)) == Folder18(), c.name);
            Activate(w);
        }
    }

    // The URLs list's globe goes on the rows in sight only, as the other lists' pictures do: a long
    // list costs a tick no more than a short one. A row that comes into sight gets it at once.
    void globesGoOnTheUrlRowsInSightOnly() {
        Program program;
        QVERIFY(program.launched);
        class Window1& w = Window1();
        ListBox* list = w.ListboxG1;
        const ItemList& urls = ItemLists()[kUrlsList];
        QList<QStringList> rows;
        for (int i = 0; i < 500; ++i)
            rows.append({QStringLiteral("site%1").arg(i), QStringLiteral("example.invalid/%1").arg(i)});
        w.TabPanel1->setCurrentIndex(0);
        program.AddRows(urls, rows);
        const auto tick = [&w, &urls] { return NextTick(w.*urls.timer); };
        QVERIFY(tick());
        for (int row = 0; row < list->ListCount(); ++row)
            QVERIFY2(!list->RowPicture(row), qPrintable(QString::number(row))); // its page not shown

        QVERIFY(Globel18());
        auto inSight = [list](int row) {
            return list->visualItemRect(list->topLevelItem(row)).intersects(list->viewport()->rect());
        };
        auto farOutOfSight = [list](int row) { // past the row or two either side that a tick may take in
            const QRect rect = list->visualItemRect(list->topLevelItem(row));
            return rect.bottom() < -3 * 18 || rect.top() > list->viewport()->height() + 3 * 18;
        };
        auto check = [&](const char* when) {
            int globes = 0;
            for (int row = 0; row < list->ListCount(); ++row) {
                if (inSight(row)) QVERIFY2(list->RowPicture(row) == Globel18(), when);
                if (farOutOfSight(row)) QVERIFY2(!list->RowPicture(row), when);
                globes += list->RowPicture(row) ? 1 : 0;
            }
            QVERIFY2(globes > 0 && globes < 40, when);
        };
        w.TabPanel1->setCurrentIndex(urls.page); // shown: the rows in sight get it at once
        check("page shown");
        QVERIFY(tick());
        check("a tick later");
        list->scrollToBottom();
        QVERIFY(inSight(list->ListCount() - 1));
        QCOMPARE(list->RowPicture(list->ListCount() - 1), Globel18());
    }

    void selectionShowsThePathAndTheLabelSwatch() {
        Program program;
        QVERIFY(program.launched);
        const QString x = program.Make("x.txt", "x"), y = program.Make("y.txt", "y"),
                      z = program.Make("z.txt", "z");
        program.SetLabel(x, "3");
        program.SetLabel(z, "3");
        program.SetLabel(y, "9");
        program.AddRows(ItemLists()[kLabelsList], {{"x", x, "0", "3"},
                                                   {"gone", program.home.Path("gone.txt"), "0", "3"},
                                                   {"z", z, "0", "3"},
                                                   {"y", y, "0", "9"}});
        class Window1& w = Window1();
        auto swatch = [&] { return w.ColorCanvasE0->pixmap().cacheKey(); };
        QVERIFY(Label3() && LabelX());

        w.ListboxE1->SetListIndex(0);
        QCOMPARE(w.TextFieldE1->text(), x);
        QCOMPARE(w.TextFieldE1->toolTip(), x);
        QCOMPARE(w.LabelFieldE1->text(), QStringLiteral("3"));
        QCOMPARE(swatch(), Label3()->cacheKey());
        QCOMPARE(program.Log(), QStringList{"FolderLabel|" + x});

        w.ListboxE1->SetListIndex(1); // the item is gone: LabelX, no script, the index kept
        QCOMPARE(swatch(), LabelX()->cacheKey());
        QCOMPARE(w.LabelFieldE1->text(), QStringLiteral("3"));
        QCOMPARE(program.Log().size(), 1);

        w.ListboxE1->SetListIndex(2); // the same index as before: the swatch still follows
        QCOMPARE(swatch(), Label3()->cacheKey());

        w.ListboxE1->SetListIndex(3); // an index that is no label: the swatch stays
        QCOMPARE(w.LabelFieldE1->text(), QStringLiteral("9"));
        QCOMPARE(swatch(), Label3()->cacheKey());

        w.ListboxE1->SetListIndex(-1); // none selected: field empty, tag kept, swatch removed
        QCOMPARE(w.TextFieldE1->text(), QString());
        QCOMPARE(w.TextFieldE1->toolTip(), y);
        QVERIFY(w.ColorCanvasE0->pixmap().isNull());
    }

    void contextualCommandsActOnTheRowUnderThePointer() {
        Program program;
        QVERIFY(program.launched);
        const QString a = program.Make("Apps/a.app", ""), b = program.Make("Apps/b.app", "");
        program.AddRows(ItemLists()[kLaunchList],
                        {{"a", a}, {"b", b}, {"gone", program.home.Path("gone.app")}});
        ListBox* list = Window1().ListboxD1;
        QMenu* menu = MenuItem("List2Menu")->menu();
        list->SetListIndex(0);

        RightClick(list, RowCentre(*list, 1));
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(list->ListIndex(), 1);
        QVERIFY(MenuItem("List2Launch")->isEnabled());
        Hide(menu); // as a chosen item hides its menu before it acts
        MenuItem("List2Launch")->trigger();
        QCOMPARE(program.Log(1), QStringList{"xdg-open|" + b});

        program.ClearLog();
        MenuItem("List2Show")->trigger(); // no file manager answers: the parent folder opens
        QCOMPARE(program.Log(1), QStringList{"xdg-open|" + program.home.Path("Apps")});

        program.ClearLog();
        Choose(list, 2, "List2Menu", "List2Launch"); // an item that is gone: nothing at all
        Choose(list, 2, "List2Menu", "List2Show");
        QCOMPARE(program.Log(), QStringList{});

        // A click below the rows keeps the selection; a contextual click on an empty list still pops up.
        RightClick(list, QPoint(100, 250));
        QTRY_VERIFY(menu->isVisible());
        Hide(menu);
        QCOMPARE(list->ListIndex(), 2);
        RightClick(Window1().ListboxB1, QPoint(100, 100));
        QTRY_VERIFY(MenuItem("List1Menu")->menu()->isVisible());
        QVERIFY(!MenuItem("List1Open")->isEnabled());
        Hide(MenuItem("List1Menu")->menu());
    }

    // The lists show no focus ring: the URLs list given the focus back when the URL editor closes (Add
    // URL, then Escape) looks as it did before, border and rows, with no frame on its first row.
    void noFocusFrameOnAListAfterTheUrlEditorCloses() {
        Program program;
        QVERIFY(program.launched);
        class Window1& w = Window1();
        ListBox* list = w.ListboxG1;
        program.AddRows(ItemLists()[kUrlsList],
                        {{"site", "example.invalid"}, {"other", "example.invalid/2"}});
        w.TabPanel1->setCurrentIndex(ItemLists()[kUrlsList].page);
        QVERIFY(NextTick(w.*ItemLists()[kUrlsList].timer));
        QCOMPARE(list->RowPicture(1), Globel18());
        const QImage before = list->grab().toImage();

        RightClick(list, QPoint(100, 200)); // below the rows: nothing is selected
        QMenu* menu = MenuItem("List4Menu")->menu();
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
        MenuItem("List4AddURL")->trigger();
        QWidget* editor = QApplication::activeModalWidget();
        QVERIFY(editor && editor->objectName() == "Window1b");
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == editor);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        Activate(w);                                 // as the window manager does when the editor has gone
        QCOMPARE(QApplication::focusWidget(), list); // the list has the keys again
        QCOMPARE(list->ListIndex(), -1);
        QVERIFY(list->grab().toImage() == before);
    }

    // Every row command of the contextual menus, chosen as the user does, acts on the selected row of
    // its own list (each list's item lies in a folder of its own) and opens or reveals as its caption
    // says; with no file manager answering, revealing opens the item's parent folder.
    void rowCommandsActOnTheirOwnListAsTheirCaptionsSay() {
        Program program;
        QVERIFY(program.launched);
        class Window1& w = Window1();
        const QString folder = program.Make("Open/Projects"), app = program.Make("Launch/x.app", ""),
                      file = program.Make("Labels/notes.txt", "x");
        program.AddRows(ItemLists()[kOpenList], {{"Projects", folder}});
        program.AddRows(ItemLists()[kLaunchList], {{"x", app}});
        program.AddRows(ItemLists()[kLabelsList], {{"notes", file, "0", "2"}});
        program.AddRows(ItemLists()[kUrlsList], {{"site", "example.invalid/page"}});
        for (const ItemList& l : ItemLists())
            (w.*l.control)->SetListIndex(0);
        const struct {
            ItemListIndex list;
            const char* menu;
            const char* item;
            QString opened;
        } commands[] = {
            {kOpenList, "List1Menu", "List1Open", folder},
            {kOpenList, "List1Menu", "List1Show", program.home.Path("Open")},
            {kLaunchList, "List2Menu", "List2Launch", app},
            {kLaunchList, "List2Menu", "List2Show", program.home.Path("Launch")},
            {kLabelsList, "List3Menu", "List3Show", program.home.Path("Labels")},
            {kUrlsList, "List4Menu", "List4AccessURL", "example.invalid/page"},
        };
        for (const auto& c : commands) {
            const ItemList& l = ItemLists()[c.list];
            w.TabPanel1->setCurrentIndex(l.page);
            program.ClearLog();
            Choose(w.*l.control, 0, c.menu, c.item);
            QCOMPARE(program.Log(1), QStringList{"xdg-open|" + c.opened});
        }
    }

    void accessUrlOpensTheStoredTextButNeverAnOption() {
        Program program;
        QVERIFY(program.launched);
        program.AddRows(ItemLists()[kUrlsList],
                        {{"option", "-x"}, {"site", "example.invalid/a b?q='1'&r=$(x)"}, {"empty", ""}});
        ListBox* list = Window1().ListboxG1;
        for (int row : {0, 2}) {
            list->SetListIndex(row);
            QVERIFY(!Window1().List4AccessURL_Action());
        }
        QCOMPARE(program.Log(), QStringList{});
        Choose(list, 1, "List4Menu", "List4AccessURL");
        QCOMPARE(program.Log(1),
                 QStringList{"xdg-open|example.invalid/a b?q='1'&r=$(x)"}); // unchanged, no scheme added
    }
};

TREVINDO_TEST_MAIN(TestLists)
#include "test_lists.moc"

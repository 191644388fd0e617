// The four item lists. The first group drives the list widget itself on the offscreen platform: its
// painting read back from a grab, real drag-and-drop events, real clicks on its heading, contextual
// clicks and keys.

#include "TestKit.h"

#include "platform/Applications.h"
#include "platform/ListBox.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>
#include <memory>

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
};

TREVINDO_TEST_MAIN(TestLists)
#include "test_lists.moc"

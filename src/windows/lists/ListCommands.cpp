// What the user does on the four lists: drops from the file manager, the Delete key, Remove All, the
// selection shown under the list, the row pictures, the contextual menus and their commands. The four
// lists' handlers keep their names as members of the main window and go by the lists' table.

#include "actions/ScriptActions.h"
#include "core/App.h"
#include "platform/Applications.h"
#include "platform/Beep.h"
#include "platform/Clock.h"
#include "platform/DesktopServices.h"
#include "platform/Folders.h"
#include "platform/ListBox.h"
#include "platform/MessageBox.h"
#include "resources/MenuBars.h"
#include "resources/Pictures.h"
#include "windows/lists/ItemLists.h"
#include "windows/lists/Window1a.h"
#include "windows/main/Window1.h"
#include "windows/preferences/WindowP.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <optional>

namespace {

const QString kYes = QStringLiteral("Yes");
const QString kNo = QStringLiteral("No");

// Whether the list's deletions ask first: its mirror in the Preferences window, read at every use.
bool ConfirmsDeletion(const ItemList& l) {
    return (WindowP().*l.confirmDeletion)->text() == QLatin1String("1");
}

// Whether something exists at the path, taken as an absolute path.
bool ItemExists(const QString& path) {
    return QDir::isAbsolutePath(path) && QFileInfo::exists(path);
}

// Does `act` for each row that the user can see. The row pictures are set there only: setting them on
// every row of a long list twice a second would keep the program busy while it sits idle; a row that
// comes into sight is brought up to date at once instead (the list says so), so a picture the user
// sees is never older than a tick.
template <typename Act> void ForRowsInSight(ListBox* list, Act act) {
    const ListBox::RowRange shown = list->ShownRows();
    // The count read afresh before every row.
    for (int row = shown.first; row < shown.end && row < list->ListCount(); ++row)
        act(row);
}

// Sets the picture of each row in sight from whether its item is still there: `present` gives the
// picture of a row whose item exists, or nothing to leave the picture as it is. A row without a path
// keeps its picture.
// The pictures are looked up once per tick, not per row: a picture missing from the bundle is looked
// for again at every call of its accessor.
template <typename Present> void SetStatusPictures(ListBox* list, const QPixmap* missing, Present present) {
    ForRowsInSight(list, [&](int row) {
        const QString path = list->Cell(row, ListCell::Address);
        if (path.isEmpty()) return;
        if (!ItemExists(path)) {
            list->SetRowPicture(row, missing);
        } else if (const std::optional<const QPixmap*> picture = present(row)) {
            list->SetRowPicture(row, *picture);
        }
    });
}

// The picture of label index "0" to "7" among the eight; nothing for any other text.
std::optional<const QPixmap*> ByIndex(const QString& index, const std::array<const QPixmap*, 8>& pictures) {
    if (index.size() != 1 || index[0] < u'0' || index[0] > u'7') return std::nullopt;
    return pictures[size_t(index[0].unicode() - u'0')];
}
std::array<const QPixmap*, 8> RowColors() {
    return {Color0_18(), Color1_18(), Color2_18(), Color3_18(),
            Color4_18(), Color5_18(), Color6_18(), Color7_18()};
}
std::array<const QPixmap*, 8> Swatches() {
    return {Label0(), Label1(), Label2(), Label3(), Label4(), Label5(), Label6(), Label7()};
}

} // namespace

// ---- Drops ----

void Window1::ListboxB1_DropObject(const QStringList& items) {
    DropOnList(ItemLists()[kOpenList], items);
}
void Window1::ListboxD1_DropObject(const QStringList& items) {
    DropOnList(ItemLists()[kLaunchList], items);
}
void Window1::ListboxE1_DropObject(const QStringList& items) {
    DropOnList(ItemLists()[kLabelsList], items);
}

void Window1::DropOnList(const ItemList& l, const QStringList& items) {
    if (items.isEmpty()) return;
    // Only the first item: one drop adds at most one row. A folder dragged as "dir/" still has a name.
    const QFileInfo item(QDir::cleanPath(items.first()));
    if (!item.exists()) {
        MessageBox::Show(QStringLiteral("An error occured\n\nThe file could not be found."));
        return;
    }
    const QString path = item.absoluteFilePath();
    QString name;
    if (&l == &ItemLists()[kOpenList]) {
        if (!item.isDir()) return; // only folders, silently
        name = item.fileName();
    } else if (&l == &ItemLists()[kLaunchList]) {
        if (!Applications::IsApplication(path)) {
            Beep();
            return;
        }
        name = Applications::DisplayName(path);
    } else {
        // The label editor adds the row once a colour is chosen; the drop returns at once.
        OpenLabelEditor(item.fileName(), path);
        return;
    }
    const ClockTexts now = Now();
    const QStringList columns = QString::fromLatin1(l.saved).split(u',');
    const Database::WaitOnce waitOnce(*App().myDB2); // the insert and the reload wait once between them
    const bool inserted =
        App().myDB2->InsertRecord(QLatin1String(l.table), {{columns[0], name},
                                                           {columns[1], path},
                                                           {columns[2], QStringLiteral("0")},
                                                           {QStringLiteral("theDate"), now.date},
                                                           {QStringLiteral("theTime"), now.time}});
    // A row that could not be stored is said so once, rather than silently missing from the list.
    if (!inserted) App().DisplayDatabaseError2(false);
    (this->*l.loader)->click();
}

// ---- Selection ----

void Window1::ListboxB1_Change() {
    ShowSelection(ItemLists()[kOpenList]);
}
void Window1::ListboxD1_Change() {
    ShowSelection(ItemLists()[kLaunchList]);
}
void Window1::ListboxE1_Change() {
    ShowSelection(ItemLists()[kLabelsList]);
}
void Window1::ListboxG1_Change() {
    ShowSelection(ItemLists()[kUrlsList]);
}

void Window1::ShowSelection(const ItemList& l) {
    ListBox* list = this->*l.control;
    QLineEdit* field = this->*l.pathField;
    const bool labels = &l == &ItemLists()[kLabelsList];
    const int row = list->ListIndex();
    if (list->ListCount() == 0 || row < 0) {
        field->setText(QString()); // the help tag keeps the last path
        if (labels) ColorCanvasE0->clear();
        return;
    }
    const QString path = list->Cell(row, ListCell::Address);
    field->setText(path);
    field->setToolTip(path);
    if (!labels) return;
    const QString item = Folders::GetFolderItem(path);
    if (item.isEmpty()) {
        if (const QPixmap* missing = LabelX()) ColorCanvasE0->setPixmap(*missing);
        return;
    }
    QString index;
    try {
        index = Actions::FolderLabel({item});
    } catch (const std::exception& error) {
        ReportProgramError(error);
        return;
    }
    // The swatch follows the field; the field says nothing when it is given the text it holds, as
    // after a row with the same label, so the swatch is brought up to date here then.
    const bool same = LabelFieldE1->text() == index;
    LabelFieldE1->setText(index);
    if (same) LabelFieldE1_SelChange();
}

void Window1::LabelFieldE1_SelChange() {
    if (const auto picture = ByIndex(LabelFieldE1->text(), Swatches())) {
        if (*picture)
            ColorCanvasE0->setPixmap(**picture);
        else
            ColorCanvasE0->clear();
    }
}

// ---- The Delete key and Remove All ----

bool Window1::ListboxB1_KeyDown() {
    DeleteSelectedRow(ItemLists()[kOpenList]);
    return false;
}
bool Window1::ListboxD1_KeyDown() {
    DeleteSelectedRow(ItemLists()[kLaunchList]);
    return false;
}
bool Window1::ListboxE1_KeyDown() {
    DeleteSelectedRow(ItemLists()[kLabelsList]);
    return false;
}
bool Window1::ListboxG1_KeyDown() {
    DeleteSelectedRow(ItemLists()[kUrlsList]);
    return false;
}

void Window1::DeleteSelectedRow(const ItemList& l) {
    ListBox* list = this->*l.control;
    const int row = list->ListIndex();
    if (row < 0) return;
    if (ConfirmsDeletion(l) &&
        MessageBox::Ask(QStringLiteral("Delete '") + list->Cell(row, ListCell::Address) +
                            QStringLiteral("' ?"),
                        QStringLiteral("Once deleted, you cannot recover it."), kYes, kNo) == kNo)
        return;
    // By the row's ID: the date and time key is shared by rows added within the same second.
    Database& db = *App().myDB2;
    const Database::WaitOnce waitOnce(db); // the statement and the reload wait once between them
    const bool deleted =
        db.SQLExecute(QStringLiteral("DELETE FROM %1 WHERE ID=?").arg(QLatin1String(l.table)),
                      {list->Cell(row, l.idCell).trimmed().toLongLong()});
    if (!deleted) App().DisplayDatabaseError2(true);
    db.Commit();
    // A row gone from its table leaves the list now: a reload that cannot read the table keeps the
    // rows the list shows, and a run or another Delete must not act on this one.
    if (deleted) list->RemoveRow(row);
    (this->*l.loader)->click();
}

void Window1::RemoveButtonB1_Action() {
    RemoveAllRows(ItemLists()[kOpenList]);
}
void Window1::RemoveButtonD1_Action() {
    RemoveAllRows(ItemLists()[kLaunchList]);
}
void Window1::RemoveButtonE1_Action() {
    RemoveAllRows(ItemLists()[kLabelsList]);
}
void Window1::RemoveButtonG1_Action() {
    RemoveAllRows(ItemLists()[kUrlsList]);
}

void Window1::RemoveAllRows(const ItemList& l) {
    if (ConfirmsDeletion(l) &&
        MessageBox::Ask(QString::fromLatin1(l.removeAllQuestion),
                        QStringLiteral("Once deleted, you cannot recover them."), kYes, kNo) == kNo)
        return;
    Database& db = *App().myDB2;
    const Database::WaitOnce waitOnce(db); // the statement and the reload wait once between them
    const bool deleted = db.SQLExecute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(l.table)));
    if (!deleted) App().DisplayDatabaseError2(true);
    db.Commit();
    if (deleted) (this->*l.control)->DeleteAllRows(); // whatever the reload then reads, as for a Delete
    (this->*l.loader)->click();
}

// ---- Row pictures ----

void Window1::Timer1B_Action() {
    SetStatusPictures(ListboxB1, Folder18x(), [present = Folder18()](int) { return std::optional(present); });
}
void Window1::Timer1D_Action() {
    SetStatusPictures(ListboxD1, App18x(), [present = App18()](int) { return std::optional(present); });
}
void Window1::Timer1E_Action() {
    SetStatusPictures(ListboxE1, ColorX_18(), [this, colors = RowColors()](int row) {
        return ByIndex(ListboxE1->Cell(row, ListCell::Color), colors);
    });
}
void Window1::Timer1G_Action() {
    // Every row the globe, whatever its address holds: nothing is read or tested.
    ForRowsInSight(ListboxG1,
                   [list = ListboxG1, globe = Globel18()](int row) { list->SetRowPicture(row, globe); });
}

// ---- Contextual menus ----

bool Window1::ListboxB1_MouseDown(const QPoint& globalPos) {
    PopUpListMenu(ItemLists()[kOpenList], globalPos);
    return false;
}
bool Window1::ListboxD1_MouseDown(const QPoint& globalPos) {
    PopUpListMenu(ItemLists()[kLaunchList], globalPos);
    return false;
}
bool Window1::ListboxE1_MouseDown(const QPoint& globalPos) {
    PopUpListMenu(ItemLists()[kLabelsList], globalPos);
    return false;
}
bool Window1::ListboxG1_MouseDown(const QPoint& globalPos) {
    PopUpListMenu(ItemLists()[kUrlsList], globalPos);
    return false;
}

void Window1::PopUpListMenu(const ItemList& l, const QPoint& globalPos) {
    // The chosen item reaches this window's menu handlers like any menu item.
    if (QAction* menu = MenuItem(QString::fromLatin1(l.menu)); menu && menu->menu())
        menu->menu()->popup(globalPos);
}

QString Window1::SelectedItem(const ItemList& l) const {
    const ListBox* list = this->*l.control;
    const int row = list->ListIndex();
    if (list->ListCount() == 0 || row < 0) return {};
    return Folders::GetFolderItem(list->Cell(row, ListCell::Address)); // empty when it is gone
}

bool Window1::List1Open_Action() {
    if (const QString item = SelectedItem(ItemLists()[kOpenList]); !item.isEmpty())
        DesktopServices::Launch(item);
    return false;
}
bool Window1::List1Show_Action() {
    if (const QString item = SelectedItem(ItemLists()[kOpenList]); !item.isEmpty()) ShowMyFolder(item);
    return false;
}
bool Window1::List2Launch_Action() {
    if (const QString item = SelectedItem(ItemLists()[kLaunchList]); !item.isEmpty())
        DesktopServices::LaunchApplication(item);
    return false;
}
bool Window1::List2Show_Action() {
    if (const QString item = SelectedItem(ItemLists()[kLaunchList]); !item.isEmpty()) ShowMyFolder(item);
    return false;
}
bool Window1::List3Show_Action() {
    if (const QString item = SelectedItem(ItemLists()[kLabelsList]); !item.isEmpty()) ShowMyFolder(item);
    return false;
}

bool Window1::List4AccessURL_Action() {
    const int row = ListboxG1->ListIndex();
    if (row < 0) return false;
    // The address goes to the browser as stored; one that begins with "-" is skipped there, as in a run.
    const QString address = ListboxG1->Cell(row, ListCell::Address);
    if (!address.isEmpty()) DesktopServices::OpenUrl(address);
    return false;
}

void Window1::ShowMyFolder(const QString& item) {
    DesktopServices::Reveal(item);
}

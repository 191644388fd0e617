// Moving the settings pages and item lists of the main window to and from their tables.

#include "core/App.h"
#include "platform/ListBox.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "windows/main/Window1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

namespace {

// Ties a System1 check box, reached through its member pointer, to its column in the System1 table
// and to its cell in row 0 of ListboxA1. The cell is the column's position in
// UpdateButton1_Action's SELECT, not its place in this table. For example, a21 is cell 21 because
// a12 to a20 take cells 12 to 20 and no box reads them.
struct BoxColumn {
    QCheckBox* Window1::*box;
    const char* column;
    int cell; // the cell of the scratch list's row that the loader reads
};

// The System1 page, in the order the loader sets its boxes.
constexpr BoxColumn kSystem1[] = {
    {&Window1::CheckBoxA01a, "a01a", 0}, {&Window1::CheckBoxA01b, "a01b", 1},
    {&Window1::CheckBoxA02, "a02", 2},   {&Window1::CheckBoxA03, "a03", 3},
    {&Window1::CheckBoxA04, "a04", 4},   {&Window1::CheckBoxA05, "a05", 5},
    {&Window1::CheckBoxA06, "a06", 6},   {&Window1::CheckBoxA07, "a07", 7},
    {&Window1::CheckBoxA08, "a08", 8},   {&Window1::CheckBoxA09, "a09", 9},
    {&Window1::CheckBoxA10, "a10", 10},  {&Window1::CheckBoxA11, "a11", 11},
    {&Window1::CheckBoxA21, "a21", 21},  {&Window1::CheckBoxA21a, "a21a", 22},
    {&Window1::CheckBoxA22, "a22", 23},  {&Window1::CheckBoxA25, "a25", 26},
    {&Window1::CheckBoxA27, "a27", 28},  {&Window1::CheckBoxA28, "a28", 29},
    {&Window1::CheckBoxA29, "a29", 30},  {&Window1::CheckBoxA30, "a30", 31},
};

const QString kNoRecord = QStringLiteral("An error has occured: The selected record cannot be found.");
const QString kOn = QStringLiteral("1");
const QString kOff = QStringLiteral("0");

// A box is stored as "1" when ticked and "0" when not. The loaders tick a box only for an exact
// "1", so any other stored text reads as unticked.
QString Flag(const QCheckBox* box) {
    return box->isChecked() ? kOn : kOff;
}

// A stored level moves its slider, clamped to the slider's range; an empty one leaves it alone.
void LoadLevel(QSlider* slider, const QString& cell) {
    if (cell.isEmpty()) return;
    // For example, a stored level above the maximum, say 150 against a 0 to 100 slider, sets the
    // slider to 100 instead of being refused.
    slider->setValue(std::clamp(ToInt32(Val(cell)), slider->minimum(), slider->maximum()));
}

// Opens the first row of a single-row table for editing, or reports that it cannot be found.
std::unique_ptr<RecordSet> EditSingleRow(const QString& table) {
    // Reads the whole table; only its first row is edited.
    auto records = App().myDB2->SQLSelect(QStringLiteral("SELECT * FROM ") + table);
    // A failed select is reported to the user. An empty table returns null without a message.
    // Callers treat both cases alike and write nothing.
    if (!records) {
        MessageBox::Show(kNoRecord);
        return nullptr;
    }
    if (records->AtEnd()) return nullptr;
    // The set is put into editing before it is returned, so callers only set fields and then hand
    // it to WriteBack.
    records->Edit();
    return records;
}

// Writes the edited row back and commits; a failed write is reported, not passed over.
bool WriteBack(RecordSet& records) {
    // On a failed Update the database error is shown and nothing is committed. The false result
    // lets SaveList stop at the first row that fails.
    if (!records.Update()) {
        App().DisplayDatabaseError2(false);
        return false;
    }
    // Each successful write commits on its own, so rows written before a later failure stay
    // written.
    App().myDB2->Commit();
    return true;
}

} // namespace

// Empties the list, then adds one row per record, one cell per field in field order. A null set
// leaves the list empty.
void Window1::PopulateListBox(ListBox* list, RecordSet* records) {
    list->DeleteAllRows();
    if (!records) return;
    // Repainting is held off during the fill. Afterwards it is put back as it was, not forced on,
    // so a caller that had it off keeps it off.
    const bool updates = list->updatesEnabled();
    list->setUpdatesEnabled(false);
    for (; !records->AtEnd(); records->MoveNext()) {
        const int row = list->AddRow(QString());
        for (int i = 0; i < records->FieldCount(); ++i)
            list->SetCell(row, i, records->Field(i));
    }
    // Sorts once, after all rows are in, and only when a sort column above -1 is set.
    if (list->SortedColumn() > -1) list->Sort();
    list->setUpdatesEnabled(updates);
}

// ---- System1 ----

void Window1::UpdateButton1_Action() {
    ListboxA1->DeleteAllRows();
    // Column order matters: kSystem1's cell numbers count positions in this list. Columns without
    // a box, such as a12 to a20, a23, a24 and theDate, still take cells.
    auto records = App().myDB2->SQLSelect(QStringLiteral(
        "SELECT "
        "a01a,a01b,a02,a03,a04,a05,a06,a07,a08,a09,a10,a11,a12,a13,a14,a15,a16,a17,a18,a19,a20,a21,a21a,a22,"
        "a23,a24,a25,a26,a27,a28,a29,a30,a31,a32,a33,a34,a35,a36,a37,a38,a39,theDate,theTime FROM System1"));
    PopulateListBox(ListboxA1, records.get());
    // An unreadable table and an empty table both return here.
    if (ListboxA1->ListCount() == 0) return; // no readable row: the page stays as it is
    // For example, CheckBoxA22 reads cell 23: a21 is at 21 and a21a at 22.
    for (const BoxColumn& b : kSystem1)
        (this->*b.box)->setChecked(ListboxA1->Cell(0, b.cell) == kOn);
}

void Window1::SaveSystem1() {
    // Writes every System1 box as "1" or "0" into its named column of the table's first row. When
    // the table cannot be read or is empty, nothing is written.
    auto records = EditSingleRow(QStringLiteral("System1"));
    if (!records) return;
    for (const BoxColumn& b : kSystem1)
        records->SetField(QString::fromLatin1(b.column), Flag(this->*b.box));
    WriteBack(*records);
}

// ---- System2 ----

void Window1::UpdateButton2_Action() {
    ListboxC1->DeleteAllRows();
    // Each setting takes two cells: cN sits at cell 2(N-1) and cNNum right after it. For example,
    // c04 is cell 6 and c04Num is cell 7. Cells 4 and 5 (c03) are not read.
    auto records = App().myDB2->SQLSelect(QStringLiteral(
        "SELECT "
        "c01,c01Num,c02,c02Num,c03,c03Num,c04,c04Num,c05,c05Num,c06,c06Num,c07,c07Num,c08,c08Num,c09,c09Num,"
        "c10,c10Num,c11,c11Num,c12,c12Num,c13,c13Num,c14,c14Num,c15,c15Num,c16,c16Num,c17,c17Num,c18,c18Num,"
        "c19,"
        "c19Num,theDate,theTime FROM System2"));
    PopulateListBox(ListboxC1, records.get());
    if (ListboxC1->ListCount() == 0) return;
    const auto cell = [this](int column) { return ListboxC1->Cell(0, column); };
    // A path cell that is empty or "0" leaves the field's text as it was. Any other text replaces
    // it.
    const auto loadPath = [](QLineEdit* field, const QString& value) {
        if (!value.isEmpty() && value != kOff) field->setText(value);
    };
    CheckBoxC01->setChecked(cell(0) == kOn);
    LoadLevel(SliderC01, cell(1));
    CheckBoxC02->setChecked(cell(2) == kOn);
    LoadLevel(SliderC02, cell(3));
    CheckBoxC04->setChecked(cell(6) == kOn);
    loadPath(TextFieldC04, cell(7));
    CheckBoxC05->setChecked(cell(8) == kOn);
    loadPath(TextFieldC05, cell(9));
    CheckBoxC06->setChecked(cell(10) == kOn);
    LoadLevel(SliderC06, cell(11));
    CheckBoxC07->setChecked(cell(12) == kOn);
    const QString position = cell(13);
    // c07Num holds the dock position as a button index. "1" picks the second button, "2" the
    // third, and anything else, empty included, the first. Ticking a button that was not ticked
    // also runs RadioButtonC07_Action, which copies the index into TextFieldC07 for the next save.
    const int element = position == QStringLiteral("1") ? 1 : position == QStringLiteral("2") ? 2 : 0;
    RadioButtonC07[size_t(element)]->setChecked(true);
    CheckBoxC08->setChecked(cell(14) == kOn);
    LoadLevel(SliderC08, cell(15));
    CheckBoxC09->setChecked(cell(16) == kOn);
    LoadLevel(SliderC09, cell(17));
}

void Window1::SaveSystem2() {
    auto records = EditSingleRow(QStringLiteral("System2"));
    if (!records) return;
    // A level is saved as its field's trimmed text, not the slider's value; ClampLevel keeps the
    // two in agreement. c07Num takes TextFieldC07, the radio index. Columns c03 and c10 onward are
    // not set here.
    const std::pair<const char*, QString> fields[] = {
        {"c01", Flag(CheckBoxC01)}, {"c01Num", TextFieldC01->text().trimmed()},
        {"c02", Flag(CheckBoxC02)}, {"c02Num", TextFieldC02->text().trimmed()},
        {"c04", Flag(CheckBoxC04)}, {"c04Num", TextFieldC04->text().trimmed()},
        {"c05", Flag(CheckBoxC05)}, {"c05Num", TextFieldC05->text().trimmed()},
        {"c06", Flag(CheckBoxC06)}, {"c06Num", TextFieldC06->text().trimmed()},
        {"c07", Flag(CheckBoxC07)}, {"c07Num", TextFieldC07->text().trimmed()},
        {"c08", Flag(CheckBoxC08)}, {"c08Num", TextFieldC08->text().trimmed()},
        {"c09", Flag(CheckBoxC09)}, {"c09Num", TextFieldC09->text().trimmed()},
    };
    for (const auto& [column, value] : fields)
        records->SetField(QString::fromLatin1(column), value);
    WriteBack(*records);
}

// ---- Apps ----

void Window1::UpdateButton6_Action() {
    ListboxF1->DeleteAllRows();
    auto records = App().myDB2->SQLSelect(QStringLiteral(
        "SELECT "
        "f01,f01Num,f02,f02Num,f03,f03Num,f04,f04Num,f05,f05Num,f06,f06Num,f07,f07Num,f08,f08Num,f09,f09Num,"
        "f10,f10Num,f11,f11Num,f12,f12Num,f13,f13Num,f14,f14Num,f15,f15Num,f16,f16Num,f17,f17Num,f18,f18Num,"
        "f19,"
        "f19Num,theDate,theTime FROM myApps"));
    // Cells follow the SELECT: fN is at 2(N-1) and fNNum right after it. Cell 1 (f01Num) is not
    // read.
    PopulateListBox(ListboxF1, records.get());
    if (ListboxF1->ListCount() == 0) return;
    CheckBoxF01->setChecked(ListboxF1->Cell(0, 0) == kOn);
    CheckBoxF02->setChecked(ListboxF1->Cell(0, 2) == kOn);
    LoadLevel(SliderF02, ListboxF1->Cell(0, 3));
    CheckBoxF03->setChecked(ListboxF1->Cell(0, 4) == kOn);
    const QString encoder = ListboxF1->Cell(0, 5);
    // The encoder cell holds the popup index; an empty cell selects 0. Clamping to the entries'
    // range turns, say, "9" into 5, the last of the six entries.
    const int index = encoder.isEmpty() ? 0 : ToInt32(Val(encoder.trimmed()));
    PopupMenuF03->setCurrentIndex(std::clamp(index, 0, PopupMenuF03->count() - 1));
}

void Window1::SaveMyApps() {
    // Only f01, f02, f02Num, f03 and f03Num are set; f01Num and the later columns are not touched
    // here.
    auto records = EditSingleRow(QStringLiteral("myApps"));
    if (!records) return;
    records->SetField(QStringLiteral("f01"), Flag(CheckBoxF01));
    records->SetField(QStringLiteral("f02"), Flag(CheckBoxF02));
    records->SetField(QStringLiteral("f02Num"), TextFieldF02->text().trimmed());
    records->SetField(QStringLiteral("f03"), Flag(CheckBoxF03));
    records->SetField(QStringLiteral("f03Num"), TextFieldF03->text().trimmed());
    WriteBack(*records);
}

// ---- The four item lists ----
// Each row carries its table row's ID in one more hidden cell after the row key, because the key
// (a date and a time to the second) does not tell apart rows added within the same second.

void Window1::LoadList(ListBox* list, const QString& select) {
    // The SELECT must list the two leading columns, then name, address and enable at cells 2 to 4,
    // and end with ID. SaveList reads the cells by these positions.
    list->DeleteAllRows();
    auto records = App().myDB2->SQLSelect(select);
    PopulateListBox(list, records.get());
    for (int row = 0; row < list->ListCount(); ++row) {
        // Cell 1 becomes the row's check box, ticked from cell 4, the stored enable flag. SaveList
        // later reads the flag back from this check box, not from cell 4.
        list->SetCellCheckBox(row, 1);
        list->SetCellCheck(row, 1, list->Cell(row, 4) == kOn);
    }
}

void Window1::SaveList(ListBox* list, const QString& table, const QStringList& columns, int colorCell) {
    // ID is the last selected column. It is cell 7 for the three lists without a colour, and cell
    // 8 for labels, where lColor at cell 5 pushes it one further.
    const int idCell = colorCell < 0 ? 7 : 8;
    for (int row = 0; row < list->ListCount(); ++row) {
        // Each row is read again by its own ID. A cell that is not a number reads as 0 through
        // toLongLong.
        auto records = App().myDB2->SQLSelect(QStringLiteral("SELECT * FROM %1 WHERE ID=?").arg(table),
                                              {list->Cell(row, idCell).trimmed().toLongLong()});
        if (!records) return;           // a failed select ends this list's saving
        if (records->AtEnd()) continue; // the row is gone: nothing to write, and nothing elsewhere
        records->Edit();
        // Name and address come from cells 2 and 3; the enable flag comes from the check box in
        // cell 1, since cell 4 still holds the value as loaded.
        records->SetField(columns[0], list->Cell(row, 2).trimmed());
        records->SetField(columns[1], list->Cell(row, 3).trimmed());
        records->SetField(columns[2], list->CellCheck(row, 1) ? kOn : kOff);
        if (colorCell >= 0) records->SetField(columns[3], list->Cell(row, colorCell).trimmed());
        // A failed write ends the saving at this row. Rows already written stay committed by
        // WriteBack.
        if (!WriteBack(*records)) return;
    }
}

void Window1::UpdateButton3_Action() {
    LoadList(ListboxB1,
             QStringLiteral("SELECT f1, f2, fName, fAddress, fEnable, theDate, theTime, ID FROM xFolders"));
}
void Window1::UpdateButton4_Action() {
    LoadList(ListboxD1,
             QStringLiteral("SELECT a1, a2, aName, aAddress, aEnable, theDate, theTime, ID FROM xApps"));
}
void Window1::UpdateButton5_Action() {
    // Labels add lColor at cell 5, which moves ID to cell 8. SaveLabels passes 5 to match.
    LoadList(
        ListboxE1,
        QStringLiteral("SELECT l1, l2, lName, lAddress, lEnable, lColor, theDate, theTime, ID FROM xLabels"));
}
void Window1::UpdateButton7_Action() {
    LoadList(ListboxG1,
             QStringLiteral("SELECT u1, u2, uName, uAddress, uEnable, theDate, theTime, ID FROM xURLs"));
}

void Window1::SaveFolders() {
    // -1 means there is no colour column: three columns are written and ID is read from cell 7.
    SaveList(ListboxB1, QStringLiteral("xFolders"), {"fName", "fAddress", "fEnable"}, -1);
}
void Window1::SaveApps() {
    SaveList(ListboxD1, QStringLiteral("xApps"), {"aName", "aAddress", "aEnable"}, -1);
}
void Window1::SaveLabels() {
    SaveList(ListboxE1, QStringLiteral("xLabels"), {"lName", "lAddress", "lEnable", "lColor"}, 5);
}
void Window1::SaveURL() {
    SaveList(ListboxG1, QStringLiteral("xURLs"), {"uName", "uAddress", "uEnable"}, -1);
}

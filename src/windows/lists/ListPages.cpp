// The four list pages: built, loaded and saved by the lists' table.

#include "core/App.h"
#include "platform/ListBox.h"
#include "windows/Widgets.h"
#include "windows/lists/ItemLists.h"
#include "windows/main/Window1.h"
#include "windows/main/pages/PageKit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using namespace Widgets;

void Window1::BuildListPages() {
    for (const ItemList& l : ItemLists()) {
        QWidget* page = TabPanel1->widget(l.page);
        ListBox* list = Named(new ListBox(4, page), l.name);
        list->SetHeadings(QString::fromLatin1(l.headings));
        list->SetColumnWidths({28, 24, 200});
        RecordLayout(list, 670, 60, 540, l.height);
        list->AcceptFileDrop(l.fileDrops);
        connect(list, &QTreeWidget::itemSelectionChanged, this, l.change);
        if (l.dropObject) connect(list, &ListBox::DropObject, this, l.dropObject);
        connect(list, &ListBox::DeleteKey, this, l.keyDown);
        connect(list, &ListBox::ContextualClick, this, l.mouseDown);
        // Rows that come into sight get their pictures at once, not at the next tick.
        connect(list, &ListBox::ShownRowsChanged, this, l.timerAction);
        this->*l.control = list;
    }
    for (const ItemList& l : ItemLists()) {
        QWidget* page = TabPanel1->widget(l.page);
        const int top = 70 + l.height;
        QPushButton* remove = Named(new QPushButton(QStringLiteral("Remove All"), page), l.removeAllName);
        remove->setEnabled(false);
        // Never in the Tab chain: a Tab from a clicked row and a Space would empty the list.
        remove->setFocusPolicy(Qt::NoFocus);
        RecordLayout(remove, 670, top, 86, 20);
        QLineEdit* path = Named(new QLineEdit(page), l.pathFieldName);
        path->setEnabled(false); // shows the selected row's path
        RecordLayout(path, 775, top, 435, 22);
        connect(remove, &QPushButton::clicked, this, l.removeAllAction);
        this->*l.removeAll = remove;
        this->*l.pathField = path;
    }

    QWidget* labels = TabPanel1->widget(5);
    LabelTextE1 = Named(new QLabel(QStringLiteral("Current label:"), labels), "LabelTextE1");
    LabelTextE1->setToolTip(QStringLiteral("Current label"));
    RecordLayout(LabelTextE1, 775, 360, 90, 22);
    ColorCanvasE0 = Named(new QLabel(labels), "ColorCanvasE0");
    RecordLayout(ColorCanvasE0, 865, 360, 20, 20);
    LabelFieldE1 = MakeHiddenField(labels, "LabelFieldE1");
    connect(LabelFieldE1, &QLineEdit::textChanged, this, &Window1::LabelFieldE1_SelChange);
    RecordLayout(LabelFieldE1, 895, 360, 22, 22);
    ValidFieldG1 = MakeHiddenField(TabPanel1->widget(6), "ValidFieldG1");
    RecordLayout(ValidFieldG1, 1188, 35, 22, 22);
}

void Window1::StartListTimers() {
    // The lists' timers run from the window's creation to the end, also while it is hidden.
    Timer1 = StartTimer(this, "Timer1", 250, [this] { Timer1_Action(); });
    for (const ItemList& l : ItemLists())
        this->*l.timer =
            StartTimer(this, l.timerName, 500, [this, action = l.timerAction] { (this->*action)(); });
}

void Window1::Timer1_Action() {
    for (const ItemList& l : ItemLists())
        (this->*l.removeAll)->setEnabled((this->*l.control)->ListCount() > 0);
}

void Window1::PopulateListBox(ListBox* list, RecordSet* records, int checkBoxColumn,
                              const std::function<bool(const QStringList&)>& checked) {
    list->DeleteAllRows();
    if (!records) return;
    const bool updates = list->updatesEnabled();
    list->setUpdatesEnabled(false);
    list->AddRows(records->TakeRecords(), checkBoxColumn, checked);
    if (list->SortedColumn() > -1) list->Sort();
    list->setUpdatesEnabled(updates);
}

// Each row carries its table row's ID in one more hidden cell after the row key, because the key
// (a date and a time to the second) does not tell apart rows added within the same second.

void Window1::LoadList(const ItemList& l) {
    ListBox* list = this->*l.control;
    auto records = App().myDB2->SQLSelect(
        QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(l.columns), QLatin1String(l.table)));
    // A table that cannot be read (held by another program longer than the connection waits) tells
    // nothing of its rows: the list keeps those it shows, which a run and its Remove All button go by,
    // and says why it could not be brought up to date, rather than looking emptied.
    if (!records) {
        App().DisplayDatabaseError2(false);
        return;
    }
    // Every row has its tick box, ticked when the row is enabled.
    PopulateListBox(list, records.get(), ListCell::Tick,
                    [](const QStringList& cells) { return cells.value(ListCell::Enabled) == PageKit::kOn; });
}

void Window1::SaveList(const ItemList& l) {
    ListBox* list = this->*l.control;
    const QStringList saved = QString::fromLatin1(l.saved).split(u',');
    const QString select = QStringLiteral("SELECT * FROM %1 WHERE ID=?").arg(QLatin1String(l.table));
    for (int row = 0; row < list->ListCount(); ++row) {
        auto records = App().myDB2->SQLSelect(select, {list->Cell(row, l.idCell).trimmed().toLongLong()});
        // A row that cannot be read or is gone is passed over; the rows after it are still saved.
        if (!records || records->AtEnd()) continue;
        records->Edit();
        records->SetField(saved[0], list->Cell(row, ListCell::Name).trimmed());
        records->SetField(saved[1], list->Cell(row, ListCell::Address).trimmed());
        records->SetField(saved[2], list->CellCheck(row, ListCell::Tick) ? PageKit::kOn : PageKit::kOff);
        if (saved.size() > 3) records->SetField(saved[3], list->Cell(row, ListCell::Color).trimmed());
        PageKit::WriteBack(*records); // a row that cannot be written is reported; the others go on
    }
}

void Window1::UpdateButton3_Action() {
    LoadList(ItemLists()[kOpenList]);
}
void Window1::UpdateButton4_Action() {
    LoadList(ItemLists()[kLaunchList]);
}
void Window1::UpdateButton5_Action() {
    LoadList(ItemLists()[kLabelsList]);
}
void Window1::UpdateButton7_Action() {
    LoadList(ItemLists()[kUrlsList]);
}

void Window1::SaveFolders() {
    SaveList(ItemLists()[kOpenList]);
}
void Window1::SaveApps() {
    SaveList(ItemLists()[kLaunchList]);
}
void Window1::SaveLabels() {
    SaveList(ItemLists()[kLabelsList]);
}
void Window1::SaveURL() {
    SaveList(ItemLists()[kUrlsList]);
}

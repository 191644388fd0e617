#include "platform/ListBox.h"

#include <QHeaderView>

namespace {

// A row with storage for the cells past the shown columns.
class ListRow : public QTreeWidgetItem {
public:
    QStringList hidden;
};

ListRow* AsRow(QTreeWidgetItem* item) {
    return static_cast<ListRow*>(item);
}

} // namespace

ListBox::ListBox(int columnCount, QWidget* parent) : QTreeWidget(parent), shown_(columnCount) {
    setColumnCount(columnCount);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSortingEnabled(false);
}

void ListBox::SetHeadings(const QString& tabSeparated) {
    setHeaderLabels(tabSeparated.split(u'\t').mid(0, shown_));
}

void ListBox::SetColumnWidths(const QList<int>& widths) {
    for (int i = 0; i < widths.size() && i < shown_; ++i)
        setColumnWidth(i, widths[i]);
}

int ListBox::ListIndex() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void ListBox::SetListIndex(int row) {
    clearSelection();
    if (QTreeWidgetItem* item = Row(row)) {
        item->setSelected(true);
        setCurrentItem(item);
    }
}

int ListBox::AddRow(const QString& first) {
    auto* item = new ListRow;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    item->setText(0, first);
    addTopLevelItem(item);
    return topLevelItemCount() - 1;
}

void ListBox::RemoveRow(int row) {
    delete takeTopLevelItem(row);
}

void ListBox::DeleteAllRows() {
    clear();
}

QString ListBox::Cell(int row, int column) const {
    QTreeWidgetItem* item = Row(row);
    if (!item || column < 0) return {};
    if (column < shown_) return item->text(column);
    return AsRow(item)->hidden.value(column - shown_);
}

void ListBox::SetCell(int row, int column, const QString& text) {
    QTreeWidgetItem* item = Row(row);
    if (!item || column < 0) return;
    if (column < shown_) {
        item->setText(column, text);
        return;
    }
    QStringList& hidden = AsRow(item)->hidden;
    while (hidden.size() <= column - shown_)
        hidden.append(QString());
    hidden[column - shown_] = text;
}

int ListBox::CellCount(int row) const {
    QTreeWidgetItem* item = Row(row);
    return item ? shown_ + int(AsRow(item)->hidden.size()) : 0;
}

void ListBox::SetCellCheckBox(int row, int column) {
    QTreeWidgetItem* item = Row(row);
    if (!item || column < 0 || column >= shown_) return;
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    if (item->data(column, Qt::CheckStateRole).isNull()) item->setCheckState(column, Qt::Unchecked);
}

bool ListBox::CellCheck(int row, int column) const {
    QTreeWidgetItem* item = Row(row);
    return item && column >= 0 && column < shown_ && item->checkState(column) == Qt::Checked;
}

void ListBox::SetCellCheck(int row, int column, bool checked) {
    QTreeWidgetItem* item = Row(row);
    if (!item || column < 0 || column >= shown_) return;
    item->setCheckState(column, checked ? Qt::Checked : Qt::Unchecked);
}

void ListBox::SetRowPicture(int row, const QPixmap& picture) {
    if (QTreeWidgetItem* item = Row(row)) item->setIcon(0, QIcon(picture));
}

void ListBox::Sort() {
    if (sortedColumn_ >= 0 && sortedColumn_ < shown_) sortItems(sortedColumn_, Qt::AscendingOrder);
}

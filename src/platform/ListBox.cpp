#include "platform/ListBox.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QUrl>
#include <algorithm>

namespace {

constexpr int kRowHeight = 18;
// The drag of a row within its list; the data names the list and the row.
const QString kRowFormat = QStringLiteral("application/x-trevindo-list-row");

// A row with its cells and the picture it shows. Every row that the list holds is one of these: rows
// are only added by AddRow and AddRows and only moved by the list's own drop, never copied through the
// model (which would make plain items). The cells live in the row as one list, the shown columns first
// and then the hidden ones: the tree's own storage keeps an entry per cell, which made a long list
// spend most of its loading allocating, and cannot hold text past the tree's column count.
class ListRow : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;
    explicit ListRow(QStringList cells) : QTreeWidgetItem(kType), cells(std::move(cells)) {
        setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    QVariant data(int column, int role) const override {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return column >= 0 && column < cells.size() ? QVariant(cells[column]) : QVariant();
        if (role == Qt::CheckStateRole && column == checkColumn) return int(checkState);
        return QTreeWidgetItem::data(column, role);
    }
    void setData(int column, int role, const QVariant& value) override {
        if (column >= 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            SetCell(column, value.toString());
        } else if (role == Qt::CheckStateRole && column >= 0 && (checkColumn < 0 || column == checkColumn)) {
            // The one check box of a list row is kept here too, for the same reason as the cells.
            checkColumn = value.isValid() ? column : -1;
            checkState = static_cast<Qt::CheckState>(value.toInt());
            emitDataChanged();
        } else {
            QTreeWidgetItem::setData(column, role, value);
        }
    }
    void SetCell(int column, const QString& text) {
        while (cells.size() <= column)
            cells.append(QString());
        if (cells[column] == text) return;
        cells[column] = text;
        // Hidden cells are not drawn: changing one leaves the list as it is.
        if (QTreeWidget* tree = treeWidget(); tree && column < tree->columnCount()) emitDataChanged();
    }
    QStringList cells;
    int checkColumn = -1;
    Qt::CheckState checkState = Qt::Unchecked;
    const QPixmap* picture = nullptr;
};

ListRow* AsRow(QTreeWidgetItem* item) {
    return item && item->type() == ListRow::kType ? static_cast<ListRow*>(item) : nullptr;
}

// Every row is 18 pixels high, whatever the style would give it. No cell shows a focus frame: the
// list has no focus ring, and a list given the focus back with its window would otherwise mark its
// first row as though it were chosen.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem unfocused(option);
        unfocused.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, unfocused, index);
    }
};

QString ListId(const ListBox* list) {
    return QString::number(reinterpret_cast<quintptr>(list));
}

} // namespace

ListBox::ListBox(int columnCount, QWidget* parent) : QTreeWidget(parent), shown_(columnCount) {
    setColumnCount(columnCount);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setItemDelegate(new RowDelegate(this));
    setIconSize(QSize(kRowHeight, kRowHeight));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Never the tree's own sorting: it re-sorts at every cell written, and a loader writes a row cell
    // by cell. The list sorts when a heading is clicked and when a loader asks.
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    connect(header(), &QHeaderView::sectionClicked, this, &ListBox::HeadingClicked);
    // Not a tab stop, but a click gives it the keys (the Delete key).
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The list does its own dragging: rows move within it, files come from outside.
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    setPalette(colours);
}

QColor ListBox::StripeColor(int row) {
    return row % 2 == 0 ? QColor(241, 245, 250) : QColor(255, 255, 255);
}

void ListBox::SetHeadings(const QString& tabSeparated) {
    setHeaderLabels(tabSeparated.split(u'\t').mid(0, shown_));
}

void ListBox::SetColumnWidths(const QList<int>& widths) {
    // The heading clamps a section to its minimum size, which the style sets above the narrowest
    // column (the tick box's): let every width asked for hold, and no narrower one be dragged.
    for (int i = 0; i < widths.size() && i < shown_; ++i)
        if (widths[i] < header()->minimumSectionSize()) header()->setMinimumSectionSize(widths[i]);
    for (int i = 0; i < widths.size() && i < shown_; ++i)
        setColumnWidth(i, widths[i]);
}

int ListBox::ListIndex() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void ListBox::SetListIndex(int row) {
    QTreeWidgetItem* item = Row(row);
    if (!item) {
        clearSelection();
        return;
    }
    setCurrentItem(item); // single selection: selects this row alone, one change
}

int ListBox::AddRow(const QString& first) {
    addTopLevelItem(new ListRow({first}));
    return topLevelItemCount() - 1;
}

void ListBox::AddRows(QList<QStringList> rows, int checkBoxColumn,
                      const std::function<bool(const QStringList&)>& checked) {
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (QStringList& cells : rows) {
        auto* item = new ListRow(std::move(cells));
        // Set before the row is in the tree, where every change would be announced to the view.
        if (checkBoxColumn >= 0 && checkBoxColumn < shown_) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(checkBoxColumn,
                                checked && checked(item->cells) ? Qt::Checked : Qt::Unchecked);
        }
        items.append(item);
    }
    addTopLevelItems(items);
}

void ListBox::RemoveRow(int row) {
    QTreeWidgetItem* item = Row(row);
    if (!item) return;
    // The current row's going selects no other row (Qt would select the next one).
    if (item == currentItem()) setCurrentItem(nullptr);
    delete takeTopLevelItem(row);
}

void ListBox::DeleteAllRows() {
    // Clearing the selection first lets the list's change handler see that no row is selected: the
    // tree's own reset says nothing.
    clearSelection();
    clear();
}

QString ListBox::Cell(int row, int column) const {
    QTreeWidgetItem* item = Row(row);
    if (!item || column < 0) return {};
    ListRow* own = AsRow(item);
    return own ? own->cells.value(column) : QString();
}

void ListBox::SetCell(int row, int column, const QString& text) {
    QTreeWidgetItem* item = Row(row);
    if (!item || column < 0) return;
    if (ListRow* own = AsRow(item)) own->SetCell(column, text);
}

int ListBox::CellCount(int row) const {
    QTreeWidgetItem* item = Row(row);
    if (!item) return 0;
    ListRow* own = AsRow(item);
    return own ? std::max(shown_, int(own->cells.size())) : shown_;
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

void ListBox::SetRowPicture(int row, const QPixmap* picture) {
    ListRow* own = AsRow(Row(row));
    // The timers set the shown rows' pictures twice a second; only a different picture touches the
    // tree, so an idle list is not repainted.
    if (!own || own->picture == picture) return;
    own->picture = picture;
    own->setIcon(0, picture ? QIcon(*picture) : QIcon());
}

const QPixmap* ListBox::RowPicture(int row) const {
    ListRow* own = AsRow(Row(row));
    return own ? own->picture : nullptr;
}

ListBox::RowRange ListBox::ShownRows() const {
    if (!isVisible() || ListCount() == 0 || viewport()->height() <= 0) return {};
    // Every row is kRowHeight high, so the scroll position alone says which rows are in the viewport,
    // without laying out the items first.
    const int offset = verticalScrollBar()->value();
    const int first =
        std::clamp(verticalScrollMode() == ScrollPerItem ? offset : offset / kRowHeight, 0, ListCount());
    return {first, std::min(ListCount(), first + viewport()->height() / kRowHeight + 2)};
}

void ListBox::SetSortedColumn(int column, Qt::SortOrder order) {
    sortedColumn_ = column;
    sortOrder_ = order;
    header()->setSortIndicatorShown(column >= 0);
    if (column >= 0) header()->setSortIndicator(column, order);
}

void ListBox::Sort() {
    if (sortedColumn_ < 0 || sortedColumn_ >= shown_) return;
    sortItems(sortedColumn_, sortOrder_);
    emit ShownRowsChanged();
}

void ListBox::HeadingClicked(int column) {
    // A second click on the same heading turns the order round.
    const Qt::SortOrder order = column == sortedColumn_ && sortOrder_ == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    SetSortedColumn(column, order);
    Sort();
}

// ---- Painting ----

void ListBox::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (ListCount() > 0)
        painter->fillRect(QRect(0, option.rect.top(), viewport()->width(), option.rect.height()),
                          StripeColor(index.row()));
    QTreeWidget::drawRow(painter, option, index); // the selection's highlight goes over the stripe
}

void ListBox::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    QPainter painter(viewport());
    if (ListCount() > 0) {
        // The stripes go on below the last row, as though empty rows followed it.
        const QRect last = visualItemRect(Row(ListCount() - 1));
        int row = ListCount();
        for (int y = last.bottom() + 1; y < viewport()->height(); y += kRowHeight, ++row)
            painter.fillRect(QRect(0, y, viewport()->width(), kRowHeight), StripeColor(row));
    }
    if (dropLine_ >= 0)
        painter.fillRect(QRect(0, dropLine_ - 1, viewport()->width(), 2), palette().highlight());
}

// ---- What the user can see ----

void ListBox::updateGeometries() {
    // A list that is not shown (at start, all four lie on pages not shown) fits its heading and scroll
    // bar when it is: fitting them lays out every row, and did so for thousands of rows per list
    // before the window's first paint.
    if (!isVisible()) {
        geometriesPending_ = true;
        return;
    }
    geometriesPending_ = false;
    QTreeWidget::updateGeometries();
}

void ListBox::showEvent(QShowEvent* event) {
    if (geometriesPending_) updateGeometries();
    QTreeWidget::showEvent(event);
    emit ShownRowsChanged(); // its page or its window has just been shown
}

void ListBox::resizeEvent(QResizeEvent* event) { // the viewport's size
    QTreeWidget::resizeEvent(event);
    if (event->size().height() != event->oldSize().height()) emit ShownRowsChanged();
}

void ListBox::scrollContentsBy(int dx, int dy) {
    QTreeWidget::scrollContentsBy(dx, dy);
    if (dy != 0) emit ShownRowsChanged();
}

// ---- Keys and contextual clicks ----

void ListBox::keyPressEvent(QKeyEvent* event) {
    // A PC's Delete key, and Backspace, which is the key labelled delete on a Mac keyboard.
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) emit DeleteKey();
    QTreeWidget::keyPressEvent(event);
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    // The secondary button only selects, and that when the contextual click comes: the tree's own
    // handling would clear the selection on a click below the rows.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void ListBox::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (event->reason() == QContextMenuEvent::Mouse) {
        // The command chosen from the menu acts on the row under the pointer, so select it first.
        if (QTreeWidgetItem* item = itemAt(event->pos()); item && !item->isSelected()) setCurrentItem(item);
        emit ContextualClick(event->globalPos());
        return;
    }
    // The menu key: at the selected row, or at the top of the list when none is selected.
    QPoint at(0, 0);
    if (const int row = ListIndex(); row >= 0) at = visualItemRect(Row(row)).bottomLeft();
    emit ContextualClick(viewport()->mapToGlobal(at));
}

// ---- Dragging ----
// The tree's own handlers take only its model's drags, refuse the file manager's, and move rows by
// copying them into plain items: the list handles every drag itself.

QMimeData* ListBox::RowDrag(int row) const {
    auto* mime = new QMimeData;
    mime->setData(kRowFormat, (ListId(this) + u':' + QString::number(row)).toLatin1());
    return mime;
}

void ListBox::startDrag(Qt::DropActions) {
    const int row = ListIndex();
    if (row < 0) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(RowDrag(row));
    drag->exec(Qt::MoveAction); // the drop moves the row; nothing is left to do here
}

int ListBox::OwnRow(const QMimeData* mime) const {
    if (!mime || !mime->hasFormat(kRowFormat)) return -1;
    const QStringList parts = QString::fromLatin1(mime->data(kRowFormat)).split(u':');
    if (parts.size() != 2 || parts[0] != ListId(this)) return -1;
    bool ok = false;
    const int row = parts[1].toInt(&ok);
    return ok && row >= 0 && row < ListCount() ? row : -1;
}

bool ListBox::TakesFiles(const QMimeData* mime) const {
    if (fileDrops_ == FileDrops::None || !mime || !mime->hasUrls()) return false;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile()) continue;
        const QFileInfo item(url.toLocalFile());
        if (item.exists() && (fileDrops_ == FileDrops::Any || item.isDir())) return true;
    }
    return false;
}

int ListBox::InsertionRow(const QPoint& pos) const {
    QTreeWidgetItem* item = itemAt(pos);
    if (!item) return pos.y() < 0 ? 0 : ListCount();
    const QRect rect = visualItemRect(item);
    const int row = indexOfTopLevelItem(item);
    return pos.y() < rect.center().y() ? row : row + 1;
}

bool ListBox::AnswerDrag(QDragMoveEvent* event) {
    const bool ownRow = OwnRow(event->mimeData()) >= 0;
    if (ownRow || TakesFiles(event->mimeData())) {
        event->setDropAction(ownRow ? Qt::MoveAction : Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    return ownRow;
}

void ListBox::dragEnterEvent(QDragEnterEvent* event) {
    AnswerDrag(event);
}

void ListBox::dragMoveEvent(QDragMoveEvent* event) {
    if (!AnswerDrag(event)) return;
    // A line shows where the row would go.
    const int row = InsertionRow(event->position().toPoint());
    dropLine_ = row < ListCount() ? visualItemRect(Row(row)).top()
                                  : (ListCount() ? visualItemRect(Row(ListCount() - 1)).bottom() + 1 : 0);
    viewport()->update();
}

void ListBox::dragLeaveEvent(QDragLeaveEvent* event) {
    dropLine_ = -1;
    viewport()->update();
    event->accept();
}

void ListBox::dropEvent(QDropEvent* event) {
    dropLine_ = -1;
    viewport()->update();
    const QMimeData* mime = event->mimeData();
    if (const int from = OwnRow(mime); from >= 0) {
        int to = InsertionRow(event->position().toPoint());
        if (to > from) --to;
        event->setDropAction(Qt::MoveAction);
        event->accept();
        if (to == from) return;
        QTreeWidgetItem* item = takeTopLevelItem(from); // the same row object, hidden cells and all
        insertTopLevelItem(to, item);
        setCurrentItem(item);
        emit ShownRowsChanged();
        return;
    }
    // The drag was taken when it entered; an item that has vanished since is still offered, so that
    // the handler can say that it could not be found.
    QStringList paths;
    if (fileDrops_ != FileDrops::None && mime && mime->hasUrls())
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile()) paths.append(url.toLocalFile());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit DropObject(paths);
}

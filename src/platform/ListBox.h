#pragma once

#include <QTreeWidget>
#include <functional>

class QMimeData;
class QPixmap;

// The program's list box: a flat list of rows whose first ColumnCount() cells show, with check-box
// cells, row pictures and a sort column. A row keeps every cell written to it, also past the shown
// columns: those hidden cells live in the row's own storage (a tree item cannot show or index text
// past the tree's column count), and Cell() returns them like any other.
//
// Rows are 18 pixels high. While the list holds rows its background is striped from row 0 (even
// rows pale blue-grey, odd rows white), also over the empty area below the last row. Rows can be
// dragged to a new place within the list; files and folders dragged from a file manager are offered
// to DropObject when the list takes them. A heading click sorts by that column.
class ListBox : public QTreeWidget {
    Q_OBJECT
public:
    explicit ListBox(int columnCount, QWidget* parent = nullptr);

    // Headings of the columns as one tab-separated text; only the shown columns' headings appear.
    void SetHeadings(const QString& tabSeparated);
    void SetColumnWidths(const QList<int>& widths);

    int ListCount() const { return topLevelItemCount(); }
    // The selected row, or -1 when none is selected.
    int ListIndex() const;
    void SetListIndex(int row);

    // Adds a row whose cell 0 holds the text; returns its index.
    int AddRow(const QString& first);
    // Adds rows at the end, each holding the given cells (shown and hidden), in one change of the list:
    // a loader's thousands of rows are not inserted, and their storage not grown, one by one. With a
    // check-box column, every row gets its check box there, ticked where `checked` says so of its cells.
    void AddRows(QList<QStringList> rows, int checkBoxColumn = -1,
                 const std::function<bool(const QStringList&)>& checked = {});
    // Removes the row; when it was the selected one, no row is selected afterwards.
    void RemoveRow(int row);
    void DeleteAllRows();

    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    // How many cells the row holds, shown and hidden.
    int CellCount(int row) const;

    void SetCellCheckBox(int row, int column);
    bool CellCheck(int row, int column) const;
    void SetCellCheck(int row, int column, bool checked);

    // The row's status picture, drawn at the left of the row; null for none. The pictures are the
    // program's kept ones, so setting the one the row already shows changes nothing and costs nothing.
    void SetRowPicture(int row, const QPixmap* picture);
    const QPixmap* RowPicture(int row) const;

    // The rows that the user can see: those within the viewport while the list is visible (its page
    // shown, its window shown), from `first` up to before `end`; none while the list is not visible.
    // It may take in a row or two beyond the viewport's edges.
    struct RowRange {
        int first = 0;
        int end = 0;
    };
    RowRange ShownRows() const;

    // The column the list is sorted by, -1 for none.
    int SortedColumn() const { return sortedColumn_; }
    void SetSortedColumn(int column, Qt::SortOrder order = Qt::AscendingOrder);
    void Sort();

    // Which dragged files and folders the list takes: none, folders only, or any item. A drag is taken
    // when one of its local items exists and is of that kind; the drop still offers every item.
    enum class FileDrops { None, Folders, Any };
    void AcceptFileDrop(FileDrops kind) { fileDrops_ = kind; }

    // What a drag of one of this list's rows carries; only this list takes it.
    QMimeData* RowDrag(int row) const;

    // The background of a row's stripe: even rows pale blue-grey, odd rows white.
    static QColor StripeColor(int row);

signals:
    // Files or folders dropped from outside the list: the local paths in the drag's order.
    void DropObject(const QStringList& paths);
    // The Delete key (or Backspace, the Mac's delete key) typed while the list has the focus.
    void DeleteKey();
    // A contextual click (the secondary button, or the keyboard's menu key) at this screen point. The
    // row under the pointer is selected first; a click below the rows leaves the selection as it is.
    void ContextualClick(const QPoint& globalPos);
    // Other rows may have come into sight: the list was shown, scrolled, resized, sorted or had a
    // row moved.
    void ShownRowsChanged();

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QTreeWidgetItem* Row(int row) const { return topLevelItem(row); }
    void HeadingClicked(int column);
    // Whether the drag carries rows of this very list, and which row.
    int OwnRow(const QMimeData* mime) const;
    bool TakesFiles(const QMimeData* mime) const;
    // Takes a drag of this list's rows as a move and one of files that it takes as a copy, and
    // refuses any other; true for a drag of its rows.
    bool AnswerDrag(QDragMoveEvent* event);
    // Where a row dropped at this point goes: 0 to ListCount().
    int InsertionRow(const QPoint& pos) const;

    int sortedColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    int shown_;
    bool geometriesPending_ = false; // asked for while the list was not shown
    FileDrops fileDrops_ = FileDrops::None;
    int dropLine_ = -1; // the y of the insertion line while a row is dragged over the list
};

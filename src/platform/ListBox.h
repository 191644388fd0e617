#pragma once

#include <QTreeWidget>

// The program's list box: a flat list of rows whose first ColumnCount() cells show, with check-box
// cells, row pictures and a sort column. A row keeps every cell written to it, also past the shown
// columns: those hidden cells live in the row's own storage (a tree item cannot show or index text
// past the tree's column count), and Cell() returns them like any other.
class ListBox : public QTreeWidget {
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
    void RemoveRow(int row);
    void DeleteAllRows();

    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    // How many cells the row holds, shown and hidden.
    int CellCount(int row) const;

    void SetCellCheckBox(int row, int column);
    bool CellCheck(int row, int column) const;
    void SetCellCheck(int row, int column, bool checked);

    void SetRowPicture(int row, const QPixmap& picture);

    // The column the list is sorted by, -1 for none.
    int SortedColumn() const { return sortedColumn_; }
    void SetSortedColumn(int column) { sortedColumn_ = column; }
    void Sort();

private:
    QTreeWidgetItem* Row(int row) const { return topLevelItem(row); }
    int sortedColumn_ = -1;
    int shown_;
};

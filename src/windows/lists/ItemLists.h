#pragma once

// The four item lists of the main window (Open, Launch, Labels, URLs): one table of what sets them
// apart, and the cells of their rows by name. Everything else about them is the same, and the lists'
// commands go by this table.

#include "platform/ListBox.h"

#include <array>

class QLineEdit;
class QPushButton;
class QTimer;
class Window1;
class WindowP;

// The cells of a list row, in the order of the list's select. The Labels list keeps its colour
// where the others keep the date, so its row key and ID stand one cell further on.
namespace ListCell {
enum : int {
    Picture = 0, // the row picture's column (f1, a1, l1, u1)
    Tick = 1,    // the row's check box (f2 ...)
    Name = 2,
    Address = 3, // the path or the web address
    Enabled = 4, // the tick as the table stores it, "1" or "0"
    Color = 5,   // Labels only: the label's number
    Date = 5,
    Time = 6,
    Id = 7, // the table row's ID, after the row key
    LabelDate = 6,
    LabelTime = 7,
    LabelId = 8,
};
} // namespace ListCell

struct ItemList {
    ListBox* Window1::*control;
    const char* name;
    int page;             // its page of TabPanel1
    const char* headings; // tab-separated
    int height;           // the list stands at 60; the button and path field below it at 70 + height
    const char* table;    // its table of the settings database
    const char* columns;  // the select's columns, in the order of ListCell
    const char* saved;    // the columns that saving writes back, comma-separated: the name, the address,
                          // the tick (and the colour)
    int idCell;
    QPushButton* Window1::*loader; // the hidden button whose push loads the list from its table
    QTimer* Window1::*timer;
    const char* timerName;
    const char* menu; // its contextual menu
    // The Preferences window's mirror that says whether deleting a row asks first.
    QLineEdit* WindowP::*confirmDeletion;
    QPushButton* Window1::*removeAll;
    const char* removeAllName;
    QLineEdit* Window1::*pathField; // shows the selected row's path
    const char* pathFieldName;
    ListBox::FileDrops fileDrops; // what a drag from the file manager may bring
    const char* removeAllQuestion;
    // The list's handlers, members of the main window by their names.
    void (Window1::*change)();
    void (Window1::*dropObject)(const QStringList& items); // null: the list takes no drops
    bool (Window1::*keyDown)();
    bool (Window1::*mouseDown)(const QPoint& globalPos);
    void (Window1::*removeAllAction)();
    void (Window1::*timerAction)();
};

enum ItemListIndex { kOpenList, kLaunchList, kLabelsList, kUrlsList };

// The four lists, by ItemListIndex.
const std::array<ItemList, 4>& ItemLists();

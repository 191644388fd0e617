#pragma once

#include <QToolBar>

class QAction;
class QPixmap;

// The main window's toolbar. Each item is a QAction named after the member that holds it; a click on
// a working item is the toolbar's actionTriggered with that item. ToolItem1 is a fixed space between
// "Preferences" and the other two items: it carries the default caption "Untitled", no help tag and no
// icon, and a click on it triggers nothing.
class Toolbar1 : public QToolBar {
public:
    explicit Toolbar1(QWidget* parent = nullptr);

    QAction* ToolItemPreferences = nullptr;
    QAction* ToolItem1 = nullptr;
    QAction* ToolItem0 = nullptr;
    QAction* ToolItemRun = nullptr;

private:
    QAction* AppendButton(const char* name, const char* caption, const char* helpTag, const QPixmap* icon);
};

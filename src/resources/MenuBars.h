#pragma once

#include <QString>

class QAction;
class QMenuBar;
class QWidget;

// A window that shows the window menu bar. The frontmost one sets the items' enabled and visible
// state before any menu opens or any shortcut acts, and receives the items chosen, by item name.
class MenuClient {
public:
    virtual ~MenuClient() = default;
    virtual void Event_EnableMenuItems() {}
    // Runs the handler bound to the item's name; false when this window binds none to it.
    virtual bool HandleMenuItem(const QString& itemName) {
        (void)itemName;
        return false;
    }
};

// The application's own menu bar, built on first reference.
QMenuBar* MenuBar0();
// Gives a window the window menu bar.
void AttachMenuBar1(QWidget* window);
// An item of the window menu bar by its name, or null.
QAction* MenuItem(const QString& name);

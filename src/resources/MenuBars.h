#pragma once

#include <QList>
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

// Every item of both bars is a QAction whose objectName is the item's name; a menu is its QMenu's
// menuAction(), named likewise. Each item carries its auto-enable setting as the bool property
// "AutoEnable". Before any menu opens and before any shortcut acts, every item of the window menu bar
// is enabled exactly when its AutoEnable is true, the File, Edit, Style and Help menus are enabled,
// and then the frontmost window's Event_EnableMenuItems runs. Choosing an item runs the frontmost
// window's HandleMenuItem with the item's name; File > New that no window handles reaches the
// application's FileNew_Action, and File > Quit quits once the window's handler has run.

// The application's own menu bar, built on first reference. It stays parentless and is never shown
// here, since this system has no application-wide bar; on a Mac it is the bar shown while no window
// of the program is frontmost. None of its items reaches a handler of the program; its Quit quits.
QMenuBar* MenuBar0();

// The window menu bar, built on first reference: one set of menus and items that the bar of every
// window shows. Returns its top-level menus in bar order (each action's menu() is the QMenu).
QList<QAction*> MenuBar1();
// Gives a window a bar of its own that shows the window menu bar's menus. A QMainWindow takes it as
// its menu bar; any other window gets it as a child along its top edge, where its layout has to leave
// room for it (or put it in place with layout()->setMenuBar).
void AttachMenuBar1(QWidget* window);
// An item of the window menu bar by its name, top-level menus and submenus included, or null.
// MenuItem("List1Menu")->menu() is the Open list's menu, to pop up as a contextual menu.
QAction* MenuItem(const QString& name);

// What a secondary window (the Preferences and About windows, the two editors) does to the window
// menu bar while it is frontmost: disables the Help menu, "Preferences...", the File menu, "New" and
// "Quit", and hides the four list menus. It enables and shows nothing.
void DisableMenusOfSecondaryWindow();

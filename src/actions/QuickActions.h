#pragma once

#include "core/SystemMenuItems.h"

#include <QString>

// The one-at-a-time system actions of the System1 and System2 menus, one function each, named after
// its menu item. Each runs its action at once and waits for it; none reads or writes a page, a table
// or a preference, and none is held back while a run is in progress.
namespace QuickActions {
#define TREVINDO_QUICK_ACTION(parent, name, caption, kind, action, argument) void name();
TREVINDO_SYSTEM_MENUS(TREVINDO_NO_SUBMENU, TREVINDO_QUICK_ACTION)
#undef TREVINDO_QUICK_ACTION

// Runs one of them as a menu command: an action that cannot be started is shown to the user, not let
// out into the event loop.
void Perform(void (*action)());
} // namespace QuickActions

// The quick action of that menu item name, performed as a menu command. True when the name is one of
// these items and it ran, false for any other name.
bool PerformQuickAction(const QString& itemName);

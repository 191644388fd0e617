#pragma once

#include <QString>

// The one-at-a-time system actions of the System1 and System2 menus, by menu item name. Each runs its
// action at once and waits for it; none reads or writes a page, a table or a preference, and none is
// held back while a run is in progress. Returns true when the name is one of these items and it ran,
// false for any other name.
bool PerformQuickAction(const QString& itemName);

#pragma once

#include <QString>

// The one-at-a-time system actions of the System1 and System2 menus, by menu item name. Returns
// false for a name that is not one of them.
bool PerformQuickAction(const QString& itemName);

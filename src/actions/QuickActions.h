// BEFORE EDITING: read /work/HOUSE_RULES.txt now and follow it (build in your own build folder, no git commits, no mention of the specification in code). Delete this line when you replace this file.
#pragma once

#include <QString>

// The one-at-a-time system actions of the System1 and System2 menus, by menu item name. Returns
// false for a name that is not one of them.
bool PerformQuickAction(const QString& itemName);

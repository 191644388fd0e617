// BEFORE EDITING: read /work/HOUSE_RULES.txt now and follow it (build in your own build folder, no git commits, no mention of the specification in code). Delete this line when you replace this file.
#include "actions/QuickActions.h"

bool PerformQuickAction(const QString& itemName) {
    (void)itemName;
    return false;
}

#include "actions/QuickActions.h"

bool PerformQuickAction(const QString& itemName) {
    (void)itemName;
    return false;
}

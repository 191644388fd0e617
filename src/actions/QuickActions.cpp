#include "actions/QuickActions.h"

#include "actions/ScriptActions.h"

#include <QHash>

namespace {

// The ways an item acts (see core/SystemMenuItems.h), each given the action's name and the item's
// argument.
void Plain(const char* action, const char*) {
    ScriptActions::Run(QLatin1String(action));
}

void WithText(const char* action, const char* text) {
    ScriptActions::Run(QLatin1String(action), {QString::fromLatin1(text)});
}

void Brightness(const char*, const char* level) {
    ScriptActions::SetBrightness(QString::fromLatin1(level));
}

void MagnifiedTo(const char* action, const char* size) {
    Actions::a08DockMagnify_on();
    ScriptActions::Run(QLatin1String(action), {QString::fromLatin1(size)});
}

} // namespace

namespace QuickActions {

#define TREVINDO_QUICK_ACTION(parent, name, caption, kind, action, argument)                                 \
    void name() {                                                                                            \
        kind(#action, argument);                                                                             \
    }
TREVINDO_SYSTEM_MENUS(TREVINDO_NO_SUBMENU, TREVINDO_QUICK_ACTION)
#undef TREVINDO_QUICK_ACTION

void Perform(void (*action)()) {
    try {
        action();
    } catch (const std::exception& error) {
        // A menu command must not let an error out into the event loop; the user sees why it failed.
        ReportProgramError(error);
    }
}

} // namespace QuickActions

bool PerformQuickAction(const QString& itemName) {
    static const QHash<QString, void (*)()> actions = {
#define TREVINDO_QUICK_ACTION(parent, name, caption, kind, action, argument)                                 \
    {QStringLiteral(#name), &QuickActions::name},
        TREVINDO_SYSTEM_MENUS(TREVINDO_NO_SUBMENU, TREVINDO_QUICK_ACTION)
#undef TREVINDO_QUICK_ACTION
    };
    const auto action = actions.constFind(itemName);
    if (action == actions.constEnd()) return false;
    QuickActions::Perform(action.value());
    return true;
}

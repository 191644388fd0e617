#include "actions/QuickActions.h"

#include "actions/ScriptActions.h"

#include <QHash>
#include <functional>

namespace {

using QuickAction = std::function<void()>;

QHash<QString, QuickAction> BuildQuickActions() {
    QHash<QString, QuickAction> actions;

    // System1: one action each, with no argument.
    const std::pair<const char*, void (*)(const ActionArguments&)> system1[] = {
        {"System00Invisible1", Actions::a01RevealInvisible_a},
        {"System00Invisible0", Actions::a01HideInvisible_b},
        {"System01MinWin1", Actions::a02WinDoubleMin_on},
        {"System01MinWin0", Actions::a02WinDoubleMin_off},
        {"System02ClearTrash1", Actions::a04Trash},
        {"System03SecureTrash1", Actions::a03Trash_secure},
        {"System04RunUpdate1", Actions::a06SoftUpdate},
        {"System05AutoHide1", Actions::a07DockHide_on},
        {"System05AutoHide0", Actions::a07DockHide_off},
        {"System06MagDock1", Actions::a08DockMagnify_on},
        {"System06MagDock0", Actions::a08DockMagnify_off},
        {"System07AnimDock1", Actions::a09DockAnimate_on},
        {"System07AnimDock0", Actions::a09DockAnimate_off},
        {"System08ScrSaver1", Actions::a10ScreenSaver},
        {"System09UAVoiceOver1", Actions::a21UnivAccessVoiceOver_on},
        {"System09UAVoiceOver0", Actions::a21UnivAccessVoiceOver_off},
        {"System10UAZoom1", Actions::a22UnivAccessZoom_on},
        {"System10UAZoom0", Actions::a22UnivAccessZoom_off},
        {"System11DigitClock1", Actions::a25MenuBarAnalogDig_on},
        {"System11DigitClock0", Actions::a25MenuBarAnalogDig_off},
        {"System1224Hour1", Actions::a27MenuBarClock24Hr_on},
        {"System1224Hour0", Actions::a27MenuBarClock24Hr_off},
        {"System13FlashSep1", Actions::a28MenuBarClockFlash_on},
        {"System13FlashSep0", Actions::a28MenuBarClockFlash_off},
        {"System14DayWeek1", Actions::a29MenuBarShowDay_on},
        {"System14DayWeek0", Actions::a29MenuBarShowDay_off},
        {"System15DisplaySecs1", Actions::a30MenuBarDisplaySecs_on},
        {"System15DisplaySecs0", Actions::a30MenuBarDisplaySecs_off},
        {"System16VolMute1", Actions::a11VolumeMute_on},
        {"System16VolMute0", Actions::a11VolumeMute_off},
    };
    for (const auto& [item, action] : system1)
        actions.insert(QString::fromLatin1(item), [action] { action({}); });

    // System2: eleven fixed levels in each of five submenus; the suffix fixes the text passed.
    struct Level {
        const char* suffix;
        const char* volume; // "0" ... "100"
        const char* level;  // "0" ... "1", for brightness and magnification size
    };
    const Level levels[] = {
        {"min", "0", "0"},   {"10", "10", "0.1"}, {"20", "20", "0.2"}, {"30", "30", "0.3"},
        {"40", "40", "0.4"}, {"50", "50", "0.5"}, {"60", "60", "0.6"}, {"70", "70", "0.7"},
        {"80", "80", "0.8"}, {"90", "90", "0.9"}, {"max", "100", "1"},
    };
    for (const Level& l : levels) {
        const QString suffix = QString::fromLatin1(l.suffix);
        const QString volume = QString::fromLatin1(l.volume);
        const QString level = QString::fromLatin1(l.level);
        actions.insert(QStringLiteral("SystemA0_") + suffix, [volume] { Actions::c01OutVolume({volume}); });
        actions.insert(QStringLiteral("SystemA1_") + suffix, [volume] { Actions::c08InVolume({volume}); });
        actions.insert(QStringLiteral("SystemA2_") + suffix, [volume] { Actions::c09AlertVolume({volume}); });
        actions.insert(QStringLiteral("SystemA3_") + suffix,
                       [level] { ScriptActions::SetBrightness(level); });
        actions.insert(QStringLiteral("SystemA4_") + suffix, [level] {
            Actions::a08DockMagnify_on();
            Actions::c06DockMagnifySize({level});
        });
    }
    actions.insert(QStringLiteral("SystemA5_left"), [] { Actions::c07DockPosition1(); });
    actions.insert(QStringLiteral("SystemA5_bot"), [] { Actions::c07DockPosition2(); });
    actions.insert(QStringLiteral("SystemA5_right"), [] { Actions::c07DockPosition3(); });
    return actions;
}

} // namespace

bool PerformQuickAction(const QString& itemName) {
    static const QHash<QString, QuickAction> actions = BuildQuickActions();
    const auto action = actions.constFind(itemName);
    if (action == actions.constEnd()) return false;
    try {
        action.value()();
    } catch (const std::exception& error) {
        // A menu command must not let an error out into the event loop; the user sees why it failed.
        ReportProgramError(error);
    }
    return true;
}

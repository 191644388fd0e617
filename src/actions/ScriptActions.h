#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <variant>

class QWidget;

// The script actions: the program's means of changing the system. Each is a named operation that runs
// the script of one fixed resource number with an ordered list of arguments.

// One argument: a 32-bit integer or a text. The two stay apart up to the script runner, which adds
// each as its own kind of parameter.
using ActionArgument = std::variant<int32_t, QString>;
using ActionArguments = QList<ActionArgument>;

struct ScriptAction {
    const char* name;
    int number;       // the resource number of its script
    bool returnsText; // FolderLabel and LoginItem give their script's text back
};

namespace ScriptActions {

// The 49 actions, by resource number.
const QList<ScriptAction>& Table();
// The action of that name, or null.
const ScriptAction* Find(const QString& name);

// Runs the named action and waits for it: with no arguments its script runs at once, otherwise as a
// parameterised run given the arguments in order. Returns the script's text for a text action and the
// empty text otherwise; a missing script does nothing and gives the empty text. Nothing of the outcome
// is tested. Raises ProgramError (platform/Shell.h) when the script is present but cannot be started;
// a caller in an event handler catches it and shows it with ReportProgramError.
//
// LaunchSelf is the one action that runs no script away from a Mac: there it brings the running main
// window back and to the front instead, as a later launch would, and never starts a second instance.
QString Run(const QString& name, const ActionArguments& arguments = {});
// Where LaunchSelf finds the main window to raise; given by the start-up wiring, since the windows lie
// above the actions.
void SetMainWindow(std::function<QWidget*()> mainWindow);

// The brightness tool "MBR" of the bundle's Resources folder, and a run of it with "-v" and the level
// ("0" ... "1") as its argv, waited for. Nothing happens when the tool is missing. Raises ProgramError
// as Run does.
QString BrightnessToolPath();
void SetBrightness(const QString& level);

} // namespace ScriptActions

// Shows why a program could not be started, in a message box; with the context (what stopped) first
// when given.
void ReportProgramError(const std::exception& error, const QString& context = {});

// Each action by its name, as the rest of the program calls it.
namespace Actions {
#define TREVINDO_ACTION(name)                                                                                \
    inline void name(const ActionArguments& arguments = {}) {                                                \
        ScriptActions::Run(QStringLiteral(#name), arguments);                                                \
    }
#define TREVINDO_TEXT_ACTION(name)                                                                           \
    inline QString name(const ActionArguments& arguments = {}) {                                             \
        return ScriptActions::Run(QStringLiteral(#name), arguments);                                         \
    }
TREVINDO_ACTION(a21UnivAccessVoiceOver_on)
TREVINDO_ACTION(c01OutVolume)
TREVINDO_ACTION(c08InVolume)
TREVINDO_ACTION(c09AlertVolume)
TREVINDO_ACTION(a01RevealInvisible_a)
TREVINDO_ACTION(a01HideInvisible_b)
TREVINDO_ACTION(a02WinDoubleMin_on)
TREVINDO_ACTION(a02WinDoubleMin_off)
TREVINDO_ACTION(a03Trash_secure)
TREVINDO_ACTION(a04Trash)
TREVINDO_ACTION(a05TrashWarn_off)
TREVINDO_ACTION(a05TrashWarn_on)
TREVINDO_ACTION(a06SoftUpdate)
TREVINDO_ACTION(a07DockHide_on)
TREVINDO_ACTION(a07DockHide_off)
TREVINDO_ACTION(a08DockMagnify_on)
TREVINDO_ACTION(a08DockMagnify_off)
TREVINDO_ACTION(a09DockAnimate_on)
TREVINDO_ACTION(a09DockAnimate_off)
TREVINDO_ACTION(a10ScreenSaver)
TREVINDO_ACTION(a21UnivAccessVoiceOver_off)
TREVINDO_ACTION(a22UnivAccessZoom_on)
TREVINDO_ACTION(a22UnivAccessZoom_off)
TREVINDO_ACTION(a25MenuBarAnalogDig_on)
TREVINDO_ACTION(a25MenuBarAnalogDig_off)
TREVINDO_ACTION(a27MenuBarClock24Hr_on)
TREVINDO_ACTION(a27MenuBarClock24Hr_off)
TREVINDO_ACTION(a28MenuBarClockFlash_on)
TREVINDO_ACTION(a28MenuBarClockFlash_off)
TREVINDO_ACTION(a29MenuBarShowDay_on)
TREVINDO_ACTION(a29MenuBarShowDay_off)
TREVINDO_ACTION(a30MenuBarDisplaySecs_on)
TREVINDO_ACTION(a30MenuBarDisplaySecs_off)
TREVINDO_ACTION(c04DeskPict)
TREVINDO_ACTION(c05DeskPictFolder)
TREVINDO_ACTION(c06DockMagnifySize)
TREVINDO_ACTION(c07DockPosition1)
TREVINDO_ACTION(c07DockPosition2)
TREVINDO_ACTION(c07DockPosition3)
TREVINDO_ACTION(FLabeling)
TREVINDO_TEXT_ACTION(FolderLabel)
TREVINDO_TEXT_ACTION(LoginItem)
TREVINDO_ACTION(AccountsStartup)
TREVINDO_ACTION(LaunchSelf)
TREVINDO_ACTION(f01iTunesPlay)
TREVINDO_ACTION(f02iTunesVol)
TREVINDO_ACTION(a11VolumeMute_on)
TREVINDO_ACTION(a11VolumeMute_off)
TREVINDO_ACTION(f03iTunesEncoder)
#undef TREVINDO_ACTION
#undef TREVINDO_TEXT_ACTION
} // namespace Actions

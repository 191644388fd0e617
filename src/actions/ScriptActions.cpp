/*
 * Runs system actions by name: each name maps to a fixed script resource number in a static table,
 * and Run hands that number to the script runner, either as a plain run or as a parameterised run
 * fed argument by argument. Find builds a name index over the table once, and Run only goes ahead
 * for names it finds, so an unknown name returns the empty text and runs nothing. The window
 * getter stored by SetMainWindow is read only by the LaunchSelf case away from macOS. Brightness
 * goes through a tool in the resources folder instead of a script, and ReportProgramError shows an
 * exception in a message box.
 */
#include "actions/ScriptActions.h"

#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/ScriptRunner.h"
#include "platform/Shell.h"

#include "platform/ProgramSelf.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace ScriptActions {

namespace {
// Empty until SetMainWindow is called; until then LaunchSelf passes a null window to BringBack.
std::function<QWidget*()> gMainWindow;
}

void SetMainWindow(std::function<QWidget*()> mainWindow) {
    gMainWindow = std::move(mainWindow);
}

const QList<ScriptAction>& Table() {
    static const QList<ScriptAction> table = {
        {"a21UnivAccessVoiceOver_on", 168, false},
        {"c01OutVolume", 169, false},
        {"c08InVolume", 170, false},
        {"c09AlertVolume", 171, false},
        {"a01RevealInvisible_a", 174, false},
        {"a01HideInvisible_b", 175, false},
        {"a02WinDoubleMin_on", 176, false},
        {"a02WinDoubleMin_off", 177, false},
        {"a03Trash_secure", 178, false},
        {"a04Trash", 179, false},
        {"a05TrashWarn_off", 180, false},
        {"a05TrashWarn_on", 181, false},
        {"a06SoftUpdate", 182, false},
        {"a07DockHide_on", 183, false},
        {"a07DockHide_off", 184, false},
        {"a08DockMagnify_on", 185, false},
        {"a08DockMagnify_off", 186, false},
        {"a09DockAnimate_on", 187, false},
        {"a09DockAnimate_off", 188, false},
        {"a10ScreenSaver", 189, false},
        {"a21UnivAccessVoiceOver_off", 190, false},
        {"a22UnivAccessZoom_on", 191, false},
        {"a22UnivAccessZoom_off", 192, false},
        {"a25MenuBarAnalogDig_on", 197, false},
        {"a25MenuBarAnalogDig_off", 198, false},
        {"a27MenuBarClock24Hr_on", 199, false},
        {"a27MenuBarClock24Hr_off", 200, false},
        {"a28MenuBarClockFlash_on", 201, false},
        {"a28MenuBarClockFlash_off", 202, false},
        {"a29MenuBarShowDay_on", 203, false},
        {"a29MenuBarShowDay_off", 204, false},
        {"a30MenuBarDisplaySecs_on", 205, false},
        {"a30MenuBarDisplaySecs_off", 206, false},
        {"c04DeskPict", 207, false},
        {"c05DeskPictFolder", 208, false},
        {"c06DockMagnifySize", 209, false},
        {"c07DockPosition1", 210, false},
        {"c07DockPosition2", 211, false},
        {"c07DockPosition3", 212, false},
        {"FLabeling", 219, false},
        {"FolderLabel", 220, true},
        {"LoginItem", 221, true},
        {"AccountsStartup", 222, false},
        {"LaunchSelf", 223, false},
        {"f01iTunesPlay", 224, false},
        {"f02iTunesVol", 225, false},
        {"a11VolumeMute_on", 226, false},
        {"a11VolumeMute_off", 227, false},
        {"f03iTunesEncoder", 228, false},
    };
    return table;
}

const ScriptAction* Find(const QString& name) {
    // Built on the first call only, holding pointers into the static table, which lives for the
    // whole program; a later entry of the same name would replace an earlier one.
    static const QHash<QString, const ScriptAction*> byName = [] {
        QHash<QString, const ScriptAction*> index;
        for (const ScriptAction& action : Table())
            index.insert(QString::fromLatin1(action.name), &action);
        return index;
    }();
    return byName.value(name, nullptr);
}

QString Run(const QString& name, const ActionArguments& arguments) {
    const ScriptAction* action = Find(name);
    if (!action) return {};
#ifndef Q_OS_MACOS
    // Its script would start the program anew; here the running one comes to the front instead.
    if (name == QStringLiteral("LaunchSelf")) {
        ProgramSelf::BringBack(gMainWindow ? gMainWindow() : nullptr, true);
        return {};
    }
#endif
    // With no arguments, returnsText alone picks between a text run and a plain run.
    if (arguments.isEmpty()) {
        if (action->returnsText) return ScriptRunner::RunText(action->number);
        ScriptRunner::Run(action->number);
        return {};
    }
    // A parameterised run adds its arguments to the handle in their order; FLabeling with a path
    // and a label, for example, becomes Start(219), AddText(path), AddText(label), Complete.
    const int handle = ScriptRunner::Start(action->number);
    for (const ActionArgument& argument : arguments) {
        // An argument that is not an int32_t can only be a QString, so the std::get below cannot
        // fail.
        if (const int32_t* integer = std::get_if<int32_t>(&argument))
            ScriptRunner::AddInteger(handle, *integer);
        else
            ScriptRunner::AddText(handle, std::get<QString>(argument));
    }
    if (action->returnsText) return ScriptRunner::CompleteText(handle);
    ScriptRunner::Complete(handle);
    return {};
}

QString BrightnessToolPath() {
    return QDir(Folders::Resources()).absoluteFilePath(QStringLiteral("MBR"));
}

void SetBrightness(const QString& level) {
    const QString tool = BrightnessToolPath();
    // A missing tool returns before anything runs, so no error is raised for it.
    if (!QFileInfo::exists(tool)) return;
    Shell::Execute(tool, {QStringLiteral("-v"), level});
}

} // namespace ScriptActions

void ReportProgramError(const std::exception& error, const QString& context) {
    QString text = QStringLiteral("An error occured\n\n");
    // With context "The run stopped before its end:" and an error saying "x", the text after the
    // heading reads "The run stopped before its end: x".
    if (!context.isEmpty()) text += context + u' ';
    text += QString::fromStdString(error.what());
    MessageBox::Show(text);
}

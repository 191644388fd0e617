#include "app/Wiring.h"

#include "actions/AutoRunThread.h"
#include "actions/ScriptActions.h"
#include "core/App.h"
#include "core/Module1.h"
#include "core/Preferences.h"
#include "platform/Folders.h"
#include "platform/Numbers.h"
#include "platform/Screens.h"
#include "resources/Sounds.h"
#include "windows/main/Window1.h"
#include "windows/preferences/WindowP.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kOpen = QStringLiteral("1");

void PlaceWindow(QWidget& window, QPoint at) {
    window.setGeometry(QRect(at, window.geometry().size()));
}

// A top-level window of the program by its class name, without making one.
QWidget* OpenWindow(const QString& name) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == name) return window;
    return nullptr;
}

// Closes the window when it is open; makes none that is not there.
void CloseWindow(const QString& name) {
    if (QWidget* window = OpenWindow(name)) window->close(); // its own Close handler clears its flag
}

void HidePreferencesWindow() {
    class WindowP& preferences = WindowP();
    const bool shown = preferences.isVisible();
    preferences.hide();
    // The main window is hidden while the Preferences window shows; the run is not left with no
    // window of the program on the screen.
    if (shown && !Window1().isVisible()) Window1().show();
}

AutoRunThread::Windows AutoRunWindows() {
    const auto flag = [](QLineEdit* Window1::*field) {
        return [field] { return (Window1().*field)->text() == kOpen; };
    };
    const auto close = [](const char* name) { return [name] { CloseWindow(QString::fromLatin1(name)); }; };
    return {{
                {flag(&Window1::WinFieldA), close("AboutWindow")},
                {flag(&Window1::WinFieldP), HidePreferencesWindow},
                {flag(&Window1::WinField1a), close("Window1a")},
                {flag(&Window1::WinField1b), close("Window1b")},
            },
            [] { Window1().RunButton1->click(); }};
}

} // namespace

namespace Wiring {

void Install() {
    App().hooks.loadChime = [] { return KeenBell13(); };
    App().hooks.showPreferences = ShowPreferences;
    Window1().ThreadA1->SetWindows(AutoRunWindows());
    ScriptActions::SetMainWindow([]() -> QWidget* { return &Window1(); });
}

void ShowPreferences() {
    class App& app = App();
    class WindowP& prefs = WindowP();
    class Window1& main = Window1();

    QString folder;
    if (!app.MyText04.isEmpty() && app.MyText04 != QStringLiteral("0"))
        folder = Folders::GetFolderItem(app.MyText04);
    if (folder.isEmpty()) folder = Folders::Desktop();
    prefs.DefaultFieldA1->setText(folder);
    prefs.DefaultFieldA1->setToolTip(folder);

    // A stored position that puts the window off every screen (a monitor unplugged since the last
    // quit) would leave it out of reach: the window then gets the default position, as when none is
    // stored.
    const QPoint stored(StoredPosition(app.MyText01), StoredPosition(app.MyText02));
    if ((!app.MyText01.isEmpty() || !app.MyText02.isEmpty()) &&
        Screens::Shows(QRect(stored, main.geometry().size()))) {
        PlaceWindow(main, stored);
        PlaceWindow(prefs, stored);
        prefs.ExFieldA1->setText(app.MyText01);
        prefs.ExFieldA2->setText(app.MyText02);
        Module1::WindowLeft = stored.x();
        Module1::WindowTop = stored.y();
    } else {
        const QPoint p = DefaultWindowPosition();
        PlaceWindow(main, p);
        PlaceWindow(prefs, p);
        prefs.ExFieldA1->setText(QString::number(p.x()));
        prefs.ExFieldA2->setText(QString::number(p.y()));
        Module1::WindowLeft = p.x();
        Module1::WindowTop = p.y();
    }

    for (const PreferenceLine& p : kPreferenceLines)
        if (p.optionBox) prefs.OptionBox(p.optionBox)->setChecked(IsOn(app.*p.text));
    if (IsOn(app.MyText09)) main.ThreadA1->Run();
}

} // namespace Wiring

#include "app/Startup.h"

#include "app/Wiring.h"
#include "core/App.h"
#include "core/BuildConfig.h"
#include "core/FileTypes.h"
#include "core/SettingsDatabase.h"
#include "core/SettingsFolder.h"
#include "resources/MenuBars.h"
#include "resources/Pictures.h"
#include "windows/Widgets.h"
#include "windows/main/Window1.h"
#include "windows/preferences/WindowP.h"

namespace Startup {

void InitFileTypes() {
    FileTypes::Initialize();
}

void NewAppInstance() {
    App();
    MenuBar0();
}

void ApplicationAddMenuHandlers() {
    // File > New is bound by item name to the application's handler when the menus are built.
}

void MakeDefaultView() {
    Window1();
}

void OpenDatabaseEarly() {
    // The application's Open handler takes the connection over where it opens the database, and says
    // why where the settings folder cannot be used.
    QString unusable;
    if (const std::shared_ptr<HeldFolder> settings = SettingsFolder::Prepare(&unusable))
        SettingsDatabase::OpenEarly(settings, BuildConfig::DatabaseKey());
}

std::optional<int> Run() {
    OpenDatabaseEarly();
    StartLoadingIcon_128();
    InitFileTypes();
    NewAppInstance();
    ApplicationAddMenuHandlers();
    MakeDefaultView();
    // The Preferences window's controls; it opens when the preferences are read.
    BuildWindowP();
    Wiring::Install();
    // Before any window or message box shows; the icon has been decoded meanwhile.
    Widgets::SetApplicationLook();
    if (!App().Event_Open()) return App().ExitStatus();
    Window1().Event_Open();
    Window1().show();
    return std::nullopt;
}

} // namespace Startup

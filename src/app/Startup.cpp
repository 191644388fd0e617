#include "app/Startup.h"

#include "app/Wiring.h"
#include "core/App.h"
#include "core/FileTypes.h"
#include "resources/MenuBars.h"
#include "windows/main/Window1.h"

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

std::optional<int> Run() {
    InitFileTypes();
    NewAppInstance();
    ApplicationAddMenuHandlers();
    MakeDefaultView();
    Wiring::Install();
    if (!App().Event_Open()) return App().ExitStatus();
    Window1().Event_Open();
    Window1().show();
    return std::nullopt;
}

} // namespace Startup

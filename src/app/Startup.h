#pragma once

#include <optional>

// Start-up from the entry to the event loop, in its fixed order.
namespace Startup {
void InitFileTypes();
void NewAppInstance();
void ApplicationAddMenuHandlers();
void MakeDefaultView();
// Starts opening an existing settings database on a worker thread, so that its key derivation
// overlaps the making of the application and the main window; first what another user may have left
// in the settings folder is set aside (SettingsFolder::Prepare). Done once; Run does it when the entry
// has not.
void OpenDatabaseEarly();
// Runs every start-up step up to the event loop. Returns the exit status when start-up failed and the
// program must quit instead of entering the loop.
std::optional<int> Run();
} // namespace Startup

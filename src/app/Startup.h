#pragma once

#include <optional>

// Start-up from the entry to the event loop, in its fixed order.
namespace Startup {
void InitFileTypes();
void NewAppInstance();
void ApplicationAddMenuHandlers();
void MakeDefaultView();
// Runs every start-up step up to the event loop. Returns the exit status when start-up failed and the
// program must quit instead of entering the loop.
std::optional<int> Run();
} // namespace Startup

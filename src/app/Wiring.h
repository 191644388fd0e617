#pragma once

// Gives the lower layers what they ask of the layers above them: the chime and the showing of the
// preferences to the application object, the windows to the auto run, and the main window to
// LaunchSelf. Done at every start-up, once the application object and the main window exist.
namespace Wiring {
void Install();
// Shows the preferences just read in the windows: the default folder, the windows' position, the
// option boxes of the Preferences window, and the auto run when it is on.
void ShowPreferences();
} // namespace Wiring

#pragma once

#include <functional>

// The program from its entry to its end.
namespace Program {

// One running instance (a later launch hands over to it and ends with status 0), start-up, the event
// loop, and the teardown; the one-instance lock is freed last, after the preferences were written.
// `started` runs once start-up has succeeded, before the event loop: tests drive real instances
// of the program through it.
int Main(int argc, char* argv[], const std::function<void()>& started = {});

// What a later launch asks of the running instance: its windows come to the front, the Preferences
// window where it stands in place of the main window, and the About window over the main window.
void BringToFront();

} // namespace Program

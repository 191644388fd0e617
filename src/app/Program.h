#pragma once

#include <functional>

// The program from its entry to its end.
namespace Program {

// One running instance per settings folder (a later launch hands over to it and ends with status 0
// once it answered), start-up, the event loop, and the teardown; the one-instance lock is freed last,
// after the preferences were written. SIGTERM, SIGHUP and SIGINT quit as the user's Quit does from the
// moment the instance holds its lock; a box open meanwhile ends without an answer, and one that start-up
// shows after a failure ends with the failed start's status. While the program connects to its display,
// which may never answer, they end it at once instead (PlatformStart). The exit status is 1 when the last
// write of the preferences failed, however the quit began.
// A launch that meets a copy in its quit waits for its end, and says so once that lasts. A launch that
// finds the lock held and cannot reach its holder (it does not answer, or something stands between
// them), or that cannot take the lock at all, says so on its standard error and in a message box and
// ends with status 1.
// `started` runs once start-up has succeeded, before the event loop: tests drive real instances
// of the program through it.
int Main(int argc, char* argv[], const std::function<void()>& started = {});

// What a later launch asks of the running instance: its shown windows come back from the task bar and
// to the front, and the one in front gets the keyboard: the main window or the Preferences window in
// its place, the About window over it, an open editor over everything. Once the quit has begun, only a
// box that holds it (one that waits for the user's answer) comes forward.
void BringToFront();

// Test seam: how long a later launch waits for the running instance to answer (5 seconds).
void SetHandOverWait(int milliseconds);

} // namespace Program

#pragma once

// Whether the program's quit has begun, for what must not start any more once it has: a run's next
// task, the auto run, an answer to a later launch that would hand over to a copy about to end. Set and
// read on any thread, the handler of a quit signal included.
namespace QuitState {
// The quit has begun: a quit signal came, or the user's Quit or the main window's close began it.
void Begin();
bool Begun();
// The program has ended its life in this process; one started anew (as the tests do) begins without
// a quit.
void Reset();
} // namespace QuitState

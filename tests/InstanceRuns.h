#pragma once

#include <optional>

// The one-instance tests' program leads other lives in the child processes that those tests start:
// run with one of these first arguments, it is an instance of the program driven from inside (or,
// for "--crowded", a bare holder of the one-instance lock), and logs or prints what it saw.
//   --instance              the relaunch: the first instance restarts itself through Preferences
//   --bring-back <window>   an instance whose windows are minimised, waiting to be brought back
//   --crowded               a lock holder with every descriptor in use
//   --quit <way> [unanswered [covered]]
//                           an instance with an option changed, quitting the way named (or, for a
//                           way that names a signal, waiting to be sent it); its boxes answered, or
//                           real and unanswered (and covered by another window of its own, until the
//                           test has it answered)
//   --failed-start          an instance whose start fails with a real box that nobody answers
//   --confirm <what> <way>  an instance asking to confirm a deletion, quit while it asks
//   --run [stay]            an instance busy with a run, which then quits, or stays until a signal
//   --launch <milliseconds> a launch that waits that long at most for a running copy to answer
namespace InstanceRuns {
// The child's exit status when the arguments name one of these lives; nothing otherwise.
std::optional<int> Run(int argc, char** argv);
} // namespace InstanceRuns

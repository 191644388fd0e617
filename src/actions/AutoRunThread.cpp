// BEFORE EDITING: read /work/HOUSE_RULES.txt now and follow it (build in your own build folder, no git commits, no mention of the specification in code). Delete this line when you replace this file.
#include "actions/AutoRunThread.h"

void AutoRunThread::Run() {
    if (running_) return;
    running_ = true;
    ++starts_;
    // The waits and the run itself (ThreadA1_Run) come with the task runner.
}

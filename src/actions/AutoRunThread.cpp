#include "actions/AutoRunThread.h"

void AutoRunThread::Run() {
    if (running_) return;
    running_ = true;
    ++starts_;
    // The waits and the run itself (ThreadA1_Run) come with the task runner.
}

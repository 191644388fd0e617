// BEFORE EDITING: read /work/HOUSE_RULES.txt now and follow it (build in your own build folder, no git commits, no mention of the specification in code). Delete this line when you replace this file.
#pragma once

#include <QObject>

// The auto-run thread of the main window: started once per launch when "Auto run" is on, it waits
// and then starts a run. It lives on the GUI thread, as widgets require.
class AutoRunThread : public QObject {
public:
    explicit AutoRunThread(QObject* parent) : QObject(parent) {}

    // Starts the thread; a second call while it runs does nothing.
    void Run();
    bool IsRunning() const { return running_; }
    int Starts() const { return starts_; }

private:
    bool running_ = false;
    int starts_ = 0;
};

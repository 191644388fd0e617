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

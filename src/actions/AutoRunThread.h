#pragma once

#include <QObject>
#include <functional>
#include <vector>

class QTimer;

// The auto-run thread of the main window: started once per launch when "Auto run" is on, it waits six
// times one second, gets the program's other windows out of the way and pushes RunButton1. Widgets
// belong to the GUI thread, so it lives there: its sleeps are single-shot timers, between which the
// event loop runs on (the pages load, the user works), and the run it starts lets events through at
// its switch points. Once the quit has begun, it ends at its next wake without pushing.
class AutoRunThread : public QObject {
public:
    // What the thread does to the program's windows, which lie above it: given by the start-up wiring.
    struct Windows {
        // A window to get out of the way before the run: whether it is open (read just before its own
        // step, since closing one window can change what is open) and how to clear it.
        struct Step {
            std::function<bool()> open;
            std::function<void()> clear;
        };
        std::vector<Step> clear;    // in their order
        std::function<void()> push; // pushes RunButton1
    };

    enum class State { NotStarted, Sleeping, ClearingWindows, Running, Ended };

    static constexpr int kSleeps = 6;
    static constexpr int kSleepMs = 1000;

    explicit AutoRunThread(QObject* parent);

    void SetWindows(Windows windows) { windows_ = std::move(windows); }

    // Starts the thread; a thread that has been started once is never started again.
    void Run();
    // From its start until the run it pushed has ended.
    bool IsRunning() const { return state_ != State::NotStarted && state_ != State::Ended; }
    int Starts() const { return starts_; }
    State CurrentState() const { return state_; }
    // Inside its push of RunButton1: the run under way is the thread's.
    bool IsPushing() const { return state_ == State::Running; }

private:
    void Wake();
    void ThreadA1_Run();

    QTimer* sleep_ = nullptr;
    int slept_ = 0;
    State state_ = State::NotStarted;
    int starts_ = 0;
    Windows windows_;
};

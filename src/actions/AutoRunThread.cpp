#include "actions/AutoRunThread.h"

#include "platform/QuitState.h"

#include <QTimer>

AutoRunThread::AutoRunThread(QObject* parent) : QObject(parent) {
    sleep_ = new QTimer(this);
    sleep_->setSingleShot(true);
    sleep_->setInterval(kSleepMs);
    connect(sleep_, &QTimer::timeout, this, &AutoRunThread::Wake);
}

void AutoRunThread::Run() {
    if (state_ != State::NotStarted) return;
    ++starts_;
    state_ = State::Sleeping;
    slept_ = 0;
    sleep_->start();
}

void AutoRunThread::Wake() {
    // A quit begun meanwhile ends the thread: its sleeps can end while the quit waits in a box for
    // its answer, and a run then would hold the quit up.
    if (QuitState::Begun()) {
        state_ = State::Ended;
        return;
    }
    if (++slept_ < kSleeps) {
        sleep_->start();
        return;
    }
    ThreadA1_Run();
}

void AutoRunThread::ThreadA1_Run() {
    state_ = State::ClearingWindows;
    for (const Windows::Step& step : windows_.clear)
        if (step.open && step.open()) step.clear();
    state_ = State::Running;
    if (windows_.push) windows_.push();
    state_ = State::Ended;
}

#include "actions/AutoRunThread.h"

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

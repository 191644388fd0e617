#include "actions/AutoRunThread.h"

#include "windows/main/Window1.h"
#include "windows/preferences/WindowP.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

const QString kOpen = QStringLiteral("1");

// A top-level window of the program by its class name, without making one.
QWidget* OpenWindow(const QString& name) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == name) return window;
    return nullptr;
}

void CloseWindow(const QString& name) {
    if (QWidget* window = OpenWindow(name)) window->close(); // its own Close handler clears its flag
}

} // namespace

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
    class Window1& w = ::Window1();
    state_ = State::ClearingWindows;
    // Each flag is read just before its own step: closing one window can change what is open.
    if (w.WinFieldA->text() == kOpen) CloseAboutWindow();
    if (w.WinFieldP->text() == kOpen) HidePreferencesWindow();
    if (w.WinField1a->text() == kOpen) CloseLabelEditor();
    if (w.WinField1b->text() == kOpen) CloseUrlEditor();
    state_ = State::Running;
    w.RunButton1->click();
    state_ = State::Ended;
}

void AutoRunThread::CloseAboutWindow() {
    CloseWindow(QStringLiteral("AboutWindow"));
}

void AutoRunThread::HidePreferencesWindow() {
    class WindowP& preferences = ::WindowP();
    const bool shown = preferences.isVisible();
    preferences.hide();
    // The main window is hidden while the Preferences window shows; the run is not left with no
    // window of the program on the screen.
    if (shown && !::Window1().isVisible()) ::Window1().show();
}

void AutoRunThread::CloseLabelEditor() {
    CloseWindow(QStringLiteral("Window1a"));
}

void AutoRunThread::CloseUrlEditor() {
    CloseWindow(QStringLiteral("Window1b"));
}

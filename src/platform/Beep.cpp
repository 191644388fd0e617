/*
 * Beep calls the handler kept in a function-local static when one is set, and otherwise sounds the
 * system beep.
 */
#include "platform/Beep.h"

#include <QApplication>

namespace {
std::function<void()>& handler() {
    static std::function<void()> h;
    return h;
}
} // namespace

void Beep() {
    if (handler())
        handler()();
    else
        QApplication::beep();
}

void SetBeepHandler(std::function<void()> h) {
    handler() = std::move(h);
}

#include "resources/MenuBars.h"

#include "core/Lifetime.h"

#include <QMenuBar>

QMenuBar* MenuBar0() {
    static QMenuBar* bar = nullptr;
    if (!bar) {
        bar = new QMenuBar(nullptr);
        Lifetime::AtTeardown([] {
            delete bar;
            bar = nullptr;
        });
    }
    return bar;
}

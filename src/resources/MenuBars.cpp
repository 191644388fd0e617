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

void AttachMenuBar1(QWidget* window) {
    (void)window;
}

QAction* MenuItem(const QString& name) {
    (void)name;
    return nullptr;
}

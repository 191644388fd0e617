#include "platform/ProgramSelf.h"

#include <QWidget>

namespace ProgramSelf {

void BringBack(QWidget* window, bool activate) {
    if (!window || !window->isVisible()) return;
    // A minimised window counts as shown: raising and activating it leaves it in the task bar.
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    if (activate) window->activateWindow();
}

} // namespace ProgramSelf

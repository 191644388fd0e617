#include "platform/ProgramSelf.h"

#include <QWidget>

namespace ProgramSelf {

void Activate(QWidget* mainWindow) {
    if (!mainWindow || !mainWindow->isVisible()) return;
    mainWindow->raise();
    mainWindow->activateWindow();
}

} // namespace ProgramSelf

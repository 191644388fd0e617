#pragma once

#include <QString>

// What the program asks of the desktop: open a web address in the default browser, open or launch an
// item with the application the system chooses for it, show an item in the file manager (the beep is
// platform/Beep.h). The
// system's opener (xdg-open here, open on a Mac) is started as a detached process with the address or
// the path as its one argument, so what it opens outlives the program and nothing waits for it.
namespace DesktopServices {

// The opener's program name.
QString Opener();

// Opens the address, unchanged, in the default browser.
void OpenUrl(const QString& address);
// Opens a folder in the file manager, starts an application, opens a document.
void Launch(const QString& path);
// Shows the item selected in the file manager: the file manager's ShowItems call on the session bus,
// or, where no file manager answers it, the item's parent folder opened.
void Reveal(const QString& path);

} // namespace DesktopServices

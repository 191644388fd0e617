#pragma once

#include <QString>

// What counts as an application when one is dropped on the Launch list. On a Mac an application is an
// item whose name ends in ".app"; on this system a desktop entry ("*.desktop") and an executable file
// are applications too.
namespace Applications {

// Whether the item at this absolute path is an application. A name ending in ".app" counts whatever
// the item is, since only the name is tested.
bool IsApplication(const QString& path);
// Whether the item is a desktop entry: a file whose name ends in ".desktop".
bool IsDesktopEntry(const QString& path);
// The name under which the application is listed: a desktop entry's Name, otherwise the item's name.
QString DisplayName(const QString& path);

} // namespace Applications

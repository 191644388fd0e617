#pragma once

#include <QString>

// Where the program finds the user's folders and its own bundle.
namespace Folders {
// The user's Preferences folder (the per-user configuration folder of this system).
QString Preferences();
// The user's Desktop folder.
QString Desktop();
// The bundle's Resources folder: the child "Resources" of the executable's parent's parent.
// TREVINDO_RESOURCES names another folder, so that tests can give the program a bundle of their own.
QString Resources();
// The path of an existing item, or the empty text when the path is not absolute or names nothing.
QString GetFolderItem(const QString& path);
} // namespace Folders

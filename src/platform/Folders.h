#pragma once

#include <QByteArray>
#include <QList>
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

// The settings hold the user's paths and addresses: their folder (HeldFolder) and files are the user's
// alone, whatever the umask. Each item is named by a folder held open and its name there (empty for the
// folder itself), so that what becomes of the folder's path meanwhile changes nothing.
// Why this process cannot write the file or folder now, in the system's words ("Permission denied",
// "Read-only file system"); the empty text when it can.
QString WhyUnwritable(int folder, const QByteArray& name);
// The names in the folder, "." and ".." aside.
QList<QByteArray> Names(int folder);
// Whether anything is there, a link followed.
bool Exists(int folder, const QByteArray& name);
// Removes a link that leads nowhere (to nothing, or round in a loop): it names no file, and a file made
// in its place must take the link's place rather than appear at its far end.
void RemoveDeadLink(int folder, const QByteArray& name);
// Creates an empty file that only the user may read and write, from its first byte. A link that leads
// nowhere is replaced by the file; anything else that is there already is left alone. False when the
// file could not be made.
bool CreatePrivateFile(int folder, const QByteArray& name);
// Makes an existing file of the user's readable and writable by the user only, where it is not so
// already.
void MakePrivate(int folder, const QByteArray& name);
} // namespace Folders

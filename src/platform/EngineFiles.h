#pragma once

#include "platform/SafeFile.h"

#include <QByteArray>
#include <sys/stat.h>
#include <sys/types.h>

// The database engine's own calls on files, for a database in the settings folder held open
// (HeldFolder::PathOf names it through its descriptor). The engine opens, looks at and removes its files
// by path, its journals among them, at every transaction: each such call on a path in the held folder
// is made on the descriptor instead, /proc or none, and what stands at one of the engine's names is
// judged at every use by the rule of the start (SafeFile::SetAsideUnusable): what the user may not use
// (another user's file or link, a journal with more than one name) is set aside, unread and undeleted,
// said in one line, and the engine goes on as with nothing there. A journal that is not there is made
// with O_EXCL, never opened where someone put one meanwhile; the user's own journal left by a copy that
// crashed is used and played back as any other. Where something cannot be set aside, the call fails, and
// the engine says so with its error.
//
// Any other path is the system's, but no file is opened through a link at its name: one that another
// user put there would have the engine write wherever it leads.
namespace EngineFiles {

// Puts these calls in the engine's place, once; before the first database is opened.
void Install();

// Whether a file at the name in the settings folder may have more names than that one where it is the
// user's own: the engine's journals ("-journal", "-wal", "-shm") are its own, with one name; the
// database and the other settings may be files that the user keeps under other names too.
SafeFile::Names NamesAt(const QByteArray& name);

// The calls themselves, for the program's own looks at a database file that the engine will open.
int Open(const char* path, int flags, mode_t mode);
int Stat(const char* path, struct stat* st);

} // namespace EngineFiles

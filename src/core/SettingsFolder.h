#pragma once

#include "platform/HeldFolder.h"

#include <QString>
#include <QStringList>
#include <memory>

// The settings folder: "Trevindo" in the user's Preferences folder, where the preferences, "More.txt"
// and the settings database live.
namespace SettingsFolder {

// Its path.
QString Path();
// The names in it that the program and its database engine read and write: the database and the
// engine's own files beside it, "Preferences.txt" and "More.txt".
QStringList Names();

// Reaches and holds the settings folder (HeldFolder::Reach), then sets aside what the program may not
// use at those names (SafeFile::SetAsideUnusable: what another user may have left there), before
// anything there is read: each one set aside is said in one line on the standard error. Null where the
// folder cannot be used, or something at those names that may not be used cannot be set aside; `error`
// then says why, and the program does not start. The folder held already is given again, and only what
// has come since is set aside.
std::shared_ptr<HeldFolder> Prepare(QString* error);

} // namespace SettingsFolder

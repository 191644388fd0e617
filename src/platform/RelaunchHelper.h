#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// "Relaunch.app": the bundle's helper that starts the program again once this instance has ended. It
// is started as a process of its own, with its arguments as argv (no shell): this process's id, the
// settings folder (whose one-instance lock it watches), and the program with the arguments it was
// started with. It outlives the program: nothing waits for it.
namespace RelaunchHelper {

// The helper's executable inside the bundle's Resources folder.
QString Path();

// Starts the helper for this instance. False, with what went wrong in `error`, when it is missing or
// could not be started; the program must then keep running. `environment` ("NAME=value" entries) is
// given to the helper alone, which hands it on to the program it starts.
bool Start(const QString& settingsFolder, const QList<QByteArray>& environment, QString* error);

} // namespace RelaunchHelper

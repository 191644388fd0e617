/*
 * Starts the bundle's relaunch helper. Path() places it under Folders::Resources(), and Start()
 * first checks that it is an executable file, then hands Process::Start this process's id, the
 * settings folder, the program's path and its remaining arguments. A nonzero result from
 * Process::Start is read as an errno value for `error`.
 */
#include "platform/RelaunchHelper.h"

#include "platform/Folders.h"
#include "platform/Process.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstring>

namespace RelaunchHelper {

QString Path() {
    return Folders::Resources() + QStringLiteral("/Relaunch.app/Contents/MacOS/Relaunch");
}

bool Start(const QString& settingsFolder, const QList<QByteArray>& environment, QString* error) {
    const QString helper = Path();
    const QFileInfo info(helper);
    if (!info.isFile() || !info.isExecutable()) {
        *error = QStringLiteral("\"Relaunch.app\" was not found in the Resources folder.");
        return false;
    }
    QStringList arguments = {QString::number(QCoreApplication::applicationPid()), settingsFolder,
                             QCoreApplication::applicationFilePath()};
    // mid(1) drops the program's own name, which applicationFilePath() already supplies: "prog -x"
    // passes only "-x".
    arguments += QCoreApplication::arguments().mid(1);
    // Started on its own, not waited for: the helper must outlive this process, which is about to quit.
    if (const int failed = Process::Start(helper, arguments, environment)) {
        *error = QStringLiteral("\"Relaunch.app\" could not be started: ") +
                 QString::fromLocal8Bit(std::strerror(failed));
        return false;
    }
    return true;
}

} // namespace RelaunchHelper

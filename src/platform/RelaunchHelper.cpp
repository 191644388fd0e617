#include "platform/RelaunchHelper.h"

#include "platform/Folders.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace RelaunchHelper {

QString Path() {
    return Folders::Resources() + QStringLiteral("/Relaunch.app/Contents/MacOS/Relaunch");
}

bool Start(const QString& lockFile, QString* error) {
    const QString helper = Path();
    const QFileInfo info(helper);
    if (!info.isFile() || !info.isExecutable()) {
        *error = QStringLiteral("\"Relaunch.app\" was not found in the Resources folder.");
        return false;
    }
    QStringList arguments = {helper, QString::number(QCoreApplication::applicationPid()), lockFile,
                             QCoreApplication::applicationFilePath()};
    arguments += QCoreApplication::arguments().mid(1);
    std::vector<QByteArray> storage;
    storage.reserve(arguments.size());
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Spawned, not forked: the helper must outlive this process, which is about to quit, and a
    // fork would copy the whole program first. It inherits this process's environment.
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (failed != 0) {
        *error = QStringLiteral("\"Relaunch.app\" could not be started: ") +
                 QString::fromLocal8Bit(std::strerror(failed));
        return false;
    }
    return true;
}

} // namespace RelaunchHelper

/*
 * Works out where the settings folder is and which names in it the program uses, then prepares
 * that folder before anything in it is read. Prepare holds the folder and passes each name from
 * Names to SafeFile, which decides whether what lies there may be used. Each item set aside is
 * reported. The first item that cannot be set aside stops the loop: CannotSetAside builds the
 * message, and Prepare returns null. Items set aside before that point stay set aside.
 */
#include "core/SettingsFolder.h"

#include "core/SettingsDatabase.h"
#include "platform/EngineFiles.h"
#include "platform/Folders.h"
#include "platform/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace SettingsFolder {

QString Path() {
    // Named by the application's title, "Trevindo".
    return QDir(Folders::Preferences()).absoluteFilePath(QStringLiteral("Trevindo"));
}

QStringList Names() {
    // The database name, then the three files the engine keeps beside it under that name with a
    // suffix, such as "-wal".
    const QString database = SettingsDatabase::kFileName;
    return {database,
            database + QStringLiteral("-journal"),
            database + QStringLiteral("-wal"),
            database + QStringLiteral("-shm"),
            QStringLiteral("Preferences.txt"),
            QStringLiteral("More.txt")};
}

namespace {

// Why the folder is not used, and what the user can do about it.
QString CannotSetAside(const HeldFolder& held, const QString& name, const SafeFile::SetAside& set) {
    QString why = QStringLiteral("the settings folder %1 is not used: %2 in it is %3, which another user may "
                                 "have left there, and it cannot be set aside (%4)")
                      .arg(held.Path(), name, set.what, QString::fromLocal8Bit(std::strerror(set.error)));
    struct stat folder {};
    // The owner check runs fstat on the held descriptor, not on the path, so it applies to the
    // folder actually held. A failed fstat counts as not yours, and then no hint is given.
    const bool yours = ::fstat(held.Descriptor(), &folder) == 0 && folder.st_uid == ::geteuid();
    if ((set.error == EACCES || set.error == EPERM) && yours)
        why += QStringLiteral(": make the folder writable for you again (chmod u+w %1) so that it can be set "
                              "aside, then start %2 again")
                   .arg(held.Path(), QCoreApplication::applicationName());
    return why;
}

} // namespace

std::shared_ptr<HeldFolder> Prepare(QString* error) {
    std::shared_ptr<HeldFolder> held = HeldFolder::Reach(Path(), error);
    if (!held) return held;
    for (const QString& name : Names()) {
        // The item carries the folder's descriptor with the encoded name, and the absolute path as
        // well.
        const SafeFile::Item item{held->Descriptor(), QFile::encodeName(name),
                                  QDir(held->Path()).absoluteFilePath(name)};
        const std::optional<SafeFile::SetAside> set =
            SafeFile::SetAsideUnusable(item, EngineFiles::NamesAt(item.name));
        // No value means nothing at this name needed setting aside.
        if (!set) continue;
        if (set->error) {
            if (error) *error = CannotSetAside(*held, name, *set);
            return nullptr;
        }
        SafeFile::SayAside(item, *set);
    }
    return held;
}

} // namespace SettingsFolder

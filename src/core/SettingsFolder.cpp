#include "core/SettingsFolder.h"

#include "core/SettingsDatabase.h"
#include "platform/Folders.h"
#include "platform/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <cstring>

namespace SettingsFolder {

QString Path() {
    // Named by the application's title, "Trevindo".
    return QDir(Folders::Preferences()).absoluteFilePath(QStringLiteral("Trevindo"));
}

QStringList Names() {
    const QString database = SettingsDatabase::kFileName;
    return {database,
            database + QStringLiteral("-journal"),
            database + QStringLiteral("-wal"),
            database + QStringLiteral("-shm"),
            QStringLiteral("Preferences.txt"),
            QStringLiteral("More.txt")};
}

std::shared_ptr<HeldFolder> Prepare(QString* error) {
    std::shared_ptr<HeldFolder> held = HeldFolder::Reach(Path(), error);
    if (!held) return held;
    for (const QString& name : Names()) {
        const SafeFile::Item item{held->Descriptor(), QFile::encodeName(name),
                                  QDir(held->Path()).absoluteFilePath(name)};
        const std::optional<SafeFile::SetAside> set = SafeFile::SetAsideUnusable(item);
        if (!set) continue;
        if (set->error) {
            if (error)
                *error = QStringLiteral("the settings folder %1 is not used: %2 in it is %3, which another "
                                        "user may have left there, and it cannot be set aside (%4)")
                             .arg(held->Path(), name, set->what,
                                  QString::fromLocal8Bit(std::strerror(set->error)));
            return nullptr;
        }
        std::fprintf(stderr, "%s: %s in the settings folder %s was %s: it is set aside, unread, as %s\n",
                     qPrintable(QCoreApplication::applicationName()), qPrintable(name),
                     qPrintable(held->Path()), qPrintable(set->what), set->aside.constData());
    }
    std::fflush(stderr);
    return held;
}

} // namespace SettingsFolder

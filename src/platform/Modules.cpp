/*
 * Finds the folder of the loadable modules and loads each module from it at most once per path. It
 * hands out raw entry-point addresses under a lock, so that any thread may ask.
 */
#include "platform/Modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <memory>

namespace Modules {

QString Folder() {
    const QString overridden = qEnvironmentVariable("TREVINDO_MODULES");
    if (!overridden.isEmpty()) return QDir::cleanPath(overridden);
    QDir dir(QCoreApplication::applicationDirPath());
    return QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../PlugIns")));
}

void* Resolve(const char* name, const char* symbol) {
    static QMutex mutex;
    // One library per module and folder, loaded once; a module that failed to load is not tried again.
    static QHash<QString, std::shared_ptr<QLibrary>> loaded;
    const QMutexLocker lock(&mutex);
    const QString file = QDir(Folder()).absoluteFilePath(QString::fromLatin1(name));
    // The first call for a path inserts an empty pointer, which the load below fills. A failed
    // load still fills it, so later calls skip the load and return null.
    std::shared_ptr<QLibrary>& library = loaded[file];
    if (!library) {
        library = std::make_shared<QLibrary>(file);
        if (!library->load())
            qWarning("The module %s cannot be loaded, its feature does nothing: %s", name,
                     qPrintable(library->errorString()));
    }
    return library->isLoaded() ? reinterpret_cast<void*>(library->resolve(symbol)) : nullptr;
}

} // namespace Modules

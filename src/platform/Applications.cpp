/*
 * Decides whether a path dropped on the list is an application, and finds the name to list it
 * under. For a desktop entry, that name comes from the Name key in its main group.
 */
#include "platform/Applications.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The untranslated Name of the entry's main group, or the empty text.
QString DesktopEntryName(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            // A second group header after [Desktop Entry] ends the search, so a Name in a later
            // group is never taken.
            if (inMainGroup) break; // the main group is over
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        } else if (inMainGroup && line.startsWith(QLatin1String("Name"))) {
            const qsizetype equals = line.indexOf(u'=');
            // The prefix test also matches keys such as "Name[de]". Comparing the trimmed key
            // keeps only the untranslated one, so "Name = Files" gives "Files" while
            // "Name[de]=Dateien" is skipped.
            if (equals > 0 && line.left(equals).trimmed() == QLatin1String("Name"))
                return line.mid(equals + 1).trimmed();
        }
    }
    return {};
}

} // namespace

namespace Applications {

bool IsApplication(const QString& path) {
    const QFileInfo item(path);
    if (item.fileName().endsWith(QLatin1String(".app"), Qt::CaseInsensitive)) return true;
#ifdef Q_OS_MACOS
    return false;
#else
    return IsDesktopEntry(path) || (item.isFile() && item.isExecutable());
#endif
}

bool IsDesktopEntry(const QString& path) {
    const QFileInfo item(path);
    return item.isFile() && item.fileName().endsWith(QLatin1String(".desktop"));
}

QString DisplayName(const QString& path) {
    const QFileInfo item(path);
#ifndef Q_OS_MACOS
    // An entry with no readable or non-empty Name falls back to its file name.
    if (IsDesktopEntry(path))
        if (const QString name = DesktopEntryName(path); !name.isEmpty()) return name;
#endif
    return item.fileName();
}

} // namespace Applications

#include "platform/DesktopServices.h"

#include "platform/Applications.h"
#include "platform/ModuleInterfaces.h"
#include "platform/Modules.h"
#include "platform/Process.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace {

// A leading "-" makes a program read the text as an option ("xdg-open --help" prints its usage).
bool ReadAsOption(const QString& text) {
    return text.startsWith(u'-');
}

void StartOpener(const QStringList& arguments) {
    // Whether the opener could be started, and what it then does, is its own matter: nothing that it
    // reports is read.
    Process::Start(DesktopServices::Opener(), arguments);
}

#ifndef Q_OS_MACOS
// The item's file URI, which a file manager reads back as its path: every byte of the path but the
// letters, digits and marks that a URI's path holds as they are goes out percent-encoded (a blank,
// a letter beyond ASCII, and "#", "?", "%", "[" and "]", which would end the path or start an escape).
QString FileUri(const QString& path) {
    return QStringLiteral("file://") +
           QString::fromLatin1(
               QFile::encodeName(QFileInfo(path).absoluteFilePath()).toPercentEncoding("/!$&'()*+,;=:@"));
}

void LaunchDesktopEntry(const QString& path) {
    if (Process::Start(QStringLiteral("gio"), {QStringLiteral("launch"), path}) != ENOENT) return;
    // gtk-launch knows an entry only by its id, the file name, and finds it in the data folders.
    const QString id = QFileInfo(path).fileName();
    if (!ReadAsOption(id)) Process::Start(QStringLiteral("gtk-launch"), {id});
}
#endif

} // namespace

namespace DesktopServices {

QString Opener() {
#ifdef Q_OS_MACOS
    return QStringLiteral("open");
#else
    return QStringLiteral("xdg-open");
#endif
}

void OpenUrl(const QString& address) {
    if (!ReadAsOption(address)) StartOpener({address});
}

void Launch(const QString& path) {
    if (!ReadAsOption(path)) StartOpener({path});
}

void LaunchApplication(const QString& path) {
#ifdef Q_OS_MACOS
    Launch(path);
#else
    if (ReadAsOption(path)) return;
    if (Applications::IsDesktopEntry(path)) {
        LaunchDesktopEntry(path);
        return;
    }
    const QFileInfo item(path);
    // A file that the system refuses to run as a program (a document with the executable bit, as
    // every file on some drives has) is a document after all.
    if (item.isFile() && item.isExecutable() && Process::Start(path, {}) != ENOEXEC) return;
    Launch(path);
#endif
}

void Reveal(const QString& path) {
    if (ReadAsOption(path)) return;
#ifdef Q_OS_MACOS
    StartOpener({QStringLiteral("-R"), path});
#else
    const QString parent = QFileInfo(path).absolutePath();
    // The bus call comes with the session-bus module; without it, as without a bus, the folder opens.
    // Only a refused call falls back to the parent folder later.
    ModuleShowItems* showItems = Modules::Find<ModuleShowItems>(kDBusModule, kDBusShowItemsEntry);
    if (!showItems || !showItems({FileUri(path)}, [parent] { Launch(parent); })) Launch(parent);
#endif
}

} // namespace DesktopServices

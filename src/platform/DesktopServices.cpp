#include "platform/DesktopServices.h"

#include "platform/Applications.h"
#include "platform/ModuleInterfaces.h"
#include "platform/Modules.h"
#include "platform/Process.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A leading "-" makes a program read the text as an option ("xdg-open --help" prints its usage).
bool ReadAsOption(const QString& text) {
    return text.startsWith(u'-');
}

// The tools said so far in the current OneReportPerTool; none outside one.
QSet<QString>* gSaid = nullptr;

// Says that the tool could not be started for the action `what`, as the action scripts say it.
void SayNotStarted(const char* what, const QString& tool, int error) {
    if (gSaid) {
        if (gSaid->contains(tool)) return;
        gSaid->insert(tool);
    }
    const QByteArray why = error == ENOENT ? QByteArray("is not installed")
                                           : QByteArray("could not be started: ") + std::strerror(error);
    std::fprintf(stderr, "Trevindo: %s: %s %s\n", what, qPrintable(tool), why.constData());
}

void StartOpener(const QStringList& arguments) {
    // What the opener does once it runs is its own matter: nothing that it reports is read.
    const QString opener = DesktopServices::Opener();
    if (const int error = Process::Start(opener, arguments)) SayNotStarted("open", opener, error);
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
    const QString gio = QStringLiteral("gio"), gtkLaunch = QStringLiteral("gtk-launch");
    int error = Process::Start(gio, {QStringLiteral("launch"), path});
    if (error != ENOENT) {
        if (error) SayNotStarted("launch", gio, error);
        return;
    }
    // gtk-launch knows an entry only by its id, the file name, and finds it in the data folders.
    const QString id = QFileInfo(path).fileName();
    if (!ReadAsOption(id)) error = Process::Start(gtkLaunch, {id});
    // Where neither is there, gio is the one to install.
    if (error) SayNotStarted("launch", error == ENOENT ? gio : gtkLaunch, error);
}
#endif

} // namespace

namespace DesktopServices {

OneReportPerTool::OneReportPerTool() : outer_(gSaid) {
    gSaid = &said_;
}

OneReportPerTool::~OneReportPerTool() {
    gSaid = outer_;
}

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

#pragma once

#include <QSet>
#include <QString>

// What the program asks of the desktop: open a web address in the default browser, open or launch an
// item with the application the system chooses for it, show an item in the file manager (the beep is
// platform/Beep.h). The system's opener (xdg-open here, open on a Mac) is started as a process of its
// own with the address or the path as its one argument, so what it opens outlives the program and
// nothing waits for it. A text that begins with "-" would reach the opener or a launcher as an option
// instead of an item: it is never passed on, and the call does nothing.
// An opener or launcher that cannot be started is said in one line on standard error, in the form of
// the action scripts' lines ("Trevindo: open: xdg-open is not installed"): at every call, each being
// a command of the user's own, or once for each tool while a OneReportPerTool lives.
namespace DesktopServices {

// For as long as it lives (a run), each tool that cannot be started is said only the first time: a
// run that opens fifteen items without an opener says so in one line, not fifteen.
class OneReportPerTool {
public:
    OneReportPerTool();
    ~OneReportPerTool();
    OneReportPerTool(const OneReportPerTool&) = delete;
    OneReportPerTool& operator=(const OneReportPerTool&) = delete;

private:
    QSet<QString> said_;
    QSet<QString>* outer_;
};

// The opener's program name.
QString Opener();

// Opens the address, unchanged, in the default browser.
void OpenUrl(const QString& address);
// Opens a folder in the file manager, starts an application, opens a document.
void Launch(const QString& path);
// Starts an application. On a Mac that is the opener's work, as Launch. Here a desktop entry
// ("*.desktop") is started with `gio launch`, or where gio is missing with `gtk-launch` and the entry's
// id; an executable file runs as its own process, not waited for; anything else (a folder, a
// document) goes to the opener, which would open a desktop entry or a program in an editor.
void LaunchApplication(const QString& path);
// Shows the item selected in the file manager: the file manager's ShowItems call on the session bus,
// or, where no file manager answers it (or the session-bus module is missing), the item's parent
// folder opened.
void Reveal(const QString& path);

} // namespace DesktopServices

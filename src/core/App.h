#pragma once

#include "platform/Database.h"
#include "platform/HeldFolder.h"
#include "platform/SafeFile.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class Sound;

// What the application object asks of the layers above it, given by the start-up wiring before
// Event_Open runs.
struct AppHooks {
    // Loads the chime; null when it cannot be loaded.
    std::function<Sound*()> loadChime;
    // Shows the preferences just read: ticks the Preferences window's option boxes, places the
    // windows and starts the auto run.
    std::function<void()> showPreferences;
};

// The one application object: what the whole process shares, and the application-level handlers.
class App {
public:
    AppHooks hooks;

    QString dFdr;  // the settings folder
    QString dFdr2; // its "Preferences.txt"
    QString AppTitle;
    QString MyText01, MyText02, MyText03, MyText04, MyText05;
    QString dFdr3; // its "More.txt", made and never used again
    std::unique_ptr<Database> myDB2;
    QString MyText06, MyText07, MyText08, MyText09, MyText10, MyText11, MyText12;
    Sound* MySound1 = nullptr; // the chime; null when it could not be loaded
    int32_t MyValue10 = 0;     // 1 when a run ends with the chime
    QString MyText13;
    // The settings folder, held open from Event_Open on: every file in it is reached through it.
    std::shared_ptr<HeldFolder> settings;
    // A file of the settings folder by its name, as the file functions take it.
    SafeFile::Item SettingsItem(const QString& name) const;
    // The last write of "Preferences.txt" failed: what the user set since the last one is lost, and the
    // program says so in its exit status.
    bool preferencesUnsaved = false;

    void Event_Close();
    // Prepares the settings folder, the database and the preferences. False when start-up cannot go
    // on: the program then quits with ExitStatus().
    bool Event_Open();
    void Event_NewDocument();
    bool FileNew_Action();
    void DisplayDatabaseError2(bool rollback);

    // Set once the program is quitting, after start-up failed or when the application's Close handler
    // ran: it writes the preferences no more.
    bool Quitting() const { return quitting_; }
    // The program's exit status, whichever way the quit began (its own Close handler, or Qt when the
    // last window closed or someone asked it to quit): a start-up failure's, else 1 while the last
    // write of the preferences failed, else 0.
    int ExitStatus() const { return exitStatus_ != 0 ? exitStatus_ : preferencesUnsaved ? 1 : 0; }

private:
    void ReadSettings();
    bool CreateDatabaseFile2();
    // The seven tables and the three default rows, all or nothing; false (and the program quitting)
    // when they could not be made.
    bool CreateTables();
    void Create01();
    void Create02();
    void Create06();
    void InsertDefaultRow(const QString& table, const QStringList& columns);
    // Begins the quit (no further task of a run starts) and leaves the event loop with the status.
    void Quit(int status);

    bool quitting_ = false;
    int exitStatus_ = 0;
};

// The application object, made on first reference.
class App& App();

#pragma once

// Opening the settings database at start-up, and telling whether its tables are all there.
//
// The key derivation that opening costs happens as the file is opened. So that it does not
// hold up the building of the main window, start-up has a worker thread open, key and read the file
// meanwhile; the application's Open handler takes the connection over at the point where it would
// open the database itself. Nothing is created, written or shown on the worker: what a user or a test
// can see still happens in the order of start-up.

#include "platform/Database.h"
#include "platform/HeldFolder.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace SettingsDatabase {

enum class Tables {
    Complete, // every table with every column the program uses
    None,     // no table at all: a file made but never filled (an empty file, a first start cut short)
    Damaged,  // some tables or columns are missing: the error says which, and nothing is changed
};

struct Opened {
    std::unique_ptr<Database> db; // connected, or not with the error of the attempt
    Tables tables = Tables::Damaged;
};

// The database file's name in the settings folder, and its path there.
inline constexpr char kFileName[] = "Trevindo";
QString FileIn(const QString& settingsFolder);

// Opens an existing database file with the key (which derives the key), reads it and looks at its
// tables. Runs on any thread; touches nothing but the file.
Opened Open(const QString& file, const QByteArray& key);
// Looks at the tables of an open database; for a damaged one sets the connection's error.
Tables Inspect(Database& db);

// Starts Open on a worker thread when the file exists in the settings folder, which the worker holds
// meanwhile: the file is named through the folder's descriptor (HeldFolder::PathOf).
void OpenEarly(const std::shared_ptr<HeldFolder>& settings, const QByteArray& key);
// What the worker opened when it opened this file, waiting for it to finish; otherwise Open here.
Opened TakeOrOpen(const QString& file, const QByteArray& key);

} // namespace SettingsDatabase

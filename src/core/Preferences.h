#pragma once

#include "core/App.h"
#include "platform/SafeFile.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <cstdint>
#include <optional>

// One line of "Preferences.txt": where the program keeps it, and which controls of the Preferences
// window show it (the option box, ticked when the line is "1") and write it back (the mirror field,
// whose text is the line). Reading and writing the file both go by this table.
struct PreferenceLine {
    int line;              // 1 ... 13, in the file's order
    QString App::*text;    // the application's copy, read at start-up
    const char* optionBox; // the option box's name, or null for a line that no box shows
    const char* mirror;    // the field that the line is written from
};

inline constexpr PreferenceLine kPreferenceLines[] = {
    {1, &App::MyText01, nullptr, "ExFieldA1"},           // the main window's left edge
    {2, &App::MyText02, nullptr, "ExFieldA2"},           // its top edge
    {3, &App::MyText03, "CheckBoxA1", "EditFieldA1"},    // run the update check
    {4, &App::MyText04, nullptr, "DefaultFieldA1"},      // the default export folder
    {5, &App::MyText05, "CheckBoxA2", "EditFieldA2"},    // require restart
    {6, &App::MyText06, "CheckBoxA3", "EditFieldA3"},    // confirm deletion for Open
    {7, &App::MyText07, "CheckBoxA4", "EditFieldA4"},    // confirm deletion for Launch
    {8, &App::MyText08, "CheckBoxA5", "EditFieldA5"},    // confirm deletion for Labels
    {9, &App::MyText09, "CheckBoxA6", "EditFieldA6"},    // auto run
    {10, &App::MyText10, "CheckBoxA7", "EditFieldA7"},   // chime when done
    {11, &App::MyText11, "CheckBoxA8", "EditFieldA8"},   // confirm deletion for URLs
    {12, &App::MyText12, "CheckBoxA9", "EditFieldA9"},   // insert the http notation
    {13, &App::MyText13, "CheckBoxA10", "EditFieldA10"}, // validate URLs
};
inline constexpr int kPreferenceLineCount = int(std::size(kPreferenceLines));

// Whether a preference line switches its option on: it reads as the number 1.
bool IsOn(const QString& line);

// The default window position: the main window centred on the available area, or 480, 360 when the
// window stands left of or above that area. A window that was never placed (no position) counts as
// inside the area.
QPoint DefaultWindowPosition(const QRect& available, const QSize& window,
                             std::optional<QPoint> windowPosition);
// A stored window position (line 1 or 2) as a number of pixels, bounded to a range far beyond any
// desktop yet far from overflowing when a window's size is added to it.
int32_t StoredPosition(const QString& line);

// Reads "Preferences.txt" in blocks of 13 trimmed lines (CR, LF and CR LF alike); the last block wins
// and the lines it lacks are empty. An empty file gives no lines. Only a regular file of the user's or
// root's of at most kPreferencesLimit bytes is read (SafeFile::Read), and never waited for: anything else
// (a device, a pipe, a file that the program never wrote, one that a lease holds, one reached through
// another user's link) counts as no file and gives nothing.
inline constexpr qint64 kPreferencesLimit = 64 * 1024;
std::optional<QStringList> ReadPreferenceLines(const SafeFile::Item& file);
// Replaces "Preferences.txt" with the 13 lines, each trimmed, as SafeFile::Replace does: a full disk or
// a crash leaves the old file whole, and only the user's own link is followed, and only to a file. False when
// it was not written (`refusal` then says what refused and the system's reason); App().preferencesUnsaved
// then says so until a later write succeeds.
bool WritePreferences(const QStringList& lines, SafeFile::Refusal* refusal = nullptr);
// Removes what a write killed half-way left in the settings folder: the writer's temporary files.
void RemoveUnfinishedWrites(const HeldFolder& folder);

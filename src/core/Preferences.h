#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

// The default window position: the main window centred on the available area, or 480, 360 when the
// window stands left of or above that area.
QPoint DefaultWindowPosition(const QRect& available, const QSize& window, const QPoint& windowPosition);
// The same for the main screen and the main window as they are now.
QPoint DefaultWindowPosition();

// Reads "Preferences.txt" in blocks of 13 trimmed lines (CR, LF and CR LF alike); the last block wins
// and the lines it lacks are empty. An empty file gives nothing.
QStringList ReadPreferenceLines(const QString& path);
// Replaces "Preferences.txt" with the 13 lines, each trimmed. The file is written aside and then
// renamed over the old one, so a crash never leaves it half written.
void WritePreferences(const QStringList& lines);

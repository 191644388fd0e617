#pragma once

// What the settings pages share: their single-row tables, their levels (a slider with a number field
// beside it) and their help tags.

#include "platform/Database.h"

#include <QString>
#include <QStringList>
#include <memory>

class ListBox;
class QCheckBox;
class QLineEdit;
class QSlider;
class QWidget;

namespace PageKit {

inline const QString kOn = QStringLiteral("1");
inline const QString kOff = QStringLiteral("0");

// "1" for a ticked box, "0" for one that is not.
QString Flag(const QCheckBox* box);

// Empties the page's hidden scratch list and fills it with the single row of the table's columns
// (then theDate and theTime), one cell per column in that order. False when no row could be read:
// the page then stays as it is.
bool LoadSingleRow(ListBox* scratch, const QString& table, const QStringList& columns);
// Opens the first row of a single-row table for editing, or reports that it cannot be found.
std::unique_ptr<RecordSet> EditSingleRow(const QString& table);
// Writes the edited row back and commits; a failed write is reported, not passed over: at once, or
// inside File > Save's transaction once for the whole save.
bool WriteBack(RecordSet& records);

// A level: the slider and its number field, laid out with the field 210 to the right of the slider
// and 5 higher, and kept in step both ways.
struct Level {
    QSlider* slider;
    QLineEdit* field;
};
Level MakeLevel(QWidget* page, const char* sliderName, const char* fieldName, int maximum, int pageStep,
                int left, int top);
// A stored level moves its slider, clamped to the slider's range; an empty one leaves it alone.
void LoadLevel(QSlider* slider, const QString& cell);
// Puts a field that holds nothing, less than 0 or more than the slider's maximum back in its range.
void ClampLevel(QSlider* slider, QLineEdit* field);

// Ticks or clears the boxes of a page's table (Select All, Deselect all), one after the other: each
// change runs its rules before the next box is set.
template <typename Window, typename Rows, typename Box>
void SetAll(Window& window, const Rows& rows, Box box, bool ticked) {
    for (const auto& row : rows)
        (window.*(row.*box))->setChecked(ticked);
}

// A help tag in which "%1" stands for the program's title.
QString HelpTag(const char* text, const QString& title);

} // namespace PageKit

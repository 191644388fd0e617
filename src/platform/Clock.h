#pragma once

#include <QString>

// The row key of a list row: the date and time of one clock reading, in the system's short date and
// long time forms.
struct ClockTexts {
    QString date;
    QString time;
};
ClockTexts Now();

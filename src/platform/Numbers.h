#pragma once

#include <QString>
#include <cstdint>

// The program's number conversions. Texts that hold numbers are read by their leading decimal
// number: "1.0" and "01" are 1, "-20" is -20, and a text that begins with no number ("yes", "")
// is 0.
double Val(const QString& text);

// Converts a number to a 32-bit integer: the fraction is dropped, values beyond the range
// saturate at its ends and a NaN gives 0.
int32_t ToInt32(double value);

// A level as the system takes it: "0" ... "0.9", "1", no trailing zeros, never the locale's form.
QString LevelText(double value);

/*
 * Reads the leading decimal number of a text, saturates doubles into 32-bit integers and writes
 * levels without the locale's form.
 */
#include "platform/Numbers.h"

#include <cmath>
#include <limits>

double Val(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
    const qsizetype digitsStart = i;
    // Only ASCII digits count: other scripts' digits pass isDigit but end the number here.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    bool any = i > digitsStart;
    if (i < n && text[i] == u'.') {
        qsizetype j = i + 1;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128)
            ++j;
        // A point counts only beside digits: "5." and ".5" are numbers, while "." or "-." reach
        // the check below with no digits and give 0.
        if (j > i + 1 || any) {
            any = any || j > i + 1;
            i = j;
        }
    }
    if (!any) return 0.0;
    // An exponent counts only when digits follow it, so "2e" reads as 2.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-')) ++j;
        const qsizetype expDigits = j;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128)
            ++j;
        if (j > expDigits) i = j;
    }
    bool ok = false;
    // Only the scanned span is parsed, sign included, so "  -3.5e2x" parses "-3.5e2", giving -350.
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok ? value : 0.0;
}

int32_t ToInt32(double value) {
    if (std::isnan(value)) return 0;
    const double t = std::trunc(value);
    // 2147483647 is exact in a double, so 3e9 saturates to it and -3e9 to the minimum.
    if (t >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (t <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(t);
}

QString LevelText(double value) {
    // 'g' with enough precision drops trailing zeros and never uses the locale.
    return QString::number(value, 'g', 10);
}

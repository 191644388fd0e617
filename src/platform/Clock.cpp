/*
 * Reads the current local date and time once, then formats both with the system locale.
 */
#include "platform/Clock.h"

#include <QDateTime>
#include <QLocale>

ClockTexts Now() {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    return {locale.toString(now.date(), QLocale::ShortFormat),
            locale.toString(now.time(), QLocale::LongFormat)};
}

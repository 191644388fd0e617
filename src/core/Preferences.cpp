#include "core/Preferences.h"

#include "platform/Numbers.h"

#include <QFile>
#include <QSaveFile>

bool IsOn(const QString& line) {
    return Val(line) == 1.0;
}

QPoint DefaultWindowPosition(const QRect& available, const QSize& window, const QPoint& windowPosition) {
    if (windowPosition.x() < available.left() || windowPosition.y() < available.top()) return {480, 360};
    const int dw = available.width() - window.width();
    const int dh = available.height() - window.height();
    return {ToInt32(available.left() + dw / 2.0), ToInt32(available.top() + dh / 2.0)};
}

QStringList ReadPreferenceLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (text.isEmpty()) return {};
    if (text.endsWith(u'\n')) text.chop(1); // a line end closes the last line; it starts no new one
    const QStringList lines = text.split(u'\n');
    const qsizetype lastBlock = (lines.size() - 1) / kPreferenceLineCount * kPreferenceLineCount;
    QStringList block;
    for (int i = 0; i < kPreferenceLineCount; ++i)
        block << lines.value(lastBlock + i).trimmed();
    return block;
}

bool WritePreferences(const QStringList& lines) {
    QSaveFile file(App().dFdr2);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray text;
    for (int i = 0; i < kPreferenceLineCount; ++i)
        text += lines.value(i).trimmed().toUtf8() + '\n';
    file.write(text);
    return file.commit();
}

void App::ReadSettings() {
    if (!dFdr2.isEmpty()) {
        if (!QFile::exists(dFdr2)) return;
        const QStringList read = ReadPreferenceLines(dFdr2);
        for (const PreferenceLine& p : kPreferenceLines)
            if (p.line <= read.size()) this->*p.text = read[p.line - 1];
    }
    MyValue10 = ToInt32(Val(MyText10));
    if (hooks.showPreferences) hooks.showPreferences();
}

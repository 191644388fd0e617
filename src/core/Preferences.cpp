#include "core/Preferences.h"

#include "actions/AutoRunThread.h"
#include "core/App.h"
#include "core/Module1.h"
#include "platform/Folders.h"
#include "platform/Text.h"
#include "windows/main/Window1.h"
#include "windows/preferences/WindowP.h"

#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSaveFile>
#include <QScreen>

namespace {
constexpr int kLines = 13;

bool IsOn(const QString& line) {
    return Val(line) == 1.0;
}

void PlaceWindow(QWidget& window, int x, int y) {
    window.setGeometry(QRect(QPoint(x, y), window.geometry().size()));
}
} // namespace

QPoint DefaultWindowPosition(const QRect& available, const QSize& window, const QPoint& windowPosition) {
    if (windowPosition.x() < available.left() || windowPosition.y() < available.top()) return {480, 360};
    const int dw = available.width() - window.width();
    const int dh = available.height() - window.height();
    return {ToInt32(available.left() + dw / 2.0), ToInt32(available.top() + dh / 2.0)};
}

QPoint DefaultWindowPosition() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect window = Window1().geometry();
    return DefaultWindowPosition(available, window.size(), window.topLeft());
}

QStringList ReadPreferenceLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (text.isEmpty()) return {};
    if (text.endsWith(u'\n')) text.chop(1); // a line end closes the last line; it starts no new one
    const QStringList lines = text.split(u'\n');
    const qsizetype lastBlock = (lines.size() - 1) / kLines * kLines;
    QStringList block;
    for (int i = 0; i < kLines; ++i)
        block << lines.value(lastBlock + i).trimmed();
    return block;
}

void WritePreferences(const QStringList& lines) {
    QSaveFile file(App().dFdr2);
    if (!file.open(QIODevice::WriteOnly)) return;
    QByteArray text;
    for (int i = 0; i < kLines; ++i)
        text += lines.value(i).trimmed().toUtf8() + '\n';
    file.write(text);
    file.commit();
}

void App::ReadSettings() {
    QString* const lines[kLines] = {&MyText01, &MyText02, &MyText03, &MyText04, &MyText05,
                                    &MyText06, &MyText07, &MyText08, &MyText09, &MyText10,
                                    &MyText11, &MyText12, &MyText13};
    if (!dFdr2.isEmpty()) {
        if (!QFile::exists(dFdr2)) return;
        const QStringList read = ReadPreferenceLines(dFdr2);
        for (int i = 0; i < read.size() && i < kLines; ++i)
            *lines[i] = read[i];
    }
    class WindowP& prefs = WindowP();
    class Window1& main = Window1();

    QString folder;
    if (!MyText04.isEmpty() && MyText04 != QStringLiteral("0")) folder = Folders::GetFolderItem(MyText04);
    if (folder.isEmpty()) folder = Folders::Desktop();
    prefs.DefaultFieldA1->setText(folder);
    prefs.DefaultFieldA1->setToolTip(folder);

    if (IsOn(MyText09)) {
        prefs.CheckBoxA6->setChecked(true);
        main.ThreadA1->Run();
    } else {
        prefs.CheckBoxA6->setChecked(false);
    }

    prefs.CheckBoxA7->setChecked(IsOn(MyText10));
    MyValue10 = ToInt32(Val(MyText10));

    if (MyText01.isEmpty() && MyText02.isEmpty()) {
        const QPoint p = DefaultWindowPosition();
        PlaceWindow(main, p.x(), p.y());
        PlaceWindow(prefs, p.x(), p.y());
        prefs.ExFieldA1->setText(QString::number(p.x()));
        prefs.ExFieldA2->setText(QString::number(p.y()));
        Module1::WindowLeft = p.x();
        Module1::WindowTop = p.y();
    } else {
        const int32_t left = ToInt32(Val(MyText01));
        const int32_t top = ToInt32(Val(MyText02));
        PlaceWindow(main, left, top);
        PlaceWindow(prefs, left, top);
        prefs.ExFieldA1->setText(MyText01);
        prefs.ExFieldA2->setText(MyText02);
        Module1::WindowLeft = left;
        Module1::WindowTop = top;
    }

    const std::pair<QCheckBox*, const QString*> options[] = {
        {prefs.CheckBoxA1, &MyText03}, {prefs.CheckBoxA2, &MyText05},  {prefs.CheckBoxA3, &MyText06},
        {prefs.CheckBoxA4, &MyText07}, {prefs.CheckBoxA5, &MyText08},  {prefs.CheckBoxA8, &MyText11},
        {prefs.CheckBoxA9, &MyText12}, {prefs.CheckBoxA10, &MyText13},
    };
    for (const auto& [box, line] : options)
        box->setChecked(IsOn(*line));
}

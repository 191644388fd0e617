/*
 * Gives every window its shared look and places tab-page controls. SetApplicationLook sets the
 * program icon from Icon_128, or an empty icon while that picture is missing. It then rewrites
 * only the disabled text colour of the QLineEdit palette: it starts from the theme's faint colour
 * and mixes towards the active text in 64 steps until the contrast against the disabled background
 * reaches 4.5:1, and falls back to black or white if none does. PlacePageControls turns the
 * rectangles that RecordLayout stored in window coordinates into page coordinates.
 */
#include "windows/Widgets.h"

#include "resources/MenuBars.h"
#include "resources/Pictures.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <cmath>

namespace {

// Relative luminance of a colour as the accessibility guidelines define it.
double Luminance(const QColor& colour) {
    // Linearises an sRGB channel. For example, 128 gives c = 0.502, and ((0.502 + 0.055) /
    // 1.055)^2.4 is about 0.216.
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

// Lighter over darker, each plus 0.05: 1 for equal colours, up to 21 for black on white (1.05 /
// 0.05).
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// Mixes each channel on its own and rounds it; share 0 gives from and 1 gives to. Alpha is not
// carried over, so the result is opaque.
QColor Mixed(const QColor& from, const QColor& to, double share) {
    const auto mix = [share](int a, int b) { return int(std::lround(a + (b - a) * share)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

void ReadableDisabledFields() {
    constexpr double kReadable = 4.5;
    QPalette palette = QApplication::palette("QLineEdit");
    const QColor background = palette.color(QPalette::Disabled, QPalette::Base);
    const QColor faint = palette.color(QPalette::Disabled, QPalette::Text);
    const QColor normal = palette.color(QPalette::Active, QPalette::Text);
    QColor text = faint;
    // Stops at the first step that reaches the ratio, so the text moves no further than it needs
    // to; step 64 gives the active text itself.
    for (int step = 1; step <= 64 && Contrast(text, background) < kReadable; ++step)
        text = Mixed(faint, normal, step / 64.0);
    // A theme whose own text does not reach it either: the better of black and white.
    if (Contrast(text, background) < kReadable)
        text = Contrast(Qt::black, background) >= Contrast(Qt::white, background) ? QColor(Qt::black)
                                                                                  : QColor(Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Text, text);
    // Only the QLineEdit class palette changes, so disabled buttons and check boxes keep the
    // theme's colour.
    QApplication::setPalette(palette, "QLineEdit");
}

} // namespace

// Takes only direct children that carry "laidOut". For example, with the panel laid out at (650,
// 10) and the page at (4, 30) inside it, origin is (654, 40), and a control recorded at (700, 100)
// lands at (46, 60).
void Widgets::PlacePageControls(QWidget* page, QWidget* panel, QPoint panelLaidOut) {
    const QPoint origin = panelLaidOut + page->mapTo(panel, QPoint(0, 0));
    for (QWidget* control : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QVariant laidOut = control->property("laidOut");
        if (laidOut.isValid()) control->setGeometry(laidOut.toRect().translated(-origin));
    }
}

void Widgets::ShowLinkLook(QWidget* link, bool underPointer) {
    QFont font = link->font();
    font.setUnderline(underPointer);
    link->setFont(font);
    link->setStyleSheet(underPointer ? QStringLiteral("color: rgb(0, 0, 255);")
                                     : QStringLiteral("color: rgb(0, 0, 0);"));
    link->setCursor(underPointer ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void Widgets::SetApplicationLook() {
    const QPixmap* icon = Icon_128();
    QApplication::setWindowIcon(icon ? QIcon(*icon) : QIcon());
    ReadableDisabledFields();
}

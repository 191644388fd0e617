#include "platform/Screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
QList<QRect>& StandIns() {
    static QList<QRect> areas;
    return areas;
}
} // namespace

namespace Screens {

QRect MainAvailableArea() {
    // With no screen at all, value(0) gives an empty default QRect rather than failing.
    return AvailableAreas().value(0);
}

QList<QRect> AvailableAreas() {
    if (!StandIns().isEmpty()) return StandIns();
    QList<QRect> areas;
    if (const QScreen* main = QGuiApplication::primaryScreen()) areas << main->availableGeometry();
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen()) areas << screen->availableGeometry();
    return areas;
}

bool Shows(const QRect& rectangle) {
    for (const QRect& area : AvailableAreas())
        if (area.intersects(rectangle)) return true;
    return false;
}

void SetAvailableAreas(const QList<QRect>& areas) {
    StandIns() = areas;
}

} // namespace Screens

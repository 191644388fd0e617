#pragma once

#include <QList>
#include <QRect>

// The screens' available areas: each screen less the system's menu bar, panels and docks.
namespace Screens {
// The main screen's available area.
QRect MainAvailableArea();
// The available area of every screen, the main screen's first.
QList<QRect> AvailableAreas();
// Whether some part of the rectangle lies on some screen's available area.
bool Shows(const QRect& rectangle);
// Stands in for the screens with these available areas, the main screen's first, so that tests can
// give the program desktops that the test platform has not; an empty list gives the real ones back.
void SetAvailableAreas(const QList<QRect>& areas);
} // namespace Screens

#include "windows/Widgets.h"

void Widgets::PlacePageControls(QWidget* page, QWidget* panel, QPoint panelLaidOut) {
    const QPoint origin = panelLaidOut + page->mapTo(panel, QPoint(0, 0));
    for (QWidget* control : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QVariant laidOut = control->property("laidOut");
        if (laidOut.isValid()) control->setGeometry(laidOut.toRect().translated(-origin));
    }
}

#include "windows/Widgets.h"

#include "resources/MenuBars.h"

#include <QAction>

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


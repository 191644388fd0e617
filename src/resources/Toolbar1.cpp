#include "resources/Toolbar1.h"

#include "resources/Pictures.h"

#include <QAction>
#include <QPixmap>

Toolbar1::Toolbar1(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("Toolbar1"));
    // Captions under the icons, and a bar that stays where the window puts it.
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setMovable(false);
    setFloatable(false);

    ToolItemPreferences =
        AppendButton("ToolItemPreferences", "Preferences", "Click to open Preferences", prefs());

    auto* space = new QWidget(this);
    space->setFixedWidth(32);
    ToolItem1 = addWidget(space);
    ToolItem1->setObjectName(QStringLiteral("ToolItem1"));
    ToolItem1->setText(QStringLiteral("Untitled"));

    ToolItem0 = AppendButton("ToolItem0", "Settings", "Click to work on settings", ToolSettings());
    ToolItemRun = AppendButton("ToolItemRun", "Run", "Click to run Trevindo", ToolRun());
}

// A plain button. An icon whose picture is missing is left out; the item works the same without it.
QAction* Toolbar1::AppendButton(const char* name, const char* caption, const char* helpTag,
                                const QPixmap* icon) {
    auto* item = new QAction(QString::fromLatin1(caption), this);
    item->setObjectName(QString::fromLatin1(name));
    item->setEnabled(true);
    item->setToolTip(QString::fromLatin1(helpTag));
    if (icon) item->setIcon(QIcon(*icon));
    addAction(item);
    return item;
}

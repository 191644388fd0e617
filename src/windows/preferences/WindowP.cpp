#include "windows/preferences/WindowP.h"

#include "core/Lifetime.h"
#include "core/Preferences.h"
#include "windows/main/Window1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>

namespace {
class WindowP* gWindowP = nullptr;
}

class WindowP& WindowP() {
    if (!gWindowP) {
        gWindowP = new class WindowP;
        Lifetime::AtTeardown([] {
            delete gWindowP;
            gWindowP = nullptr;
        });
        gWindowP->Event_Open();
    }
    return *gWindowP;
}

WindowP::WindowP() {
    setObjectName(QStringLiteral("WindowP"));
    setFixedSize(680, 480);

    struct Option {
        QCheckBox* WindowP::*box;
        QLineEdit* WindowP::*mirror;
        const char* name;
        const char* mirrorName;
        const char* caption;
    };
    const Option options[] = {
        {&WindowP::CheckBoxA1, &WindowP::EditFieldA1, "CheckBoxA1", "EditFieldA1", "Run update notification"},
        {&WindowP::CheckBoxA2, &WindowP::EditFieldA2, "CheckBoxA2", "EditFieldA2", "Require restart"},
        {&WindowP::CheckBoxA3, &WindowP::EditFieldA3, "CheckBoxA3", "EditFieldA3",
         "Confirm deletion for Open"},
        {&WindowP::CheckBoxA4, &WindowP::EditFieldA4, "CheckBoxA4", "EditFieldA4",
         "Confirm deletion for Launch"},
        {&WindowP::CheckBoxA5, &WindowP::EditFieldA5, "CheckBoxA5", "EditFieldA5",
         "Confirm deletion for Labels"},
        {&WindowP::CheckBoxA6, &WindowP::EditFieldA6, "CheckBoxA6", "EditFieldA6", "Auto run"},
        {&WindowP::CheckBoxA7, &WindowP::EditFieldA7, "CheckBoxA7", "EditFieldA7", "Sound a chime when done"},
        {&WindowP::CheckBoxA8, &WindowP::EditFieldA8, "CheckBoxA8", "EditFieldA8",
         "Confirm deletion for URLs"},
        {&WindowP::CheckBoxA9, &WindowP::EditFieldA9, "CheckBoxA9", "EditFieldA9", "Insert http notation"},
        {&WindowP::CheckBoxA10, &WindowP::EditFieldA10, "CheckBoxA10", "EditFieldA10", "Validate URL"},
    };
    for (const Option& o : options) {
        auto* box = new QCheckBox(QString::fromLatin1(o.caption), this);
        box->setObjectName(QString::fromLatin1(o.name));
        auto* mirror = new QLineEdit(this);
        mirror->setObjectName(QString::fromLatin1(o.mirrorName));
        mirror->hide();
        // Each box copies its state into its mirror whenever it changes, by the user or by code.
        connect(box, &QCheckBox::toggled, mirror,
                [mirror](bool on) { mirror->setText(on ? QStringLiteral("1") : QStringLiteral("0")); });
        this->*o.box = box;
        this->*o.mirror = mirror;
    }
    CheckBoxA1->setEnabled(false);

    PositionGroup = new QGroupBox(this);
    PositionGroup->setObjectName(QStringLiteral("PositionGroup"));
    PositionGroup->hide();
    ExFieldA1 = new QLineEdit(PositionGroup);
    ExFieldA1->setObjectName(QStringLiteral("ExFieldA1"));
    ExFieldA1->setToolTip(QStringLiteral("Number of pixels from the left edge of the desktop"));
    ExFieldA2 = new QLineEdit(PositionGroup);
    ExFieldA2->setObjectName(QStringLiteral("ExFieldA2"));
    ExFieldA2->setToolTip(QStringLiteral("Number of pixels from the top of the desktop"));

    ExportGroup = new QGroupBox(this);
    ExportGroup->setObjectName(QStringLiteral("ExportGroup"));
    ExportGroup->hide();
    DefaultFieldA1 = new QLineEdit(ExportGroup);
    DefaultFieldA1->setObjectName(QStringLiteral("DefaultFieldA1"));
    DefaultFieldA1->setEnabled(false);
}

void WindowP::closeEvent(QCloseEvent* event) {
    ::Window1().show();
    hide();
    event->ignore();
}

void WindowP::Event_Open() {
    ::Window1().WinFieldP->setText(QStringLiteral("1"));
}

void WindowP::RecordSettings() {
    WritePreferences({ExFieldA1->text(), ExFieldA2->text(), EditFieldA1->text(), DefaultFieldA1->text(),
                      EditFieldA2->text(), EditFieldA3->text(), EditFieldA4->text(), EditFieldA5->text(),
                      EditFieldA6->text(), EditFieldA7->text(), EditFieldA8->text(), EditFieldA9->text(),
                      EditFieldA10->text()});
}

void WindowP::DefaultButtonA1_Action() {
    const QPoint position = DefaultWindowPosition();
    ExFieldA1->setText(QString::number(position.x()));
    ExFieldA2->setText(QString::number(position.y()));
}

#include "windows/preferences/WindowP.h"

#include "core/App.h"
#include "core/Lifetime.h"
#include "core/Preferences.h"
#include "windows/Widgets.h"
#include "windows/main/Window1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QTabWidget>

namespace {
class WindowP* gWindowP = nullptr;
}

class WindowP& WindowP() {
    if (!gWindowP) Lifetime::Keep(gWindowP, new class WindowP)->Event_Open();
    return *gWindowP;
}

WindowP::WindowP() {
    setObjectName(QStringLiteral("WindowP"));
    setWindowTitle(QStringLiteral("Preferences"));
    AttachMenuBar1(this);
    Content = new QWidget(this);
    Content->setFixedSize(680, 480);
    setCentralWidget(Content);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    TabPanel1 = new QTabWidget(Content);
    TabPanel1->setObjectName(QStringLiteral("TabPanel1"));
    TabPanel1->setGeometry(40, 30, 600, 370);
    QWidget* settings = new QWidget;
    TabPanel1->addTab(settings, QStringLiteral("Settings"));
    TabPanel1->addTab(new QWidget, QStringLiteral("System files"));
    settings->installEventFilter(this);

    struct Option {
        QCheckBox* WindowP::*box;
        QLineEdit* WindowP::*mirror;
        const char* name;
        const char* mirrorName;
        const char* caption;
        int top;
        QString helpTag;
    };
    const QString title = ::App().AppTitle;
    const Option options[] = {
        {&WindowP::CheckBoxA1, &WindowP::EditFieldA1, "CheckBoxA1", "EditFieldA1", "Run update notification",
         90,
         "If this checkbox is enabled, " + title +
             " will automatically access software developer's website upon startup and see if there are any "
             "updates available"},
        {&WindowP::CheckBoxA2, &WindowP::EditFieldA2, "CheckBoxA2", "EditFieldA2", "Require restart", 115,
         "If this checkbox is enabled, closing Preferences will automatically relaunch " + title +
             " to make sure that all new settings will reflected"},
        {&WindowP::CheckBoxA3, &WindowP::EditFieldA3, "CheckBoxA3", "EditFieldA3",
         "Confirm deletion for Open", 140,
         QStringLiteral("If this checkbox is enabled, you will be prompted to make confirmation every time "
                        "you attempt to delete a folder profile in the list")},
        {&WindowP::CheckBoxA4, &WindowP::EditFieldA4, "CheckBoxA4", "EditFieldA4",
         "Confirm deletion for Launch", 165,
         QStringLiteral("If this checkbox is enabled, you will be prompted to make confirmation every time "
                        "you attempt to delete an application profile in the list")},
        {&WindowP::CheckBoxA5, &WindowP::EditFieldA5, "CheckBoxA5", "EditFieldA5",
         "Confirm deletion for Labels", 190,
         QStringLiteral("If this checkbox is enabled, you will be prompted to make confirmation every time "
                        "you attempt to delete a label profile in the list")},
        {&WindowP::CheckBoxA6, &WindowP::EditFieldA6, "CheckBoxA6", "EditFieldA6", "Auto run", 290,
         "If this checkbox is enabled, " + title + " will automatically perform scheduled tasks"},
        {&WindowP::CheckBoxA7, &WindowP::EditFieldA7, "CheckBoxA7", "EditFieldA7", "Sound a chime when done",
         315, "If this checkbox is enabled, " + title + " will sound a chime after completing all tasks"},
        {&WindowP::CheckBoxA8, &WindowP::EditFieldA8, "CheckBoxA8", "EditFieldA8",
         "Confirm deletion for URLs", 215,
         QStringLiteral("If this checkbox is enabled, you will be prompted to make confirmation every time "
                        "you attempt to delete a URL profile in the list")},
        {&WindowP::CheckBoxA9, &WindowP::EditFieldA9, "CheckBoxA9", "EditFieldA9", "Insert http notation",
         240,
         "If this checkbox is enabled, " + title +
             " will automatically insert the http notation when you create a URL profile"},
        {&WindowP::CheckBoxA10, &WindowP::EditFieldA10, "CheckBoxA10", "EditFieldA10", "Validate URL", 265,
         QStringLiteral("If this checkbox is enabled, the user will require that the specified URL be "
                        "accessible when adding a new URL profile")},
    };
    for (const Option& o : options) {
        auto* box = new QCheckBox(QString::fromLatin1(o.caption), settings);
        box->setObjectName(QString::fromLatin1(o.name));
        box->setToolTip(o.helpTag);
        Widgets::RecordLayout(box, 70, o.top, 220, 22);
        auto* mirror = new QLineEdit(Content);
        mirror->setObjectName(QString::fromLatin1(o.mirrorName));
        mirror->setGeometry(-40, o.top, 30, 22);
        mirror->hide();
        // Each box copies its state into its mirror whenever it changes, by the user or by code.
        connect(box, &QCheckBox::toggled, mirror,
                [mirror](bool on) { mirror->setText(on ? QStringLiteral("1") : QStringLiteral("0")); });
        this->*o.box = box;
        this->*o.mirror = mirror;
    }
    CheckBoxA1->setEnabled(false);

    PositionGroup = new QGroupBox(Content);
    PositionGroup->setObjectName(QStringLiteral("PositionGroup"));
    PositionGroup->hide();
    ExFieldA1 = new QLineEdit(PositionGroup);
    ExFieldA1->setObjectName(QStringLiteral("ExFieldA1"));
    ExFieldA1->setToolTip(QStringLiteral("Number of pixels from the left edge of the desktop"));
    ExFieldA2 = new QLineEdit(PositionGroup);
    ExFieldA2->setObjectName(QStringLiteral("ExFieldA2"));
    ExFieldA2->setToolTip(QStringLiteral("Number of pixels from the top of the desktop"));

    ExportGroup = new QGroupBox(Content);
    ExportGroup->setObjectName(QStringLiteral("ExportGroup"));
    ExportGroup->hide();
    DefaultFieldA1 = new QLineEdit(ExportGroup);
    DefaultFieldA1->setObjectName(QStringLiteral("DefaultFieldA1"));
    DefaultFieldA1->setEnabled(false);
}

bool WindowP::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)
        Widgets::PlacePageControls(static_cast<QWidget*>(watched), TabPanel1, QPoint(40, 30));
    return false;
}

void WindowP::Event_EnableMenuItems() {
    DisableMenusOfSecondaryWindow();
}

void WindowP::closeEvent(QCloseEvent* event) {
    ::Window1().show();
    hide();
    event->ignore();
}

void WindowP::Event_Open() {
    ::Window1().WinFieldP->setText(QStringLiteral("1"));
}

bool WindowP::RecordSettings() {
    QStringList lines;
    for (const PreferenceLine& p : kPreferenceLines)
        lines << findChild<QLineEdit*>(QLatin1String(p.mirror))->text();
    return WritePreferences(lines);
}

QCheckBox* WindowP::OptionBox(const char* name) const {
    return findChild<QCheckBox*>(QLatin1String(name));
}

void WindowP::DefaultButtonA1_Action() {
    const QPoint position = DefaultWindowPosition();
    ExFieldA1->setText(QString::number(position.x()));
    ExFieldA2->setText(QString::number(position.y()));
}

/*
 * Builds the Preferences window and keeps its single instance: BuildWindowP makes it once and
 * hands it to Lifetime::Keep, and WindowP() also runs its Open event, on its first call only. The
 * constructor lays out a two-page tab panel, the ten options taken from the kOptions table, hidden
 * mirror fields and two hidden groups, then starts two 250 ms timers. Each option box copies its
 * state into its mirror field on every toggle, so the mirrors carry the values that are later
 * looked up by object name. Page controls are placed again whenever a page moves, resizes or
 * shows, through the event filter installed on both pages.
 */
#include "windows/preferences/WindowP.h"

#include "core/App.h"
#include "core/Lifetime.h"
#include "platform/ListBox.h"
#include "windows/Widgets.h"
#include "windows/main/Window1.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using namespace Widgets;

namespace {

// The one instance: set by BuildWindowP on its first call and never replaced afterwards.
class WindowP* gWindowP = nullptr;

// The window's text is 12 pixels high (a Mac point is a pixel), except in the fields that keep the
// platform's default size.
void TwelvePixels(QWidget* control) {
    QFont font = control->font();
    font.setPixelSize(12);
    control->setFont(font);
}

// Names the control and sets its geometry in its parent's coordinates, returning the same pointer
// with its own type so that calls can be chained.
template <typename T> T* Make(T* control, const char* name, QRect place) {
    Named(control, name);
    control->setGeometry(place);
    return control;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, QRect place,
                        const char* helpTag = nullptr) {
    // When helpTag is null the button gets no tooltip.
    auto* button = Make(new QPushButton(QString::fromLatin1(caption), parent), name, place);
    button->setAutoDefault(false);
    if (helpTag) button->setToolTip(QString::fromLatin1(helpTag));
    return button;
}

// The ten options: box, mirror, caption, top, help tag (where it names the product, the text before
// and after the name).
struct Option {
    // Pointers to members let one loop in BuildOptions and one in Event_Open reach each option's
    // box, mirror and handler without naming them one by one.
    QCheckBox* WindowP::*box;
    QLineEdit* WindowP::*mirror;
    void (WindowP::*action)();
    const char* name;
    const char* mirrorName;
    const char* caption;
    // The y coordinate both of the box on the Settings page and of its mirror field on Content.
    int top;
    const char* helpTag;
    const char* afterTitle; // null when the help tag does not name the product
};

// Table order is screen order: tops step by 25 from 90 to 315, so CheckBoxA6 and CheckBoxA7 sit
// below CheckBoxA10. A tooltip is helpTag, then the product's title and afterTitle when afterTitle
// is set; for example the last row gives "If this checkbox is enabled, " + title + " will sound a
// chime after completing all tasks".
const Option kOptions[] = {
    {&WindowP::CheckBoxA1, &WindowP::EditFieldA1, &WindowP::CheckBoxA1_Action, "CheckBoxA1", "EditFieldA1",
     "Run update notification", 90, "If this checkbox is enabled, ",
     " will automatically access software developer's website upon startup and see if there are any updates "
     "available"},
    {&WindowP::CheckBoxA2, &WindowP::EditFieldA2, &WindowP::CheckBoxA2_Action, "CheckBoxA2", "EditFieldA2",
     "Require restart", 115, "If this checkbox is enabled, closing Preferences will automatically relaunch ",
     " to make sure that all new settings will reflected"},
    {&WindowP::CheckBoxA3, &WindowP::EditFieldA3, &WindowP::CheckBoxA3_Action, "CheckBoxA3", "EditFieldA3",
     "Confirm deletion for Open", 140,
     "If this checkbox is enabled, you will be prompted to make confirmation every time you attempt to "
     "delete "
     "a folder profile in the list",
     nullptr},
    {&WindowP::CheckBoxA4, &WindowP::EditFieldA4, &WindowP::CheckBoxA4_Action, "CheckBoxA4", "EditFieldA4",
     "Confirm deletion for Launch", 165,
     "If this checkbox is enabled, you will be prompted to make confirmation every time you attempt to "
     "delete "
     "an application profile in the list",
     nullptr},
    {&WindowP::CheckBoxA5, &WindowP::EditFieldA5, &WindowP::CheckBoxA5_Action, "CheckBoxA5", "EditFieldA5",
     "Confirm deletion for Labels", 190,
     "If this checkbox is enabled, you will be prompted to make confirmation every time you attempt to "
     "delete "
     "a label profile in the list",
     nullptr},
    {&WindowP::CheckBoxA8, &WindowP::EditFieldA8, &WindowP::CheckBoxA8_Action, "CheckBoxA8", "EditFieldA8",
     "Confirm deletion for URLs", 215,
     "If this checkbox is enabled, you will be prompted to make confirmation every time you attempt to "
     "delete "
     "a URL profile in the list",
     nullptr},
    {&WindowP::CheckBoxA9, &WindowP::EditFieldA9, &WindowP::CheckBoxA9_Action, "CheckBoxA9", "EditFieldA9",
     "Insert http notation", 240, "If this checkbox is enabled, ",
     " will automatically insert the http notation when you create a URL profile"},
    {&WindowP::CheckBoxA10, &WindowP::EditFieldA10, &WindowP::CheckBoxA10_Action, "CheckBoxA10",
     "EditFieldA10", "Validate URL", 265,
     "If this checkbox is enabled, the user will require that the specified URL be accessible when adding a "
     "new URL profile",
     nullptr},
    {&WindowP::CheckBoxA6, &WindowP::EditFieldA6, &WindowP::CheckBoxA6_Action, "CheckBoxA6", "EditFieldA6",
     "Auto run", 290, "If this checkbox is enabled, ", " will automatically perform scheduled tasks"},
    {&WindowP::CheckBoxA7, &WindowP::EditFieldA7, &WindowP::CheckBoxA7_Action, "CheckBoxA7", "EditFieldA7",
     "Sound a chime when done", 315, "If this checkbox is enabled, ",
     " will sound a chime after completing all tasks"},
};

} // namespace

// Repeated calls do nothing once the window exists.
void BuildWindowP() {
    if (!gWindowP) Lifetime::Keep(gWindowP, new class WindowP);
}

class WindowP& WindowP() {
    BuildWindowP();
    // opened_ is set before Event_Open runs, so a WindowP() call made from inside Event_Open does
    // not run it a second time.
    if (!gWindowP->opened_) {
        gWindowP->opened_ = true;
        gWindowP->Event_Open();
    }
    return *gWindowP;
}

WindowP::WindowP() {
    setObjectName(QStringLiteral("WindowP"));
    setWindowTitle(QStringLiteral("Preferences"));
    // Not resizable, and no close, minimise or zoom button: Close is the way back to the main window.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    AttachMenuBar1(this);
    Content = new QWidget(this);
    // The fixed content size together with SetFixedSize on the window's layout gives the window
    // one size that the user cannot change.
    Content->setFixedSize(680, 480);
    setCentralWidget(Content);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The panel's origin (40, 30) is the offset that eventFilter passes to PlacePageControls; the
    // two have to stay equal.
    TabPanel1 = Make(new QTabWidget(Content), "TabPanel1", QRect(40, 30, 600, 370));
    TwelvePixels(TabPanel1);
    auto* settings = new QWidget;
    auto* systemFiles = new QWidget;
    TabPanel1->addTab(settings, QStringLiteral("Settings"));
    TabPanel1->addTab(systemFiles, QStringLiteral("System files"));
    BuildOptions(settings);
    BuildLoginItems(settings);
    BuildSystemFiles(systemFiles);
    // Only the two pages are filtered, which is what lets eventFilter cast the watched object to a
    // QWidget.
    for (QWidget* page : {settings, systemFiles})
        page->installEventFilter(this);

    CloseButton1 = MakeButton(Content, "CloseButton1", "Close", QRect(302, 430, 76, 20));
    TwelvePixels(CloseButton1);
    connect(CloseButton1, &QPushButton::clicked, this, &WindowP::CloseButton1_Action);
    // The position check's verdict lives here: Timer2 writes it and Timer1 enables or disables
    // Close from it.
    OkayField0 = Make(MakeHiddenField(Content, "OkayField0"), "OkayField0", QRect(40, 430, 20, 22));
    OkayField0->setToolTip(QStringLiteral("For CloseButton1"));
    BuildHiddenGroups();
    // Both run from the window's creation, shown or not.
    Timer1 = StartTimer(this, "Timer1", 250, [this] { Timer1_Action(); });
    Timer2 = StartTimer(this, "Timer2", 250, [this] { Timer2_Action(); });
}

void WindowP::BuildOptions(QWidget* page) {
    for (const Option& o : kOptions) {
        QCheckBox* box = MakeCheckBox(page, o.name, o.caption);
        TwelvePixels(box);
        RecordLayout(box, 70, o.top, 220, 22);
        // Mirrors sit on Content at x = -40, outside the visible area, and carry object names so
        // that they can be found later by name.
        QLineEdit* mirror =
            Make(MakeHiddenField(Content, o.mirrorName), o.mirrorName, QRect(-40, o.top, 30, 22));
        // Stores the new controls in the members that this table row names.
        this->*o.box = box;
        this->*o.mirror = mirror;
        // Runs on every change of value, by the user or by code, and not when the value stays.
        connect(box, &QCheckBox::toggled, this, o.action);
    }
    // Only the preferences file sets it.
    CheckBoxA1->setEnabled(false);

    // The restart note, centred and green, below the last option.
    StaticText2 = Named(new QLabel(QStringLiteral("Some changes may take effect after a restart"), page),
                        "StaticText2");
    StaticText2->setAlignment(Qt::AlignCenter);
    StaticText2->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0);"));
    TwelvePixels(StaticText2);
    RecordLayout(StaticText2, 70, 360, 540, 20);
}

void WindowP::BuildLoginItems(QWidget* page) {
    GroupBoxA2 = Named(new QGroupBox(QStringLiteral("Login item"), page), "GroupBoxA2");
    RecordLayout(GroupBoxA2, 290, 90, 320, 160);
    StaticTextA21 = Named(new QLabel(QStringLiteral("Login items:"), page), "StaticTextA21");
    RecordLayout(StaticTextA21, 320, 125, 85, 22);
    ListboxA1 = Named(new ListBox(1, page), "ListboxA1");
    ListboxA1->setHeaderHidden(true);
    ListboxA1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListboxA1->setSelectionMode(QAbstractItemView::SingleSelection);
    RecordLayout(ListboxA1, 405, 125, 170, 65);
    // The empty rectangle is a placeholder: the button's place comes from RecordLayout on the next
    // line.
    OpenButtonA1 =
        MakeButton(page, "OpenButtonA1", "Open", {}, "Click to open Login Items (System Preferences)");
    RecordLayout(OpenButtonA1, 405, 210, 76, 20);
    connect(OpenButtonA1, &QPushButton::clicked, this, &WindowP::OpenButtonA1_Action);
    UpdateButtonA1 = MakeButton(page, "UpdateButtonA1", "Update", {}, "Click to update the login item list");
    RecordLayout(UpdateButtonA1, 499, 210, 76, 20);
    connect(UpdateButtonA1, &QPushButton::clicked, this, &WindowP::UpdateButtonA1_Action);
    // Font size is set once all five controls exist.
    for (QWidget* control :
         std::initializer_list<QWidget*>{GroupBoxA2, StaticTextA21, ListboxA1, OpenButtonA1, UpdateButtonA1})
        TwelvePixels(control);
}

void WindowP::BuildSystemFiles(QWidget* page) {
    SystemText1 = Named(new QLabel(QStringLiteral("Application folder:"), page), "SystemText1");
    TwelvePixels(SystemText1);
    RecordLayout(SystemText1, 70, 90, 115, 22);
    // Read-only display of the settings folder: Event_Open fills it, and OpenButton_Action opens
    // what it holds.
    AddressField = Named(new QLineEdit(page), "AddressField");
    AddressField->setEnabled(false);
    RecordLayout(AddressField, 185, 90, 415, 22);
    OpenButton = MakeButton(page, "OpenButton", "Open", {}, "Click to open the system folder");
    TwelvePixels(OpenButton);
    RecordLayout(OpenButton, 70, 120, 76, 20);
    connect(OpenButton, &QPushButton::clicked, this, &WindowP::OpenButton_Action);
}

void WindowP::BuildHiddenGroups() {
    // Both lie beyond the window's right edge and stay hidden: the user never sees them. Their
    // controls are laid out in window coordinates, here made relative to their group.
    GroupBox1 = Make(new QGroupBox(QStringLiteral("Window position"), Content), "GroupBox1",
                     QRect(750, 45, 145, 130));
    // Subtracting the group's origin turns window coordinates into group coordinates; for example
    // the "H:" label at (780, 80) lands at (30, 35) inside the group.
    const QPoint position = GroupBox1->pos();
    StaticText3 = Make(new QLabel(QStringLiteral("H:"), GroupBox1), "StaticText3",
                       QRect(QPoint(780, 80) - position, QSize(20, 20)));
    ExFieldA1 = Make(new QLineEdit(GroupBox1), "ExFieldA1", QRect(QPoint(810, 80) - position, QSize(50, 22)));
    ExFieldA1->setToolTip(QStringLiteral("Number of pixels from the left edge of the desktop"));
    StaticText4 = Make(new QLabel(QStringLiteral("V:"), GroupBox1), "StaticText4",
                       QRect(QPoint(780, 105) - position, QSize(20, 20)));
    ExFieldA2 =
        Make(new QLineEdit(GroupBox1), "ExFieldA2", QRect(QPoint(810, 105) - position, QSize(50, 22)));
    ExFieldA2->setToolTip(QStringLiteral("Number of pixels from the top of the desktop"));
    for (QLineEdit* field : {ExFieldA1, ExFieldA2})
        field->setAlignment(Qt::AlignCenter);
    for (QWidget* control :
         std::initializer_list<QWidget*>{GroupBox1, StaticText3, ExFieldA1, StaticText4, ExFieldA2})
        TwelvePixels(control);
    GroupBox1->hide();

    GroupBox4 = Make(new QGroupBox(QStringLiteral("Default export folder"), Content), "GroupBox4",
                     QRect(750, 200, 350, 130));
    // Same conversion for the second group: the "Location:" label at (768, 245) becomes (18, 45).
    const QPoint folder = GroupBox4->pos();
    StaticText7 = Make(new QLabel(QStringLiteral("Location:"), GroupBox4), "StaticText7",
                       QRect(QPoint(768, 245) - folder, QSize(70, 22)));
    DefaultFieldA1 =
        Make(new QLineEdit(GroupBox4), "DefaultFieldA1", QRect(QPoint(840, 245) - folder, QSize(240, 22)));
    DefaultFieldA1->setEnabled(false);
    GroupBox4->hide();
}

// Always returns false, so the page still handles the event itself after its controls are placed.
bool WindowP::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)
        PlacePageControls(static_cast<QWidget*>(watched), TabPanel1, QPoint(40, 30));
    return false;
}

// ---- Options ----

namespace {
// "1" when the box is checked, "0" otherwise.
void Mirror(const QCheckBox* box, QLineEdit* mirror) {
    mirror->setText(box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}
} // namespace

void WindowP::CheckBoxA1_Action() {
    Mirror(CheckBoxA1, EditFieldA1);
}
void WindowP::CheckBoxA2_Action() {
    Mirror(CheckBoxA2, EditFieldA2);
}
void WindowP::CheckBoxA3_Action() {
    Mirror(CheckBoxA3, EditFieldA3);
}
void WindowP::CheckBoxA4_Action() {
    Mirror(CheckBoxA4, EditFieldA4);
}
void WindowP::CheckBoxA5_Action() {
    Mirror(CheckBoxA5, EditFieldA5);
}
void WindowP::CheckBoxA6_Action() {
    Mirror(CheckBoxA6, EditFieldA6);
}
void WindowP::CheckBoxA7_Action() {
    Mirror(CheckBoxA7, EditFieldA7);
}
void WindowP::CheckBoxA8_Action() {
    Mirror(CheckBoxA8, EditFieldA8);
}
void WindowP::CheckBoxA9_Action() {
    Mirror(CheckBoxA9, EditFieldA9);
}
void WindowP::CheckBoxA10_Action() {
    Mirror(CheckBoxA10, EditFieldA10);
}

// Looks the box up by the object name given from kOptions; the result is null for a name no box
// has.
QCheckBox* WindowP::OptionBox(const char* name) const {
    return findChild<QCheckBox*>(QLatin1String(name));
}

void WindowP::Event_Open() {
    // The controls' own open steps, which read the product's name and the screen.
    const QString title = ::App().AppTitle;
    // Rows with a null afterTitle get helpTag alone, without the title.
    for (const Option& o : kOptions)
        (this->*o.box)
            ->setToolTip(QString::fromUtf8(o.helpTag) +
                         (o.afterTitle ? title + QString::fromUtf8(o.afterTitle) : QString()));
    // Both tooltips state the bounds from the primary screen's available area as it is at this
    // moment.
    ExFieldA1_Open();
    ExFieldA2_Open();

    // The folder path is also the tooltip, so a path too long for the disabled field can still be
    // read in full.
    AddressField->setText(::App().dFdr);
    AddressField->setToolTip(::App().dFdr);
    ::Window1().WinFieldP->setText(QStringLiteral("1"));
}

// Menu items are disabled as for any secondary window.
void WindowP::Event_EnableMenuItems() {
    DisableMenusOfSecondaryWindow();
}

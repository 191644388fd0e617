// The System1, System2 and Apps pages: their controls and the rules that keep them consistent.

#include "core/App.h"
#include "core/FileTypes.h"
#include "platform/Beep.h"
#include "platform/Folders.h"
#include "platform/ListBox.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "resources/Pictures.h"
#include "windows/Widgets.h"
#include "windows/main/DropBox.h"
#include "windows/main/Window1.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <vector>

using namespace Widgets;

namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
    return Named(new QPushButton(QString::fromLatin1(caption), parent), name);
}

// The System2 page is worked with the mouse: none of its controls is reached with the Tab key.
void NoTabStops(std::initializer_list<QWidget*> controls) {
    // ClickFocus rather than NoFocus: a click still gives the control focus, so a level field can
    // be typed into after clicking it.
    for (QWidget* control : controls)
        control->setFocusPolicy(Qt::ClickFocus);
}

// A picture that the bundle lacks leaves its box blank.
void SetBackdrop(DropBox* box, const QPixmap* picture) {
    if (picture) box->SetBackdrop(*picture);
}

} // namespace

// Builds all twenty System1 boxes from the one table below. Each box is made, placed in a 270 by
// 20 cell at its own position, wired to its rule when it has one, and stored in its Window1
// member. The table's order is the order of creation, not the order on screen; for example, A04
// stands above A03.
void Window1::BuildSystem1Page(QWidget* page) {
    struct Box {
        QCheckBox* Window1::*member;
        const char* name;
        const char* caption;
        void (Window1::*action)();
        int left, top;
    };
    const Box boxes[] = {
        {&Window1::CheckBoxA01a, "CheckBoxA01a", "Reveal invisible files", &Window1::CheckBoxA01a_Action, 670,
         60},
        {&Window1::CheckBoxA01b, "CheckBoxA01b", "Hide invisible files", &Window1::CheckBoxA01b_Action, 670,
         85},
        {&Window1::CheckBoxA02, "CheckBoxA02", "Minimize window (double-click) on/off",
         &Window1::CheckBoxA02_Action, 670, 110},
        {&Window1::CheckBoxA03, "CheckBoxA03", "Clear trash - Secure *", &Window1::CheckBoxA03_Action, 670,
         160},
        {&Window1::CheckBoxA04, "CheckBoxA04", "Clear trash", &Window1::CheckBoxA04_Action, 670, 135},
        {&Window1::CheckBoxA05, "CheckBoxA05", "Warn before emptying Trash on/off",
         &Window1::CheckBoxA05_Action, 670, 185},
        {&Window1::CheckBoxA06, "CheckBoxA06", "Run Software Update", nullptr, 670, 210},
        {&Window1::CheckBoxA07, "CheckBoxA07", "Auto-hide the dock on/off", &Window1::CheckBoxA07_Action, 670,
         235},
        {&Window1::CheckBoxA08, "CheckBoxA08", "Magnify dock icons on/off", nullptr, 670, 260},
        {&Window1::CheckBoxA09, "CheckBoxA09", "Animate application in dock on/off", nullptr, 670, 285},
        {&Window1::CheckBoxA10, "CheckBoxA10", "Start screen saver", nullptr, 670, 310},
        {&Window1::CheckBoxA11, "CheckBoxA11", "Output volume mute on/off", &Window1::CheckBoxA11_Action, 950,
         235},
        {&Window1::CheckBoxA21, "CheckBoxA21", "Enable UA VoiceOver on/off", &Window1::CheckBoxA21_Action,
         950, 310},
        {&Window1::CheckBoxA21a, "CheckBoxA21a", "UA VoiceOver on/off *", nullptr, 950, 60},
        {&Window1::CheckBoxA22, "CheckBoxA22", "UA Zoom on/off", nullptr, 950, 85},
        {&Window1::CheckBoxA25, "CheckBoxA25", "Date/Time Digital on/off", nullptr, 950, 110},
        {&Window1::CheckBoxA27, "CheckBoxA27", "Date/Time 24 hours on/off", nullptr, 950, 135},
        {&Window1::CheckBoxA28, "CheckBoxA28", "Date/Time Flash time separators on/off", nullptr, 950, 160},
        {&Window1::CheckBoxA29, "CheckBoxA29", "Date/Time Show day of the week on/off",
         &Window1::CheckBoxA29_Action, 950, 185},
        {&Window1::CheckBoxA30, "CheckBoxA30", "Date/Time Display seconds", &Window1::CheckBoxA30_Action, 950,
         210},
    };
    for (const Box& b : boxes) {
        QCheckBox* box = MakeCheckBox(page, b.name, b.caption);
        Place(box, b.left, b.top, 270, 20);
        // A box with a null action gets no handler, so toggling it changes no other box.
        if (b.action) connect(box, &QCheckBox::toggled, this, b.action);
        // Storing the box through the member pointer fills the member that kSystem1 and
        // System1Boxes later read. They would find a null pointer for any box the table left out.
        this->*b.member = box;
    }
    // A21a starts disabled; only ticking A21 enables it, through CheckBoxA21_Action.
    CheckBoxA21a->setEnabled(false);
    CheckBoxA02->setToolTip(
        QStringLiteral("If this checkbox is enabled, double-clicking on a window will minimize it"));

    SelectButtonA1 = MakeButton(page, "SelectButtonA1", "Select All");
    DeselectButtonA1 = MakeButton(page, "DeselectButtonA1", "Deselect all");
    Place(SelectButtonA1, 670, 350, 86, 20);
    Place(DeselectButtonA1, 768, 350, 86, 20);
    connect(SelectButtonA1, &QPushButton::clicked, this, &Window1::SelectButtonA1_Action);
    connect(DeselectButtonA1, &QPushButton::clicked, this, &Window1::DeselectButtonA1_Action);
}

void Window1::BuildSystem2Page(QWidget* page) {
    CheckBoxC01 = MakeCheckBox(page, "CheckBoxC01", "Output volume");
    CheckBoxC02 = MakeCheckBox(page, "CheckBoxC02", "Monitor brightness");
    CheckBoxC04 = MakeCheckBox(page, "CheckBoxC04", "Desktop picture file");
    CheckBoxC05 = MakeCheckBox(page, "CheckBoxC05", "Desktop picture folder");
    CheckBoxC06 = MakeCheckBox(page, "CheckBoxC06", "Dock max magnification size");
    CheckBoxC07 = MakeCheckBox(page, "CheckBoxC07", "Dock position");
    CheckBoxC08 = MakeCheckBox(page, "CheckBoxC08", "Input volume");
    CheckBoxC09 = MakeCheckBox(page, "CheckBoxC09", "Alert volume");
    // C06 is the only box here with a rule: ticking it ticks A08 on the System1 page.
    connect(CheckBoxC06, &QCheckBox::toggled, this, &Window1::CheckBoxC06_Action);
    Place(CheckBoxC01, 670, 60, 240, 20);
    Place(CheckBoxC08, 670, 125, 240, 20);
    Place(CheckBoxC09, 670, 190, 240, 20);
    Place(CheckBoxC02, 670, 255, 240, 20);
    Place(CheckBoxC06, 960, 190, 240, 20);
    Place(CheckBoxC07, 960, 255, 240, 20);

    struct Level {
        QSlider* Window1::*slider;
        QLineEdit* Window1::*field;
        const char* sliderName;
        const char* fieldName;
        int maximum;
        int pageStep;
        int left, top; // the slider's; the field stands 210 to the right and 5 higher
    };
    // Output, input and alert volume run from 0 to 100 with page steps of 10. Brightness and
    // magnification run from 0 to 10 with page steps of 2.
    const Level levels[] = {
        {&Window1::SliderC01, &Window1::TextFieldC01, "SliderC01", "TextFieldC01", 100, 10, 690, 85},
        {&Window1::SliderC02, &Window1::TextFieldC02, "SliderC02", "TextFieldC02", 10, 2, 690, 280},
        {&Window1::SliderC06, &Window1::TextFieldC06, "SliderC06", "TextFieldC06", 10, 2, 980, 215},
        {&Window1::SliderC08, &Window1::TextFieldC08, "SliderC08", "TextFieldC08", 100, 10, 690, 150},
        {&Window1::SliderC09, &Window1::TextFieldC09, "SliderC09", "TextFieldC09", 100, 10, 690, 215},
    };
    for (const Level& l : levels) {
        QSlider* slider = Named(new QSlider(Qt::Horizontal, page), l.sliderName);
        slider->setRange(0, l.maximum);
        slider->setSingleStep(1);
        slider->setPageStep(l.pageStep);
        // Without tracking, dragging the handle emits valueChanged only on release, so the paired
        // field is rewritten once, at the end of the drag.
        slider->setTracking(false);
        QLineEdit* field = Named(new QLineEdit(page), l.fieldName);
        field->setAlignment(Qt::AlignCenter);
        Place(slider, l.left, l.top, 200, 25);
        // The field stands right of the slider. For example, SliderC01 at (690, 85) puts
        // TextFieldC01 at (900, 80).
        Place(field, l.left + 210, l.top - 5, 30, 22);
        NoTabStops({slider, field});
        this->*l.slider = slider;
        this->*l.field = field;
        // Pairs the slider and its field only after both are stored, so the field starts with the
        // slider's value.
        PairLevel(slider, field);
    }

    // The group makes the three buttons exclusive. The id given to each button is the same index
    // that RadioButtonC07_Action writes and that UpdateButton2_Action reads back from c07Num.
    auto* group = new QButtonGroup(this);
    const char* positions[] = {"Left", "Bottom", "Right"};
    for (int i = 0; i < 3; ++i) {
        QRadioButton* button =
            Named(new QRadioButton(QString::fromLatin1(positions[i]), page), "RadioButtonC07");
        RadioButtonC07[size_t(i)] = button;
        button->setProperty("index", i);
        Place(button, 980 + 80 * i, 280, 80, 20);
        group->addButton(button, i);
        // Only the button being turned on reports, so each change of choice writes a single index.
        connect(button, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) RadioButtonC07_Action(i);
        });
    }
    // Holds the chosen position index as text for SaveSystem2. It is disabled and only ever set by
    // code.
    TextFieldC07 = MakeHiddenField(page, "TextFieldC07");
    TextFieldC07->setEnabled(false);
    TextFieldC07->setAlignment(Qt::AlignCenter);
    Place(TextFieldC07, 1200, 255, 22, 22);

    // The desktop picture: a file and a folder, each dropped on its box, shown in a path field that
    // only displays, and cleared with its "Drop" box.
    CheckBoxC04a = MakeCheckBox(page, "CheckBoxC04a", "Drop");
    CheckBoxC05a = MakeCheckBox(page, "CheckBoxC05a", "Drop");
    // CanvasA01 takes picture files and CanvasA011 takes folders. Their accepted types are added
    // in PagesOpen, and until then each box refuses every drag.
    CanvasA01 = Named(new DropBox(page), "CanvasA01");
    CanvasA011 = Named(new DropBox(page), "CanvasA011");
    CanvasA01->setToolTip(QStringLiteral("Drag and drop a graphic file (BMP, JPEG, PDF, PNG, TIFF)"));
    CanvasA011->setToolTip(QStringLiteral("Drag and drop a folder containing graphic files"));
    SetBackdrop(CanvasA01, DropPict_32());
    SetBackdrop(CanvasA011, DropFolder_32());
    TextFieldC04 = Named(new QLineEdit(page), "TextFieldC04");
    TextFieldC05 = Named(new QLineEdit(page), "TextFieldC05");
    // Disabled so that they cannot be typed into: only a drop, a load or a "Drop" box changes the
    // path.
    TextFieldC04->setEnabled(false);
    TextFieldC05->setEnabled(false);
    Place(CheckBoxC04, 960, 60, 180, 20);
    Place(CheckBoxC04a, 1152, 60, 60, 20);
    Place(CanvasA01, 980, 85, 32, 32);
    Place(TextFieldC04, 1020, 85, 192, 22);
    Place(CheckBoxC05, 960, 125, 180, 20);
    Place(CheckBoxC05a, 1152, 125, 60, 20);
    Place(CanvasA011, 980, 150, 32, 32);
    Place(TextFieldC05, 1020, 150, 192, 22);
    connect(CanvasA01, &DropBox::DropObject, this, &Window1::CanvasA01_DropObject);
    connect(CanvasA011, &DropBox::DropObject, this, &Window1::CanvasA011_DropObject);
    connect(CheckBoxC04a, &QCheckBox::toggled, this, &Window1::CheckBoxC04a_Action);
    connect(CheckBoxC05a, &QCheckBox::toggled, this, &Window1::CheckBoxC05a_Action);
    // The path fields take no typing: their text changes only by code, so each change is the moment
    // their help tag follows.
    connect(TextFieldC04, &QLineEdit::textChanged, this, &Window1::TextFieldC04_SelChange);
    connect(TextFieldC05, &QLineEdit::textChanged, this, &Window1::TextFieldC05_SelChange);

    SelectButtonC1 = MakeButton(page, "SelectButtonC1", "Select All");
    DeselectButtonC1 = MakeButton(page, "DeselectButtonC1", "Deselect all");
    Place(SelectButtonC1, 670, 350, 86, 20);
    Place(DeselectButtonC1, 768, 350, 86, 20);
    connect(SelectButtonC1, &QPushButton::clicked, this, &Window1::SelectButtonC1_Action);
    connect(DeselectButtonC1, &QPushButton::clicked, this, &Window1::DeselectButtonC1_Action);

    // This also covers the page's other controls; the level sliders and fields were handled in the
    // loop above.
    NoTabStops({CheckBoxC01, CheckBoxC02, CheckBoxC04, CheckBoxC04a, CheckBoxC05, CheckBoxC05a, CheckBoxC06,
                CheckBoxC07, CheckBoxC08, CheckBoxC09, TextFieldC04, TextFieldC05, TextFieldC07,
                SelectButtonC1, DeselectButtonC1, RadioButtonC07[0], RadioButtonC07[1], RadioButtonC07[2]});

    // Timer1A keeps the "Drop" boxes enabled only while their path names an item. Timer1C clamps
    // the five level fields.
    Timer1A = StartTimer(this, "Timer1A", 250, [this] { Timer1A_Action(); });
    Timer1C = StartTimer(this, "Timer1C", 500, [this] { Timer1C_Action(); });
}

void Window1::BuildAppsPage(QWidget* page) {
    CheckBoxF01 = MakeCheckBox(page, "CheckBoxF01", "Play music on iTunes");
    CheckBoxF02 = MakeCheckBox(page, "CheckBoxF02", "iTunes volume");
    CheckBoxF03 = MakeCheckBox(page, "CheckBoxF03", "iTunes default encoder for importing...");
    Place(CheckBoxF01, 670, 60, 270, 20);
    Place(CheckBoxF02, 670, 85, 270, 20);
    Place(CheckBoxF03, 670, 145, 270, 20);
    // All three boxes share one rule: ticking any of them unticks A01b on the System1 page.
    connect(CheckBoxF01, &QCheckBox::toggled, this, &Window1::CheckBoxF01_Action);
    connect(CheckBoxF02, &QCheckBox::toggled, this, &Window1::CheckBoxF02_Action);
    connect(CheckBoxF03, &QCheckBox::toggled, this, &Window1::CheckBoxF03_Action);

    SliderF02 = Named(new QSlider(Qt::Horizontal, page), "SliderF02");
    SliderF02->setRange(0, 100);
    SliderF02->setSingleStep(1);
    SliderF02->setPageStep(2);
    SliderF02->setTracking(false);
    TextFieldF02 = Named(new QLineEdit(page), "TextFieldF02");
    TextFieldF02->setAlignment(Qt::AlignCenter);
    Place(SliderF02, 690, 110, 200, 25);
    Place(TextFieldF02, 900, 105, 30, 22);
    PairLevel(SliderF02, TextFieldF02);

    PopupMenuF03 = Named(new QComboBox(page), "PopupMenuF03");
    // Six entries. Their index, 0 to 5, is what TextFieldF03 and the f03Num column hold, with 0
    // for nothing chosen.
    PopupMenuF03->addItems({QStringLiteral("- Choose one -"), QStringLiteral("AAC Encoder"),
                            QStringLiteral("AIFF Encoder"), QStringLiteral("Apple Lossless Encoder"),
                            QStringLiteral("MP3 Encoder"), QStringLiteral("WAV Encoder")});
    PopupMenuF03->setCurrentIndex(0);
    Place(PopupMenuF03, 690, 170, 200, 20);
    // The handler is connected after the first index is set, so building the page writes nothing
    // into TextFieldF03.
    connect(PopupMenuF03, &QComboBox::currentIndexChanged, this, &Window1::PopupMenuF03_Change);
    // Holds the encoder index as text; SaveMyApps stores it in f03Num.
    TextFieldF03 = MakeHiddenField(page, "TextFieldF03");
    Place(TextFieldF03, 900, 170, 30, 22);

    // Timer1F clamps TextFieldF02 to SliderF02's range.
    Timer1F = StartTimer(this, "Timer1F", 500, [this] { Timer1F_Action(); });
}

// ---- Levels ----

void Window1::PairLevel(QSlider* slider, QLineEdit* field) {
    // Digits only, at most three: the field holds a whole number or nothing.
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), field));
    // Set before the two are connected, so the field agrees with the slider from the start.
    field->setText(QString::number(slider->value()));
    connect(slider, &QSlider::valueChanged, field,
            [field](int value) { field->setText(QString::number(value)); });
    // Typed text moves the slider only when its value is in range. For example, "250" on a 0 to
    // 100 slider leaves the slider where it is until ClampLevel rewrites the text to "100". The
    // two handlers feed each other, but a slider set to the value it already has emits nothing,
    // which ends the round trip.
    connect(field, &QLineEdit::textChanged, slider, [slider](const QString& text) {
        const double value = Val(text);
        if (value >= slider->minimum() && value <= slider->maximum()) slider->setValue(ToInt32(value));
    });
}

// Empty or negative text becomes "0", and text above the maximum becomes the maximum. For example,
// "150" on SliderC01 (maximum 100) becomes "100". Text in range is left as typed.
void Window1::ClampLevel(QSlider* slider, QLineEdit* field) {
    const QString text = field->text();
    const double value = Val(text);
    // The field's own handler moves the slider with the clamped text, so a run that reads the slider
    // uses the value that the page shows and File > Save stores.
    if (text.isEmpty() || value < 0)
        field->setText(QStringLiteral("0"));
    else if (value > slider->maximum())
        field->setText(QString::number(slider->maximum()));
}

void Window1::Timer1C_Action() {
    // Clamps the five System2 levels, so that the text SaveSystem2 stores is always in range.
    ClampLevel(SliderC01, TextFieldC01);
    ClampLevel(SliderC02, TextFieldC02);
    ClampLevel(SliderC06, TextFieldC06);
    ClampLevel(SliderC08, TextFieldC08);
    ClampLevel(SliderC09, TextFieldC09);
}

void Window1::Timer1F_Action() {
    ClampLevel(SliderF02, TextFieldF02);
}

// ---- Page rules ----

void Window1::CheckBoxA01a_Action() {
    // A01a and A01b exclude each other: ticking one unticks the other. Unticking either changes
    // nothing.
    if (CheckBoxA01a->isChecked()) CheckBoxA01b->setChecked(false);
}

void Window1::CheckBoxA01b_Action() {
    if (CheckBoxA01b->isChecked()) CheckBoxA01a->setChecked(false);
}

void Window1::CheckBoxA02_Action() {
    // A02 and A11 each untick A01a when ticked, but not the other way round: ticking A01a leaves
    // them ticked.
    if (CheckBoxA02->isChecked()) CheckBoxA01a->setChecked(false);
}

void Window1::CheckBoxA11_Action() {
    if (CheckBoxA11->isChecked()) CheckBoxA01a->setChecked(false);
}

// A03, A04 and A05 keep at most one of them ticked; each tick unticks the other two. The other two
// handlers then see an unticked box and return at once, so nothing loops.
void Window1::CheckBoxA03_Action() {
    if (!CheckBoxA03->isChecked()) return;
    CheckBoxA04->setChecked(false);
    CheckBoxA05->setChecked(false);
}

void Window1::CheckBoxA04_Action() {
    if (!CheckBoxA04->isChecked()) return;
    CheckBoxA03->setChecked(false);
    CheckBoxA05->setChecked(false);
}

void Window1::CheckBoxA05_Action() {
    if (!CheckBoxA05->isChecked()) return;
    CheckBoxA03->setChecked(false);
    CheckBoxA04->setChecked(false);
}

// Unticking A21 also unticks A21a, so A21a is never left ticked while disabled.
void Window1::CheckBoxA21_Action() {
    if (CheckBoxA21->isChecked()) {
        CheckBoxA21a->setEnabled(true);
    } else {
        CheckBoxA21a->setEnabled(false);
        CheckBoxA21a->setChecked(false);
    }
}

void Window1::CheckBoxA07_Action() {
    // A07, A29 and A30 get their help tag only when first toggled, either way. PagesOpen sets none
    // for these three.
    CheckBoxA07->setToolTip(QStringLiteral("Enable this checkbox to turn on Dock's Auto-hide function"));
}

void Window1::CheckBoxA29_Action() {
    CheckBoxA29->setToolTip(QStringLiteral(
        "Enable this checkbox to display the day of the week before the time on the menu bar"));
}

void Window1::CheckBoxA30_Action() {
    CheckBoxA30->setToolTip(QStringLiteral("Enable this checkbox to display the number of seconds"));
}

void Window1::CheckBoxC06_Action() {
    // Ticking C06 ticks A08 on the System1 page. Unticking C06 leaves A08 as it is.
    if (CheckBoxC06->isChecked()) CheckBoxA08->setChecked(true);
}

void Window1::CheckBoxF01_Action() {
    if (CheckBoxF01->isChecked()) CheckBoxA01b->setChecked(false);
}

void Window1::CheckBoxF02_Action() {
    if (CheckBoxF02->isChecked()) CheckBoxA01b->setChecked(false);
}

void Window1::CheckBoxF03_Action() {
    if (CheckBoxF03->isChecked()) CheckBoxA01b->setChecked(false);
}

void Window1::RadioButtonC07_Action(int index) {
    // Stores the index as text, "0" to "2", which SaveSystem2 writes to c07Num.
    TextFieldC07->setText(QString::number(index));
}

void Window1::PopupMenuF03_Change() {
    // The index is -1 when the popup has no current entry. The range check then leaves the hidden
    // field at its last value.
    const int index = PopupMenuF03->currentIndex();
    if (index >= 0 && index <= 5) TextFieldF03->setText(QString::number(index));
}

// ---- Select All and Deselect all ----

namespace {

// The boxes that a page's two buttons set, in the order they set them.
std::vector<QCheckBox*> System1Boxes(const class Window1& w) {
    // The order decides the result, because each tick runs its rule before the next box is set.
    // A21 comes before A21a, so Select All enables A21a before ticking it, and Deselect all
    // disables and clears it through A21's rule.
    return {w.CheckBoxA01a, w.CheckBoxA01b, w.CheckBoxA02, w.CheckBoxA03,  w.CheckBoxA04,
            w.CheckBoxA05,  w.CheckBoxA06,  w.CheckBoxA07, w.CheckBoxA08,  w.CheckBoxA09,
            w.CheckBoxA10,  w.CheckBoxA11,  w.CheckBoxA21, w.CheckBoxA21a, w.CheckBoxA22,
            w.CheckBoxA25,  w.CheckBoxA27,  w.CheckBoxA28, w.CheckBoxA29,  w.CheckBoxA30};
}

std::vector<QCheckBox*> System2Boxes(const class Window1& w) {
    // Ticking C06 here also ticks A08 on the System1 page. Unticking it here leaves A08 alone.
    return {w.CheckBoxC01, w.CheckBoxC08, w.CheckBoxC09, w.CheckBoxC02,
            w.CheckBoxC04, w.CheckBoxC05, w.CheckBoxC06, w.CheckBoxC07};
}

void SetAll(const std::vector<QCheckBox*>& boxes, bool ticked) {
    // One box after the other: each change runs its rules before the next box is set.
    for (QCheckBox* box : boxes)
        box->setChecked(ticked);
}

} // namespace

// Traced through the rules, not every box ends ticked. A01b's tick unticks A01a, and A02 and A11
// untick it again. A04 unticks A03, and A05 then unticks A04. The result is A01a, A03 and A04
// unticked, with A01b and A05 ticked.
void Window1::SelectButtonA1_Action() {
    SetAll(System1Boxes(*this), true);
}

void Window1::DeselectButtonA1_Action() {
    SetAll(System1Boxes(*this), false);
}

void Window1::SelectButtonC1_Action() {
    SetAll(System2Boxes(*this), true);
}

void Window1::DeselectButtonC1_Action() {
    SetAll(System2Boxes(*this), false);
}

// ---- Desktop picture ----

namespace {

void ReportMissingItem() {
    MessageBox::Show(QStringLiteral("An error occured\n\nThe file could not be found."));
}

// The drop's first item, or the empty text (after telling the user) when it can no longer be found.
QString FirstDroppedItem(const QStringList& items) {
    // An empty drop gives the empty text without any message.
    if (items.isEmpty()) return {};
    // Only the first dropped item is used; any others are ignored.
    const QString item = Folders::GetFolderItem(items.first());
    if (item.isEmpty()) ReportMissingItem();
    return item;
}

} // namespace

QString Window1::GetExtension(const QString& item) {
    if (item.isEmpty()) return {};
    // Takes the text after the last full stop of the file name, never of the folders in the path.
    // "a.tar.JPG" gives "JPG" and ".profile" gives "profile". "README" and "a." give the empty
    // text.
    const QStringList pieces = QFileInfo(item).fileName().split(u'.');
    return pieces.size() >= 2 ? pieces.last() : QString();
}

void Window1::CanvasA01_DropObject(const QStringList& items) {
    // The DropBox has already kept only paths of the accepted picture types. The extension check
    // below must also pass before the path is taken.
    const QString file = FirstDroppedItem(items);
    if (file.isEmpty()) return;
    const QString extension = GetExtension(file);
    // Compared as every text of the program is: without regard to letter case, as the file types
    // that let the file through do.
    static const char* const pictures[] = {"bmp", "jpeg", "jpg", "pdf", "png", "tif", "tiff"};
    for (const char* picture : pictures) {
        if (extension.compare(QLatin1String(picture), Qt::CaseInsensitive) == 0) {
            TextFieldC04->setText(file);
            TextFieldC04->setToolTip(file);
            return;
        }
    }
    // An extension outside the list beeps and leaves the shown path as it was.
    Beep();
}

void Window1::CanvasA011_DropObject(const QStringList& items) {
    const QString folder = FirstDroppedItem(items);
    // Folders are filtered only by the DropBox's accepted type. The help tag follows through
    // TextFieldC05_SelChange.
    if (!folder.isEmpty()) TextFieldC05->setText(folder);
}

void Window1::CheckBoxC04a_Action() {
    // A momentary button: a tick empties the path and takes itself back at once.
    if (CheckBoxC04a->isChecked()) TextFieldC04->setText(QString());
    // Unticking runs this handler once more, now unticked. It then sets false again, which emits
    // nothing, so the box never stays ticked.
    CheckBoxC04a->setChecked(false);
}

void Window1::CheckBoxC05a_Action() {
    if (CheckBoxC05a->isChecked()) TextFieldC05->setText(QString());
    CheckBoxC05a->setChecked(false);
}

void Window1::TextFieldC04_SelChange() {
    // The help tag shows the whole path, which the narrow field may cut off.
    TextFieldC04->setToolTip(TextFieldC04->text());
}

void Window1::TextFieldC05_SelChange() {
    TextFieldC05->setToolTip(TextFieldC05->text());
}

void Window1::Timer1A_Action() {
    // A "Drop" box can clear only a path that still names something; a stale path stays shown.
    const std::pair<QLineEdit*, QCheckBox*> pairs[] = {{TextFieldC04, CheckBoxC04a},
                                                       {TextFieldC05, CheckBoxC05a}};
    // Each "Drop" box is enabled only while GetFolderItem finds something for its field's text.
    for (const auto& [field, dropBox] : pairs)
        dropBox->setEnabled(!Folders::GetFolderItem(field->text()).isEmpty());
}

// ---- Open steps of the pages' controls ----

void Window1::PagesOpen() {
    // Help tags that name the program are built here from App's title, not in the page builders.
    const QString title = App().AppTitle;
    const std::pair<QWidget*, QString> tags[] = {
        {CheckBoxA01a, QStringLiteral("If this checkbox is enabled, all invisible files and folders will be "
                                      "revealed system-wide")},
        {CheckBoxA01b,
         QStringLiteral("If this checkbox is enabled, all invisible files and folders that have "
                        "been revealed will be put back to hidden system-wide")},
        {CheckBoxA03, QStringLiteral("If this checkbox is enabled, ") + title +
                          QStringLiteral(" will secure-empty Trash")},
        {CheckBoxA04,
         QStringLiteral("If this checkbox is enabled, ") + title + QStringLiteral(" will empty Trash")},
        {CheckBoxA05,
         QStringLiteral("If you enable this checkbox, the System will display a confirmation window "
                        "every time you try to empty Trash")},
        {CheckBoxA06, QStringLiteral("If this checkbox is enabled, ") + title +
                          QStringLiteral(" will run Software Update to see if there are any Apple software "
                                         "updates are available")},
        {CheckBoxA08, QStringLiteral("Enable this checkbox to turn on Dock's magnification function")},
        {CheckBoxA09, QStringLiteral("Enable this checkbox to turn on Dock's animation function")},
        {CheckBoxA10, QStringLiteral("If this checkbox is enabled, ") + title +
                          QStringLiteral(" will run System's screen saver in the end")},
        {CheckBoxA11, QStringLiteral("If this checkbox is enabled, the output volume will be put to mute")},
        {CheckBoxA21a,
         QStringLiteral("Enable this checkbox to turn on VoiceOver in Preferences > Universal Acces "
                        "(See User's Guide for more information)")},
        {CheckBoxA22,
         QStringLiteral("Enable this checkbox to turn on Zoom in Preferences > Universal Access")},
        {CheckBoxA25, QStringLiteral("Enable this checkbox to display the System clock in the digital form, "
                                     "disable it to display an analog clock")},
        {CheckBoxA27,
         QStringLiteral("Enable this checkbox to display the number of hours in the 24-hour form")},
        {CheckBoxA28, QStringLiteral("Enable this checkbox to flash separators")},
        {CheckBoxC06, QStringLiteral("Enable this checkbox to set Dock's maximum magnification size")},
        {CheckBoxC07, QStringLiteral("Enable this checkbox to change Dock's positions")},
        {CheckBoxF01, QStringLiteral("If this checkbox is enabled, ") + title +
                          QStringLiteral(" will launch iTunes, which will start playing music")},
        {CheckBoxF02, QStringLiteral("Enable this checkbox to let ") + title +
                          QStringLiteral(" control iTune's output volume")},
        {CheckBoxF03, QStringLiteral("Enable this checkbox to let ") + title +
                          QStringLiteral(" control iTune's default encoder for importing media files")},
    };
    // A07, A29 and A30 are not in this list; their tags come from their own handlers.
    for (const auto& [control, tag] : tags)
        control->setToolTip(tag);

    // These are the picture types CanvasA01 takes. CanvasA01_DropObject then also checks the
    // file's extension against its own list.
    for (const FileType* type :
         {FileTypes::Png(), FileTypes::Jpeg(), FileTypes::ImageTiff(), FileTypes::ImageXBmp(),
          FileTypes::ImageXPng(), FileTypes::ImageXTiff(), FileTypes::ImagePdf()})
        CanvasA01->AcceptFileDrop(type);
    // CanvasA011 accepts only items that match this one folder type.
    CanvasA011->AcceptFileDrop(FileTypes::SpecialFolder());
}

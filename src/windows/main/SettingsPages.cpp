// The System1, System2 and Apps pages: their controls and the rules that keep them consistent.

#include "platform/ListBox.h"
#include "platform/Text.h"
#include "windows/main/Widgets.h"
#include "windows/main/Window1.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>

using namespace Widgets;

void Window1::BuildSystem1Page(QWidget* page) {
    struct Box {
        QCheckBox* Window1::*member;
        const char* name;
        const char* caption;
        void (Window1::*action)();
    };
    const Box boxes[] = {
        {&Window1::CheckBoxA01a, "CheckBoxA01a", "Reveal invisible files", &Window1::CheckBoxA01a_Action},
        {&Window1::CheckBoxA01b, "CheckBoxA01b", "Hide invisible files", &Window1::CheckBoxA01b_Action},
        {&Window1::CheckBoxA02, "CheckBoxA02", "Minimize window (double-click) on/off",
         &Window1::CheckBoxA02_Action},
        {&Window1::CheckBoxA03, "CheckBoxA03", "Clear trash - Secure *", &Window1::CheckBoxA03_Action},
        {&Window1::CheckBoxA04, "CheckBoxA04", "Clear trash", &Window1::CheckBoxA04_Action},
        {&Window1::CheckBoxA05, "CheckBoxA05", "Warn before emptying Trash on/off",
         &Window1::CheckBoxA05_Action},
        {&Window1::CheckBoxA06, "CheckBoxA06", "Run Software Update", nullptr},
        {&Window1::CheckBoxA07, "CheckBoxA07", "Auto-hide the dock on/off", &Window1::CheckBoxA07_Action},
        {&Window1::CheckBoxA08, "CheckBoxA08", "Magnify dock icons on/off", nullptr},
        {&Window1::CheckBoxA09, "CheckBoxA09", "Animate application in dock on/off", nullptr},
        {&Window1::CheckBoxA10, "CheckBoxA10", "Start screen saver", nullptr},
        {&Window1::CheckBoxA11, "CheckBoxA11", "Output volume mute on/off", &Window1::CheckBoxA11_Action},
        {&Window1::CheckBoxA21, "CheckBoxA21", "Enable UA VoiceOver on/off", &Window1::CheckBoxA21_Action},
        {&Window1::CheckBoxA21a, "CheckBoxA21a", "UA VoiceOver on/off *", nullptr},
        {&Window1::CheckBoxA22, "CheckBoxA22", "UA Zoom on/off", nullptr},
        {&Window1::CheckBoxA25, "CheckBoxA25", "Date/Time Digital on/off", nullptr},
        {&Window1::CheckBoxA27, "CheckBoxA27", "Date/Time 24 hours on/off", nullptr},
        {&Window1::CheckBoxA28, "CheckBoxA28", "Date/Time Flash time separators on/off", nullptr},
        {&Window1::CheckBoxA29, "CheckBoxA29", "Date/Time Show day of the week on/off",
         &Window1::CheckBoxA29_Action},
        {&Window1::CheckBoxA30, "CheckBoxA30", "Date/Time Display seconds", &Window1::CheckBoxA30_Action},
    };
    for (const Box& b : boxes) {
        QCheckBox* box = MakeCheckBox(page, b.name, b.caption);
        if (b.action) connect(box, &QCheckBox::toggled, this, b.action);
        this->*b.member = box;
    }
    CheckBoxA21a->setEnabled(false);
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
    connect(CheckBoxC06, &QCheckBox::toggled, this, &Window1::CheckBoxC06_Action);

    struct Level {
        QSlider* Window1::*slider;
        QLineEdit* Window1::*field;
        const char* sliderName;
        const char* fieldName;
        int maximum;
    };
    const Level levels[] = {
        {&Window1::SliderC01, &Window1::TextFieldC01, "SliderC01", "TextFieldC01", 100},
        {&Window1::SliderC02, &Window1::TextFieldC02, "SliderC02", "TextFieldC02", 10},
        {&Window1::SliderC06, &Window1::TextFieldC06, "SliderC06", "TextFieldC06", 10},
        {&Window1::SliderC08, &Window1::TextFieldC08, "SliderC08", "TextFieldC08", 100},
        {&Window1::SliderC09, &Window1::TextFieldC09, "SliderC09", "TextFieldC09", 100},
    };
    for (const Level& l : levels) {
        QSlider* slider = Named(new QSlider(Qt::Horizontal, page), l.sliderName);
        slider->setRange(0, l.maximum);
        QLineEdit* field = Named(new QLineEdit(page), l.fieldName);
        this->*l.slider = slider;
        this->*l.field = field;
        PairLevel(slider, field);
    }

    TextFieldC04 = Named(new QLineEdit(page), "TextFieldC04");
    TextFieldC05 = Named(new QLineEdit(page), "TextFieldC05");
    TextFieldC04->setEnabled(false);
    TextFieldC05->setEnabled(false);

    auto* group = new QButtonGroup(this);
    const char* positions[] = {"Left", "Bottom", "Right"};
    for (int i = 0; i < 3; ++i) {
        RadioButtonC07[size_t(i)] =
            Named(new QRadioButton(QString::fromLatin1(positions[i]), page), "RadioButtonC07");
        RadioButtonC07[size_t(i)]->setProperty("index", i);
        group->addButton(RadioButtonC07[size_t(i)], i);
        connect(RadioButtonC07[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) RadioButtonC07_Action(i);
        });
    }
    TextFieldC07 = MakeHiddenField(page, "TextFieldC07");

    Timer1C = StartTimer(this, "Timer1C", 500, [this] { Timer1C_Action(); });
}

void Window1::BuildAppsPage(QWidget* page) {
    CheckBoxF01 = MakeCheckBox(page, "CheckBoxF01", "Play music on iTunes");
    CheckBoxF02 = MakeCheckBox(page, "CheckBoxF02", "iTunes volume");
    CheckBoxF03 = MakeCheckBox(page, "CheckBoxF03", "iTunes default encoder for importing...");
    connect(CheckBoxF01, &QCheckBox::toggled, this, &Window1::CheckBoxF01_Action);
    connect(CheckBoxF02, &QCheckBox::toggled, this, &Window1::CheckBoxF02_Action);
    connect(CheckBoxF03, &QCheckBox::toggled, this, &Window1::CheckBoxF03_Action);

    SliderF02 = Named(new QSlider(Qt::Horizontal, page), "SliderF02");
    SliderF02->setRange(0, 100);
    TextFieldF02 = Named(new QLineEdit(page), "TextFieldF02");
    PairLevel(SliderF02, TextFieldF02);

    PopupMenuF03 = Named(new QComboBox(page), "PopupMenuF03");
    PopupMenuF03->addItems({QStringLiteral("- Choose one -"), QStringLiteral("AAC Encoder"),
                            QStringLiteral("AIFF Encoder"), QStringLiteral("Apple Lossless Encoder"),
                            QStringLiteral("MP3 Encoder"), QStringLiteral("WAV Encoder")});
    PopupMenuF03->setCurrentIndex(0);
    connect(PopupMenuF03, &QComboBox::currentIndexChanged, this, &Window1::PopupMenuF03_Change);
    TextFieldF03 = MakeHiddenField(page, "TextFieldF03");

    Timer1F = StartTimer(this, "Timer1F", 500, [this] { Timer1F_Action(); });
}

// ---- Levels ----

void Window1::PairLevel(QSlider* slider, QLineEdit* field) {
    // Digits only, at most three: the field holds a whole number or nothing.
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), field));
    field->setText(QString::number(slider->value()));
    connect(slider, &QSlider::valueChanged, field,
            [field](int value) { field->setText(QString::number(value)); });
    connect(field, &QLineEdit::textChanged, slider, [slider](const QString& text) {
        const double value = Val(text);
        if (value >= slider->minimum() && value <= slider->maximum()) slider->setValue(ToInt32(value));
    });
}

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
    if (CheckBoxA01a->isChecked()) CheckBoxA01b->setChecked(false);
}

void Window1::CheckBoxA01b_Action() {
    if (CheckBoxA01b->isChecked()) CheckBoxA01a->setChecked(false);
}

void Window1::CheckBoxA02_Action() {
    if (CheckBoxA02->isChecked()) CheckBoxA01a->setChecked(false);
}

void Window1::CheckBoxA11_Action() {
    if (CheckBoxA11->isChecked()) CheckBoxA01a->setChecked(false);
}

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

void Window1::CheckBoxA21_Action() {
    if (CheckBoxA21->isChecked()) {
        CheckBoxA21a->setEnabled(true);
    } else {
        CheckBoxA21a->setEnabled(false);
        CheckBoxA21a->setChecked(false);
    }
}

void Window1::CheckBoxA07_Action() {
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
    TextFieldC07->setText(QString::number(index));
}

void Window1::PopupMenuF03_Change() {
    const int index = PopupMenuF03->currentIndex();
    if (index >= 0 && index <= 5) TextFieldF03->setText(QString::number(index));
}

void Window1::PagesOpen() {}

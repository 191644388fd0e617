// The System2 page: eight settings of the system, each a box with its value (a level, a path or the
// Dock's side), one row of the table below, from which the page is built, loaded, saved, selected
// all and read for the run. The desktop picture's drop boxes are the page's own work.

#include "actions/TaskRunner.h"
#include "core/App.h"
#include "core/FileTypes.h"
#include "core/Schema.h"
#include "platform/Beep.h"
#include "platform/Folders.h"
#include "platform/ListBox.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "resources/Pictures.h"
#include "windows/Widgets.h"
#include "windows/main/DropBox.h"
#include "windows/main/Window1.h"
#include "windows/main/pages/PageKit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

using namespace PageKit;
using namespace Widgets;

namespace {

// What a box's value is, and so how it is built, loaded and read.
enum class Value {
    Level,    // a slider and its number field
    Path,     // a path field filled by a drop
    DockSide, // the three radio buttons, mirrored in TextFieldC07
};

// How a run reads the value for its action.
enum class Reading {
    SliderValue,  // the slider's value, "0" ... "100"
    Tenths,       // the number field's number divided by 10, "0" ... "1"
    ExistingItem, // the path, when it names an existing item
    DockSide,     // the action of the selected side
};

struct System2Setting {
    QCheckBox* Window1::*box;
    const char* name;
    const char* caption;
    int left, top, width;       // the box's, 20 high, in window coordinates
    const char* column;         // its column of the System2 table; the value goes to column + "Num"
    QLineEdit* Window1::*field; // the field that holds the value
    Value value;
    ScriptCall action; // what the run does with the value when the box is ticked
    Reading reading;
    const char* helpTag = nullptr; // set when the window opens
    void (Window1::*rule)() = nullptr;
    // A level's slider, and its laying out: the slider's name, the field's name, the slider's
    // maximum and page step, and where the slider stands.
    QSlider* Window1::*slider = nullptr;
    const char* sliderName = nullptr;
    const char* fieldName = nullptr;
    int maximum = 0, pageStep = 0, sliderLeft = 0, sliderTop = 0;
};

// The rows by the kind of their value.
System2Setting LevelRow(QCheckBox* Window1::*box, const char* name, const char* caption, int left, int top,
                        const char* column, ScriptCall action, Reading reading, QSlider* Window1::*slider,
                        QLineEdit* Window1::*field, const char* sliderName, const char* fieldName,
                        int maximum, int pageStep, int sliderLeft, int sliderTop) {
    System2Setting s{box, name, caption, left, top, 240, column, field, Value::Level, action, reading};
    s.slider = slider;
    s.sliderName = sliderName;
    s.fieldName = fieldName;
    s.maximum = maximum;
    s.pageStep = pageStep;
    s.sliderLeft = sliderLeft;
    s.sliderTop = sliderTop;
    return s;
}

System2Setting PathRow(QCheckBox* Window1::*box, const char* name, const char* caption, int top,
                       const char* column, QLineEdit* Window1::*field, ScriptCall action) {
    return {box, name, caption, 960, top, 180, column, field, Value::Path, action, Reading::ExistingItem};
}

// A row with the handler of its changes (or null) and its help tag.
System2Setting Tagged(System2Setting s, void (Window1::*rule)(), const char* helpTag) {
    s.rule = rule;
    s.helpTag = helpTag;
    return s;
}

// The brightness goes through the bundle's brightness tool, not a script.
void SetBrightness(const ActionArguments& arguments) {
    ScriptActions::SetBrightness(std::get<QString>(arguments.value(0, QString())));
}

// In the order they are selected and run.
const System2Setting kSettings[] = {
    LevelRow(&Window1::CheckBoxC01, "CheckBoxC01", "Output volume", 670, 60, "c01", Actions::c01OutVolume,
             Reading::SliderValue, &Window1::SliderC01, &Window1::TextFieldC01, "SliderC01", "TextFieldC01",
             100, 10, 690, 85),
    LevelRow(&Window1::CheckBoxC08, "CheckBoxC08", "Input volume", 670, 125, "c08", Actions::c08InVolume,
             Reading::SliderValue, &Window1::SliderC08, &Window1::TextFieldC08, "SliderC08", "TextFieldC08",
             100, 10, 690, 150),
    LevelRow(&Window1::CheckBoxC09, "CheckBoxC09", "Alert volume", 670, 190, "c09", Actions::c09AlertVolume,
             Reading::SliderValue, &Window1::SliderC09, &Window1::TextFieldC09, "SliderC09", "TextFieldC09",
             100, 10, 690, 215),
    LevelRow(&Window1::CheckBoxC02, "CheckBoxC02", "Monitor brightness", 670, 255, "c02", SetBrightness,
             Reading::Tenths, &Window1::SliderC02, &Window1::TextFieldC02, "SliderC02", "TextFieldC02", 10, 2,
             690, 280),
    PathRow(&Window1::CheckBoxC04, "CheckBoxC04", "Desktop picture file", 60, "c04", &Window1::TextFieldC04,
            Actions::c04DeskPict),
    PathRow(&Window1::CheckBoxC05, "CheckBoxC05", "Desktop picture folder", 125, "c05",
            &Window1::TextFieldC05, Actions::c05DeskPictFolder),
    Tagged(LevelRow(&Window1::CheckBoxC06, "CheckBoxC06", "Dock max magnification size", 960, 190, "c06",
                    Actions::c06DockMagnifySize, Reading::Tenths, &Window1::SliderC06, &Window1::TextFieldC06,
                    "SliderC06", "TextFieldC06", 10, 2, 980, 215),
           &Window1::CheckBoxC06_Action, "Enable this checkbox to set Dock's maximum magnification size"),
    Tagged({&Window1::CheckBoxC07, "CheckBoxC07", "Dock position", 960, 255, 240, "c07",
            &Window1::TextFieldC07, Value::DockSide, nullptr, Reading::DockSide},
           nullptr, "Enable this checkbox to change Dock's positions"),
};

// The Dock's sides, as the radio buttons stand and as the run sets them.
const ScriptCall kDockSides[] = {Actions::c07DockPosition1, Actions::c07DockPosition2,
                                 Actions::c07DockPosition3};

// The brightness and magnification fields hold 0 ... 10; the system takes 0 ... 1.
QString Tenths(const QLineEdit* field) {
    return LevelText(Val(field->text()) / 10.0);
}

// A picture that the bundle lacks leaves its box blank.
void SetBackdrop(DropBox* box, const QPixmap* picture) {
    if (picture) box->SetBackdrop(*picture);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
    return Named(new QPushButton(QString::fromLatin1(caption), parent), name);
}

} // namespace

void Window1::BuildSystem2Page(QWidget* page) {
    // The page is worked with the mouse: none of its controls is reached with the Tab key.
    QList<QWidget*> controls;
    const auto noTabStop = [&controls](QWidget* control) {
        control->setFocusPolicy(Qt::ClickFocus);
        controls << control;
    };
    for (const System2Setting& s : kSettings) {
        QCheckBox* box = MakeCheckBox(page, s.name, s.caption);
        RecordLayout(box, s.left, s.top, s.width, 20);
        if (s.rule) connect(box, &QCheckBox::toggled, this, s.rule);
        noTabStop(box);
        this->*s.box = box;
    }
    for (const System2Setting& s : kSettings) {
        if (s.value != Value::Level) continue;
        const Level level =
            MakeLevel(page, s.sliderName, s.fieldName, s.maximum, s.pageStep, s.sliderLeft, s.sliderTop);
        noTabStop(level.slider);
        noTabStop(level.field);
        this->*s.slider = level.slider;
        this->*s.field = level.field;
    }

    auto* group = new QButtonGroup(this);
    const char* positions[] = {"Left", "Bottom", "Right"};
    for (int i = 0; i < 3; ++i) {
        QRadioButton* button =
            Named(new QRadioButton(QString::fromLatin1(positions[i]), page), "RadioButtonC07");
        RadioButtonC07[size_t(i)] = button;
        button->setProperty("index", i);
        RecordLayout(button, 980 + 80 * i, 280, 80, 20);
        group->addButton(button, i);
        connect(button, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) RadioButtonC07_Action(i);
        });
        noTabStop(button);
    }
    TextFieldC07 = MakeHiddenField(page, "TextFieldC07");
    TextFieldC07->setEnabled(false);
    TextFieldC07->setAlignment(Qt::AlignCenter);
    RecordLayout(TextFieldC07, 1200, 255, 22, 22);
    noTabStop(TextFieldC07);

    // The desktop picture: a file and a folder, each dropped on its box, shown in a path field that
    // only displays, and cleared with its "Drop" box.
    CheckBoxC04a = MakeCheckBox(page, "CheckBoxC04a", "Drop");
    CheckBoxC05a = MakeCheckBox(page, "CheckBoxC05a", "Drop");
    CanvasA01 = Named(new DropBox(page), "CanvasA01");
    CanvasA011 = Named(new DropBox(page), "CanvasA011");
    CanvasA01->setToolTip(QStringLiteral("Drag and drop a graphic file (BMP, JPEG, PDF, PNG, TIFF)"));
    CanvasA011->setToolTip(QStringLiteral("Drag and drop a folder containing graphic files"));
    SetBackdrop(CanvasA01, DropPict_32());
    SetBackdrop(CanvasA011, DropFolder_32());
    TextFieldC04 = Named(new QLineEdit(page), "TextFieldC04");
    TextFieldC05 = Named(new QLineEdit(page), "TextFieldC05");
    TextFieldC04->setEnabled(false);
    TextFieldC05->setEnabled(false);
    RecordLayout(CheckBoxC04a, 1152, 60, 60, 20);
    RecordLayout(CanvasA01, 980, 85, 32, 32);
    RecordLayout(TextFieldC04, 1020, 85, 192, 22);
    RecordLayout(CheckBoxC05a, 1152, 125, 60, 20);
    RecordLayout(CanvasA011, 980, 150, 32, 32);
    RecordLayout(TextFieldC05, 1020, 150, 192, 22);
    connect(CanvasA01, &DropBox::DropObject, this, &Window1::CanvasA01_DropObject);
    connect(CanvasA011, &DropBox::DropObject, this, &Window1::CanvasA011_DropObject);
    connect(CheckBoxC04a, &QCheckBox::toggled, this, &Window1::CheckBoxC04a_Action);
    connect(CheckBoxC05a, &QCheckBox::toggled, this, &Window1::CheckBoxC05a_Action);
    // The path fields take no typing: their text changes only by code, so each change is the moment
    // their help tag follows.
    connect(TextFieldC04, &QLineEdit::textChanged, this, &Window1::TextFieldC04_SelChange);
    connect(TextFieldC05, &QLineEdit::textChanged, this, &Window1::TextFieldC05_SelChange);
    for (QWidget* control : {static_cast<QWidget*>(CheckBoxC04a), static_cast<QWidget*>(CheckBoxC05a),
                             static_cast<QWidget*>(TextFieldC04), static_cast<QWidget*>(TextFieldC05)})
        noTabStop(control);

    SelectButtonC1 = MakeButton(page, "SelectButtonC1", "Select All");
    DeselectButtonC1 = MakeButton(page, "DeselectButtonC1", "Deselect all");
    RecordLayout(SelectButtonC1, 670, 350, 86, 20);
    RecordLayout(DeselectButtonC1, 768, 350, 86, 20);
    connect(SelectButtonC1, &QPushButton::clicked, this, &Window1::SelectButtonC1_Action);
    connect(DeselectButtonC1, &QPushButton::clicked, this, &Window1::DeselectButtonC1_Action);
    noTabStop(SelectButtonC1);
    noTabStop(DeselectButtonC1);

    Timer1A = StartTimer(this, "Timer1A", 250, [this] { Timer1A_Action(); });
    Timer1C = StartTimer(this, "Timer1C", 500, [this] { Timer1C_Action(); });
}

void Window1::OpenSystem2Page(const QString& title) {
    for (const System2Setting& s : kSettings)
        if (s.helpTag) (this->*s.box)->setToolTip(HelpTag(s.helpTag, title));
    for (const FileType* type :
         {FileTypes::Png(), FileTypes::Jpeg(), FileTypes::ImageTiff(), FileTypes::ImageXBmp(),
          FileTypes::ImageXPng(), FileTypes::ImageXTiff(), FileTypes::ImagePdf()})
        CanvasA01->AcceptFileDrop(type);
    CanvasA011->AcceptFileDrop(FileTypes::SpecialFolder());
}

void Window1::UpdateButton2_Action() {
    const QStringList columns = Schema::PairedColumns(u'c');
    if (!LoadSingleRow(ListboxC1, QStringLiteral("System2"), columns)) return;
    for (const System2Setting& s : kSettings) {
        const int cell = int(columns.indexOf(QLatin1String(s.column)));
        (this->*s.box)->setChecked(ListboxC1->Cell(0, cell) == kOn);
        const QString value = ListboxC1->Cell(0, cell + 1);
        switch (s.value) {
        case Value::Level:
            LoadLevel(this->*s.slider, value);
            break;
        case Value::Path:
            if (!value.isEmpty() && value != kOff) (this->*s.field)->setText(value);
            break;
        case Value::DockSide: {
            const int side = value == QStringLiteral("1") ? 1 : value == QStringLiteral("2") ? 2 : 0;
            RadioButtonC07[size_t(side)]->setChecked(true);
            break;
        }
        }
    }
}

void Window1::SaveSystem2() {
    auto records = EditSingleRow(QStringLiteral("System2"));
    if (!records) return;
    for (const System2Setting& s : kSettings) {
        const QString column = QString::fromLatin1(s.column);
        records->SetField(column, Flag(this->*s.box));
        records->SetField(column + QStringLiteral("Num"), (this->*s.field)->text().trimmed());
    }
    WriteBack(*records);
}

RunSteps Window1::ReadSystem2() const {
    RunSteps steps;
    for (const System2Setting& s : kSettings) {
        if (!(this->*s.box)->isChecked()) continue;
        const QLineEdit* field = this->*s.field;
        switch (s.reading) {
        case Reading::SliderValue:
            steps.append({s.action, {QString::number((this->*s.slider)->value())}});
            break;
        case Reading::Tenths:
            steps.append({s.action, {Tenths(field)}});
            break;
        case Reading::ExistingItem:
            if (NamesExistingItem(field->text())) steps.append({s.action, {field->text()}});
            break;
        case Reading::DockSide:
            for (size_t side = 0; side < RadioButtonC07.size(); ++side) {
                if (RadioButtonC07[side]->isChecked()) {
                    steps.append({kDockSides[side], {}});
                    break;
                }
            }
            break;
        }
    }
    return steps;
}

// ---- Levels ----

void Window1::Timer1C_Action() {
    for (const System2Setting& s : kSettings)
        if (s.value == Value::Level) ClampLevel(this->*s.slider, this->*s.field);
}

// ---- Select All and Deselect all ----

void Window1::SelectButtonC1_Action() {
    SetAll(*this, kSettings, &System2Setting::box, true);
}

void Window1::DeselectButtonC1_Action() {
    SetAll(*this, kSettings, &System2Setting::box, false);
}

// ---- Page rules ----

void Window1::CheckBoxC06_Action() {
    if (CheckBoxC06->isChecked()) CheckBoxA08->setChecked(true);
}

void Window1::RadioButtonC07_Action(int index) {
    TextFieldC07->setText(QString::number(index));
}

// ---- Desktop picture ----

namespace {

void ReportMissingItem() {
    MessageBox::Show(QStringLiteral("An error occured\n\nThe file could not be found."));
}

// The drop's first item, or the empty text (after telling the user) when it can no longer be found.
QString FirstDroppedItem(const QStringList& items) {
    if (items.isEmpty()) return {};
    const QString item = Folders::GetFolderItem(items.first());
    if (item.isEmpty()) ReportMissingItem();
    return item;
}

} // namespace

QString Window1::GetExtension(const QString& item) {
    if (item.isEmpty()) return {};
    const QStringList pieces = QFileInfo(item).fileName().split(u'.');
    return pieces.size() >= 2 ? pieces.last() : QString();
}

void Window1::CanvasA01_DropObject(const QStringList& items) {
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
    Beep();
}

void Window1::CanvasA011_DropObject(const QStringList& items) {
    const QString folder = FirstDroppedItem(items);
    if (!folder.isEmpty()) TextFieldC05->setText(folder);
}

void Window1::CheckBoxC04a_Action() {
    // A momentary button: a tick empties the path and takes itself back at once.
    if (CheckBoxC04a->isChecked()) TextFieldC04->setText(QString());
    CheckBoxC04a->setChecked(false);
}

void Window1::CheckBoxC05a_Action() {
    if (CheckBoxC05a->isChecked()) TextFieldC05->setText(QString());
    CheckBoxC05a->setChecked(false);
}

void Window1::TextFieldC04_SelChange() {
    TextFieldC04->setToolTip(TextFieldC04->text());
}

void Window1::TextFieldC05_SelChange() {
    TextFieldC05->setToolTip(TextFieldC05->text());
}

void Window1::Timer1A_Action() {
    // A "Drop" box can clear only a path that still names something; a stale path stays shown.
    const std::pair<QLineEdit*, QCheckBox*> pairs[] = {{TextFieldC04, CheckBoxC04a},
                                                       {TextFieldC05, CheckBoxC05a}};
    for (const auto& [field, dropBox] : pairs)
        dropBox->setEnabled(!Folders::GetFolderItem(field->text()).isEmpty());
}

// The Apps page: three settings of the music player, each one row of the table below, from which the
// page is built, loaded, saved and read for the run.

#include "actions/TaskRunner.h"
#include "core/App.h"
#include "core/Schema.h"
#include "platform/ListBox.h"
#include "platform/Numbers.h"
#include "windows/Widgets.h"
#include "windows/main/Window1.h"
#include "windows/main/pages/PageKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

using namespace PageKit;
using namespace Widgets;

namespace {

// What a box's value is, and so how it is built, loaded and read.
enum class Value {
    None,    // the box alone
    Level,   // SliderF02 and its number field
    Encoder, // the encoder menu, mirrored in TextFieldF03
};

struct AppsSetting {
    QCheckBox* Window1::*box;
    const char* name;
    const char* caption;
    int top;                    // laid out at 670, 270 x 20, in window coordinates
    const char* column;         // its column of the myApps table; the value goes to column + "Num"
    QLineEdit* Window1::*field; // the field that holds the value, or null
    Value value;
    void (Window1::*rule)();
    const char* helpTag; // set when the window opens ("%1" is the program's title)
    ScriptCall action;   // what the run does when the box is ticked: with the value, if any
};

const AppsSetting kSettings[] = {
    {&Window1::CheckBoxF01, "CheckBoxF01", "Play music on iTunes", 60, "f01", nullptr, Value::None,
     &Window1::CheckBoxF01_Action,
     "If this checkbox is enabled, %1 will launch iTunes, which will start playing music",
     Actions::f01iTunesPlay},
    {&Window1::CheckBoxF02, "CheckBoxF02", "iTunes volume", 85, "f02", &Window1::TextFieldF02, Value::Level,
     &Window1::CheckBoxF02_Action, "Enable this checkbox to let %1 control iTune's output volume",
     Actions::f02iTunesVol},
    {&Window1::CheckBoxF03, "CheckBoxF03", "iTunes default encoder for importing...", 145, "f03",
     &Window1::TextFieldF03, Value::Encoder, &Window1::CheckBoxF03_Action,
     "Enable this checkbox to let %1 control iTune's default encoder for importing media files",
     Actions::f03iTunesEncoder},
};

QString EncoderName(const QString& code) {
    static const std::pair<const char*, const char*> encoders[] = {
        {"1", "AAC Encoder"}, {"2", "AIFF Encoder"}, {"3", "Lossless Encoder"},
        {"4", "MP3 Encoder"}, {"5", "WAV Encoder"},
    };
    for (const auto& [c, name] : encoders)
        if (code == QLatin1String(c)) return QString::fromLatin1(name);
    return {};
}

} // namespace

void Window1::BuildAppsPage(QWidget* page) {
    // The boxes first, then their values: the Tab key goes through them in that order.
    for (const AppsSetting& s : kSettings) {
        QCheckBox* box = MakeCheckBox(page, s.name, s.caption);
        RecordLayout(box, 670, s.top, 270, 20);
        connect(box, &QCheckBox::toggled, this, s.rule);
        this->*s.box = box;
    }

    const Level level = MakeLevel(page, "SliderF02", "TextFieldF02", 100, 2, 690, 110);
    SliderF02 = level.slider;
    TextFieldF02 = level.field;

    PopupMenuF03 = Named(new QComboBox(page), "PopupMenuF03");
    PopupMenuF03->addItems({QStringLiteral("- Choose one -"), QStringLiteral("AAC Encoder"),
                            QStringLiteral("AIFF Encoder"), QStringLiteral("Apple Lossless Encoder"),
                            QStringLiteral("MP3 Encoder"), QStringLiteral("WAV Encoder")});
    PopupMenuF03->setCurrentIndex(0);
    RecordLayout(PopupMenuF03, 690, 170, 200, 20);
    connect(PopupMenuF03, &QComboBox::currentIndexChanged, this, &Window1::PopupMenuF03_Change);
    TextFieldF03 = MakeHiddenField(page, "TextFieldF03");
    RecordLayout(TextFieldF03, 900, 170, 30, 22);

    Timer1F = StartTimer(this, "Timer1F", 500, [this] { Timer1F_Action(); });
}

void Window1::OpenAppsPage(const QString& title) {
    for (const AppsSetting& s : kSettings)
        (this->*s.box)->setToolTip(HelpTag(s.helpTag, title));
}

void Window1::UpdateButton6_Action() {
    const QStringList columns = Schema::PairedColumns(u'f');
    if (!LoadSingleRow(ListboxF1, QStringLiteral("myApps"), columns)) return;
    for (const AppsSetting& s : kSettings) {
        const int cell = int(columns.indexOf(QLatin1String(s.column)));
        (this->*s.box)->setChecked(ListboxF1->Cell(0, cell) == kOn);
        const QString value = ListboxF1->Cell(0, cell + 1);
        if (s.value == Value::Level) {
            LoadLevel(SliderF02, value);
        } else if (s.value == Value::Encoder) {
            const int index = value.isEmpty() ? 0 : ToInt32(Val(value.trimmed()));
            PopupMenuF03->setCurrentIndex(std::clamp(index, 0, PopupMenuF03->count() - 1));
        }
    }
}

void Window1::SaveMyApps() {
    auto records = EditSingleRow(QStringLiteral("myApps"));
    if (!records) return;
    for (const AppsSetting& s : kSettings) {
        const QString column = QString::fromLatin1(s.column);
        records->SetField(column, Flag(this->*s.box));
        if (s.field) records->SetField(column + QStringLiteral("Num"), (this->*s.field)->text().trimmed());
    }
    WriteBack(*records);
}

RunSteps Window1::ReadApps() const {
    RunSteps steps;
    for (const AppsSetting& s : kSettings) {
        if (!(this->*s.box)->isChecked()) continue;
        switch (s.value) {
        case Value::None:
            steps.append({s.action, {}});
            break;
        case Value::Level:
            steps.append({s.action, {(this->*s.field)->text()}});
            break;
        case Value::Encoder:
            if (const QString encoder = EncoderName((this->*s.field)->text()); !encoder.isEmpty())
                steps.append({s.action, {encoder}});
            break;
        }
    }
    return steps;
}

void Window1::Timer1F_Action() {
    ClampLevel(SliderF02, TextFieldF02);
}

// ---- Page rules ----

void Window1::CheckBoxF01_Action() {
    if (CheckBoxF01->isChecked()) CheckBoxA01b->setChecked(false);
}

void Window1::CheckBoxF02_Action() {
    if (CheckBoxF02->isChecked()) CheckBoxA01b->setChecked(false);
}

void Window1::CheckBoxF03_Action() {
    if (CheckBoxF03->isChecked()) CheckBoxA01b->setChecked(false);
}

void Window1::PopupMenuF03_Change() {
    const int index = PopupMenuF03->currentIndex();
    if (index >= 0 && index <= 5) TextFieldF03->setText(QString::number(index));
}

// One run of every configured task, in its fixed order.

#include "actions/AutoRunThread.h"
#include "actions/ScriptActions.h"
#include "core/App.h"
#include "platform/DesktopServices.h"
#include "platform/Folders.h"
#include "platform/ListBox.h"
#include "platform/Text.h"
#include "windows/main/Window1.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSoundEffect>
#include <array>

namespace {

const QString kOn = QStringLiteral("1");

// A path as the lists and the desktop-picture fields hold it names an item only when it is an
// absolute path to something that exists.
bool ItemExists(const QString& path) {
    return !Folders::GetFolderItem(path).isEmpty();
}

// The brightness and magnification fields hold 0 ... 10; the system takes 0 ... 1.
QString LevelOf(const QLineEdit* field) {
    return LevelText(Val(field->text()) / 10.0);
}

QString EncoderName(const QString& code) {
    static const std::pair<const char*, const char*> encoders[] = {
        {"1", "AAC Encoder"}, {"2", "AIFF Encoder"}, {"3", "Lossless Encoder"},
        {"4", "MP3 Encoder"}, {"5", "WAV Encoder"},
    };
    for (const auto& [c, name] : encoders)
        if (code == QLatin1String(c)) return QString::fromLatin1(name);
    return {};
}

// A switch on the System1 page: an on/off step runs one of its two actions on every run, a one-shot
// step (no off action) only when its box is ticked.
struct System1Step {
    QCheckBox* Window1::*box;
    void (*on)(const ActionArguments&);
    void (*off)(const ActionArguments&);
};

const System1Step kSystem1Steps[] = {
    {&Window1::CheckBoxA22, Actions::a22UnivAccessZoom_on, Actions::a22UnivAccessZoom_off},
    {&Window1::CheckBoxA25, Actions::a25MenuBarAnalogDig_on, Actions::a25MenuBarAnalogDig_off},
    {&Window1::CheckBoxA27, Actions::a27MenuBarClock24Hr_on, Actions::a27MenuBarClock24Hr_off},
    {&Window1::CheckBoxA28, Actions::a28MenuBarClockFlash_on, Actions::a28MenuBarClockFlash_off},
    {&Window1::CheckBoxA29, Actions::a29MenuBarShowDay_on, Actions::a29MenuBarShowDay_off},
    {&Window1::CheckBoxA30, Actions::a30MenuBarDisplaySecs_on, Actions::a30MenuBarDisplaySecs_off},
    {&Window1::CheckBoxA01a, Actions::a01RevealInvisible_a, nullptr},
    {&Window1::CheckBoxA01b, Actions::a01HideInvisible_b, nullptr},
    {&Window1::CheckBoxA02, Actions::a02WinDoubleMin_on, Actions::a02WinDoubleMin_off},
    {&Window1::CheckBoxA04, Actions::a04Trash, nullptr},
    {&Window1::CheckBoxA05, Actions::a05TrashWarn_on, Actions::a05TrashWarn_off},
    {&Window1::CheckBoxA07, Actions::a07DockHide_on, Actions::a07DockHide_off},
    {&Window1::CheckBoxA08, Actions::a08DockMagnify_on, Actions::a08DockMagnify_off},
    {&Window1::CheckBoxA09, Actions::a09DockAnimate_on, Actions::a09DockAnimate_off},
    {&Window1::CheckBoxA03, Actions::a03Trash_secure, nullptr},
    {&Window1::CheckBoxA06, Actions::a06SoftUpdate, nullptr},
    {&Window1::CheckBoxA10, Actions::a10ScreenSaver, nullptr},
    {&Window1::CheckBoxA11, Actions::a11VolumeMute_on, Actions::a11VolumeMute_off},
};

class TaskRun {
public:
    TaskRun(class Window1& w, bool onThread) : w_(w), onThread_(onThread) {}

    void Perform() {
        Start();
        try {
            Urls();
            Apps();
            Labels();
            OpenFolders();
            LaunchApplications();
            System2();
            System1();
            Chime();
            End();
            Actions::LaunchSelf();
        } catch (const std::exception& error) {
            // A run that cannot go on still leaves the window usable: the busy flag and the lists come
            // back as after a whole run, and the user learns where it stopped.
            End();
            ReportProgramError(error, QStringLiteral("The run stopped before its end:"));
        }
    }

private:
    void Start() {
        w_.ProgressField1->setText(kOn);
        for (ListBox* list : Lists())
            list->setEnabled(false);
    }

    void End() {
        w_.ProgressField1->setText(QStringLiteral("0"));
        for (ListBox* list : Lists())
            list->setEnabled(true);
    }

    std::array<ListBox*, 4> Lists() const { return {w_.ListboxB1, w_.ListboxD1, w_.ListboxE1, w_.ListboxG1}; }

    // Goes through the list's rows, reading the row count again before each, so that rows removed
    // meanwhile shorten the loop. Only ticked rows with a path or address are acted on, and with the
    // item test only those whose path names an existing item.
    template <typename Act> void ListLoop(ListBox* list, bool itemTest, Act act) {
        for (int row = 0; row <= list->ListCount() - 1; ++row) {
            const QString address = list->Cell(row, 3);
            if (list->CellCheck(row, 1) && !address.isEmpty() && (!itemTest || ItemExists(address)))
                act(row, address);
            SwitchPoint();
        }
    }

    // A run started by the auto-run thread lets the interface take its turn after every list row.
    void SwitchPoint() {
        if (onThread_) QCoreApplication::processEvents();
    }

    void Urls() {
        ListLoop(w_.ListboxG1, false, [](int, const QString& url) { DesktopServices::OpenUrl(url); });
    }

    void Apps() {
        if (w_.CheckBoxF01->isChecked()) Actions::f01iTunesPlay();
        if (w_.CheckBoxF02->isChecked()) Actions::f02iTunesVol({w_.TextFieldF02->text()});
        if (w_.CheckBoxF03->isChecked()) {
            const QString encoder = EncoderName(w_.TextFieldF03->text());
            if (!encoder.isEmpty()) Actions::f03iTunesEncoder({encoder});
        }
    }

    void Labels() {
        ListBox* list = w_.ListboxE1;
        ListLoop(list, true, [list](int row, const QString& path) {
            Actions::FLabeling({path, list->Cell(row, 5)});
        });
    }

    void OpenFolders() {
        ListLoop(w_.ListboxB1, true, [](int, const QString& path) { DesktopServices::Launch(path); });
    }

    void LaunchApplications() {
        ListLoop(w_.ListboxD1, true,
                 [](int, const QString& path) { DesktopServices::LaunchApplication(path); });
    }

    void System2() {
        // The volumes come from the sliders, the brightness and the magnification from their fields.
        if (w_.CheckBoxC01->isChecked()) Actions::c01OutVolume({QString::number(w_.SliderC01->value())});
        if (w_.CheckBoxC08->isChecked()) Actions::c08InVolume({QString::number(w_.SliderC08->value())});
        if (w_.CheckBoxC09->isChecked()) Actions::c09AlertVolume({QString::number(w_.SliderC09->value())});
        if (w_.CheckBoxC02->isChecked()) ScriptActions::SetBrightness(LevelOf(w_.TextFieldC02));
        if (w_.CheckBoxC04->isChecked()) {
            const QString picture = w_.TextFieldC04->text();
            if (ItemExists(picture)) Actions::c04DeskPict({picture});
        }
        if (w_.CheckBoxC05->isChecked()) {
            const QString folder = w_.TextFieldC05->text();
            if (ItemExists(folder)) Actions::c05DeskPictFolder({folder});
        }
        if (w_.CheckBoxC06->isChecked()) Actions::c06DockMagnifySize({LevelOf(w_.TextFieldC06)});
        if (w_.CheckBoxC07->isChecked()) {
            if (w_.RadioButtonC07[0]->isChecked())
                Actions::c07DockPosition1();
            else if (w_.RadioButtonC07[1]->isChecked())
                Actions::c07DockPosition2();
            else if (w_.RadioButtonC07[2]->isChecked())
                Actions::c07DockPosition3();
        }
    }

    void System1() {
        // VoiceOver is left alone unless the page says to manage it.
        if (w_.CheckBoxA21->isChecked()) {
            if (w_.CheckBoxA21a->isChecked())
                Actions::a21UnivAccessVoiceOver_on();
            else
                Actions::a21UnivAccessVoiceOver_off();
        }
        for (const System1Step& step : kSystem1Steps) {
            if ((w_.*step.box)->isChecked())
                step.on({});
            else if (step.off)
                step.off({});
        }
    }

    void Chime() {
        // A chime that could not be loaded at start-up is left out rather than stopping the run.
        if (::App().MyValue10 == 1 && ::App().MySound1) ::App().MySound1->play();
    }

    class Window1& w_;
    const bool onThread_;
};

} // namespace

void Window1::RunButton1_Action() {
    // A push while a run is in progress (auto run reaching its push, or the toolbar during a run's
    // pause at a list row) starts no second run to interleave with the first.
    if (ProgressField1->text() == kOn) return;
    TaskRun(*this, ThreadA1 && ThreadA1->IsPushing()).Perform();
}

// The System1 page: twenty switches of the system, each one row of the table below, from which the
// page is built, loaded, saved, selected all and read for the run.

#include "actions/TaskRunner.h"
#include "core/App.h"
#include "core/Schema.h"
#include "platform/ListBox.h"
#include "windows/Widgets.h"
#include "windows/main/Window1.h"
#include "windows/main/pages/PageKit.h"

#include <QCheckBox>
#include <QPushButton>
#include <algorithm>
#include <vector>

using namespace PageKit;
using namespace Widgets;

namespace {

// One box of the page. The table of these drives all of the page's work. Building, help tags,
// loading, saving, Select All and Deselect all follow the table's order, while a run follows run.
struct System1Box {
    QCheckBox* Window1::*member;
    const char* name;
    const char* caption;
    int left, top;           // laid out 270 x 20, in window coordinates
    const char* column;      // its column of the System1 table
    void (Window1::*rule)(); // the handler of its changes, or null
    const char* helpTag;     // set when the window opens ("%1" is the program's title), or null
    // Its place in a run's System1 step (0: none of its own). The run takes the on action when the box
    // is ticked and the off action when it is not; a one-shot has no off action. With a gate, the box
    // counts only while the gate is ticked.
    int run;
    // The script calls of the box's two states. off is null for a one-shot, which then adds
    // nothing to a run while unticked.
    ScriptCall on, off;
    // The box whose tick lets this one count in a run. Only CheckBoxA21a has one, CheckBoxA21.
    QCheckBox* Window1::*gate = nullptr;
};

// In the order the page is built, loaded and selected.
const System1Box kBoxes[] = {
    {&Window1::CheckBoxA01a, "CheckBoxA01a", "Reveal invisible files", 670, 60, "a01a",
     &Window1::CheckBoxA01a_Action,
     "If this checkbox is enabled, all invisible files and folders will be revealed system-wide", 8,
     Actions::a01RevealInvisible_a, nullptr},
    {&Window1::CheckBoxA01b, "CheckBoxA01b", "Hide invisible files", 670, 85, "a01b",
     &Window1::CheckBoxA01b_Action,
     "If this checkbox is enabled, all invisible files and folders that have been revealed will be put "
     "back to hidden system-wide",
     9, Actions::a01HideInvisible_b, nullptr},
    {&Window1::CheckBoxA02, "CheckBoxA02", "Minimize window (double-click) on/off", 670, 110, "a02",
     &Window1::CheckBoxA02_Action,
     "If this checkbox is enabled, double-clicking on a window will minimize it", 10,
     Actions::a02WinDoubleMin_on, Actions::a02WinDoubleMin_off},
    {&Window1::CheckBoxA03, "CheckBoxA03", "Clear trash - Secure *", 670, 160, "a03",
     &Window1::CheckBoxA03_Action, "If this checkbox is enabled, %1 will secure-empty Trash", 16,
     Actions::a03Trash_secure, nullptr},
    {&Window1::CheckBoxA04, "CheckBoxA04", "Clear trash", 670, 135, "a04", &Window1::CheckBoxA04_Action,
     "If this checkbox is enabled, %1 will empty Trash", 11, Actions::a04Trash, nullptr},
    {&Window1::CheckBoxA05, "CheckBoxA05", "Warn before emptying Trash on/off", 670, 185, "a05",
     &Window1::CheckBoxA05_Action,
     "If you enable this checkbox, the System will display a confirmation window every time you try to "
     "empty Trash",
     12, Actions::a05TrashWarn_on, Actions::a05TrashWarn_off},
    {&Window1::CheckBoxA06, "CheckBoxA06", "Run Software Update", 670, 210, "a06", nullptr,
     "If this checkbox is enabled, %1 will run Software Update to see if there are any Apple software "
     "updates are available",
     17, Actions::a06SoftUpdate, nullptr},
    {&Window1::CheckBoxA07, "CheckBoxA07", "Auto-hide the dock on/off", 670, 235, "a07",
     &Window1::CheckBoxA07_Action, nullptr, 13, Actions::a07DockHide_on, Actions::a07DockHide_off},
    {&Window1::CheckBoxA08, "CheckBoxA08", "Magnify dock icons on/off", 670, 260, "a08", nullptr,
     "Enable this checkbox to turn on Dock's magnification function", 14, Actions::a08DockMagnify_on,
     Actions::a08DockMagnify_off},
    {&Window1::CheckBoxA09, "CheckBoxA09", "Animate application in dock on/off", 670, 285, "a09", nullptr,
     "Enable this checkbox to turn on Dock's animation function", 15, Actions::a09DockAnimate_on,
     Actions::a09DockAnimate_off},
    {&Window1::CheckBoxA10, "CheckBoxA10", "Start screen saver", 670, 310, "a10", nullptr,
     "If this checkbox is enabled, %1 will run System's screen saver in the end", 18, Actions::a10ScreenSaver,
     nullptr},
    {&Window1::CheckBoxA11, "CheckBoxA11", "Output volume mute on/off", 950, 235, "a11",
     &Window1::CheckBoxA11_Action, "If this checkbox is enabled, the output volume will be put to mute", 19,
     Actions::a11VolumeMute_on, Actions::a11VolumeMute_off},
    // VoiceOver is managed only while its first box is ticked; the second says on or off.
    {&Window1::CheckBoxA21, "CheckBoxA21", "Enable UA VoiceOver on/off", 950, 310, "a21",
     &Window1::CheckBoxA21_Action, nullptr, 0, nullptr, nullptr},
    {&Window1::CheckBoxA21a, "CheckBoxA21a", "UA VoiceOver on/off *", 950, 60, "a21a", nullptr,
     "Enable this checkbox to turn on VoiceOver in Preferences > Universal Acces (See User's Guide for "
     "more information)",
     1, Actions::a21UnivAccessVoiceOver_on, Actions::a21UnivAccessVoiceOver_off, &Window1::CheckBoxA21},
    {&Window1::CheckBoxA22, "CheckBoxA22", "UA Zoom on/off", 950, 85, "a22", nullptr,
     "Enable this checkbox to turn on Zoom in Preferences > Universal Access", 2,
     Actions::a22UnivAccessZoom_on, Actions::a22UnivAccessZoom_off},
    {&Window1::CheckBoxA25, "CheckBoxA25", "Date/Time Digital on/off", 950, 110, "a25", nullptr,
     "Enable this checkbox to display the System clock in the digital form, disable it to display an "
     "analog clock",
     3, Actions::a25MenuBarAnalogDig_on, Actions::a25MenuBarAnalogDig_off},
    {&Window1::CheckBoxA27, "CheckBoxA27", "Date/Time 24 hours on/off", 950, 135, "a27", nullptr,
     "Enable this checkbox to display the number of hours in the 24-hour form", 4,
     Actions::a27MenuBarClock24Hr_on, Actions::a27MenuBarClock24Hr_off},
    {&Window1::CheckBoxA28, "CheckBoxA28", "Date/Time Flash time separators on/off", 950, 160, "a28", nullptr,
     "Enable this checkbox to flash separators", 5, Actions::a28MenuBarClockFlash_on,
     Actions::a28MenuBarClockFlash_off},
    {&Window1::CheckBoxA29, "CheckBoxA29", "Date/Time Show day of the week on/off", 950, 185, "a29",
     &Window1::CheckBoxA29_Action, nullptr, 6, Actions::a29MenuBarShowDay_on, Actions::a29MenuBarShowDay_off},
    {&Window1::CheckBoxA30, "CheckBoxA30", "Date/Time Display seconds", 950, 210, "a30",
     &Window1::CheckBoxA30_Action, nullptr, 7, Actions::a30MenuBarDisplaySecs_on,
     Actions::a30MenuBarDisplaySecs_off},
};

// The boxes that act in a run, in the run's order.
const std::vector<const System1Box*>& RunOrder() {
    // Built once, on the first call. Boxes with run 0 (only CheckBoxA21) are dropped and the rest
    // are sorted by run, so a run's order differs from the page's. With the numbers shown, a run
    // starts with CheckBoxA21a (1), Zoom (2) and the clock boxes (3 to 7), then A01a, A01b and A02
    // (8 to 10). It ends with A03 (16), A06, A10 and A11 (19).
    static const std::vector<const System1Box*> order = [] {
        std::vector<const System1Box*> boxes;
        for (const System1Box& b : kBoxes)
            if (b.run > 0) boxes.push_back(&b);
        std::stable_sort(boxes.begin(), boxes.end(),
                         [](const System1Box* a, const System1Box* b) { return a->run < b->run; });
        return boxes;
    }();
    return order;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
    return Named(new QPushButton(QString::fromLatin1(caption), parent), name);
}

} // namespace

void Window1::BuildSystem1Page(QWidget* page) {
    for (const System1Box& b : kBoxes) {
        QCheckBox* box = MakeCheckBox(page, b.name, b.caption);
        RecordLayout(box, b.left, b.top, 270, 20);
        // Only boxes with a rule get a toggled handler. So ticking CheckBoxA06, A08, A09, A10,
        // A21a, A22, A25, A27 or A28 changes no other box.
        if (b.rule) connect(box, &QCheckBox::toggled, this, b.rule);
        this->*b.member = box;
    }
    // CheckBoxA21a starts disabled to match CheckBoxA21, which starts unticked; from then on
    // CheckBoxA21_Action enables it.
    CheckBoxA21a->setEnabled(false);

    SelectButtonA1 = MakeButton(page, "SelectButtonA1", "Select All");
    DeselectButtonA1 = MakeButton(page, "DeselectButtonA1", "Deselect all");
    RecordLayout(SelectButtonA1, 670, 350, 86, 20);
    RecordLayout(DeselectButtonA1, 768, 350, 86, 20);
    connect(SelectButtonA1, &QPushButton::clicked, this, &Window1::SelectButtonA1_Action);
    connect(DeselectButtonA1, &QPushButton::clicked, this, &Window1::DeselectButtonA1_Action);
}

void Window1::OpenSystem1Page(const QString& title) {
    for (const System1Box& b : kBoxes)
        if (b.helpTag) (this->*b.member)->setToolTip(HelpTag(b.helpTag, title));
}

void Window1::UpdateButton1_Action() {
    const QStringList columns = Schema::System1Columns();
    // With no row, the page keeps what it already shows.
    if (!LoadSingleRow(ListboxA1, QStringLiteral("System1"), columns)) return;
    // A cell of "1" ticks the box and anything else clears it. setChecked runs a box's rule only
    // when its state changes, in table order, so the rules win over the stored row. For example, a
    // row with both a01a and a01b at "1" ends with only CheckBoxA01b ticked. CheckBoxA21 comes
    // before A21a, so when A21 turns ticked here, A21a is enabled before its own cell is applied.
    for (const System1Box& b : kBoxes)
        (this->*b.member)
            ->setChecked(ListboxA1->Cell(0, int(columns.indexOf(QLatin1String(b.column)))) == kOn);
}

void Window1::SaveSystem1() {
    auto records = EditSingleRow(QStringLiteral("System1"));
    // Nothing is saved when the row cannot be read or the table is empty.
    if (!records) return;
    for (const System1Box& b : kBoxes)
        records->SetField(QString::fromLatin1(b.column), Flag(this->*b.member));
    WriteBack(*records);
}

RunSteps Window1::ReadSystem1() const {
    RunSteps steps;
    for (const System1Box* b : RunOrder()) {
        // A gated box whose gate is unticked adds neither action. With CheckBoxA21 unticked,
        // VoiceOver gets no step. With A21 ticked and A21a unticked, VoiceOver's off action is
        // added.
        if (b->gate && !(this->*b->gate)->isChecked()) continue;
        // A ticked box adds its on action. An unticked box adds its off action, or nothing for a
        // one-shot such as CheckBoxA03. No step carries arguments.
        if ((this->*b->member)->isChecked())
            steps.append({b->on, {}});
        else if (b->off)
            steps.append({b->off, {}});
    }
    return steps;
}

// ---- Select All and Deselect all ----

void Window1::SelectButtonA1_Action() {
    // Boxes are ticked in table order, and each box's rule runs before the next box is set, so the
    // rules win. CheckBoxA01b's rule clears A01a, CheckBoxA04's clears A03, and CheckBoxA05's
    // clears A03 and A04. The page ends with every box ticked except CheckBoxA01a, A03 and A04.
    // CheckBoxA21 is ticked before A21a, so A21a is enabled by the time it is ticked.
    SetAll(*this, kBoxes, &System1Box::member, true);
}

void Window1::DeselectButtonA1_Action() {
    // Clearing CheckBoxA21 disables and clears CheckBoxA21a before A21a's own turn. No rule ticks
    // a box, so every box ends unticked.
    SetAll(*this, kBoxes, &System1Box::member, false);
}

// ---- Page rules ----

void Window1::CheckBoxA01a_Action() {
    // CheckBoxA01a and A01b exclude each other. Clearing the other box runs its rule too, which
    // does nothing for an unticked box, so the change does not cascade back.
    if (CheckBoxA01a->isChecked()) CheckBoxA01b->setChecked(false);
}

void Window1::CheckBoxA01b_Action() {
    if (CheckBoxA01b->isChecked()) CheckBoxA01a->setChecked(false);
}

void Window1::CheckBoxA02_Action() {
    // Ticking CheckBoxA02 or CheckBoxA11 clears CheckBoxA01a; CheckBoxA01b is left as it is.
    if (CheckBoxA02->isChecked()) CheckBoxA01a->setChecked(false);
}

void Window1::CheckBoxA11_Action() {
    if (CheckBoxA11->isChecked()) CheckBoxA01a->setChecked(false);
}

void Window1::CheckBoxA03_Action() {
    // CheckBoxA03, A04 and A05 allow only one of the three. Ticking any one clears the other two,
    // whose rules then stop at this check. Unticking one changes nothing.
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
        // Clearing CheckBoxA21 also clears CheckBoxA21a, so A21a is unticked whenever A21 enables
        // it again.
        CheckBoxA21a->setEnabled(false);
        CheckBoxA21a->setChecked(false);
    }
}

void Window1::CheckBoxA07_Action() {
    // The tag is set on every toggle, either way. So the box has none until its state first
    // changes, by a click, a load or Select All; the same holds for A29 and A30.
    CheckBoxA07->setToolTip(QStringLiteral("Enable this checkbox to turn on Dock's Auto-hide function"));
}

void Window1::CheckBoxA29_Action() {
    CheckBoxA29->setToolTip(QStringLiteral(
        "Enable this checkbox to display the day of the week before the time on the menu bar"));
}

void Window1::CheckBoxA30_Action() {
    CheckBoxA30->setToolTip(QStringLiteral("Enable this checkbox to display the number of seconds"));
}

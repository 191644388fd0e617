// The System1, System2 and Apps pages of the main window, driven with the mouse and the keyboard: the
// rules between their boxes, the level fields and their clamping, the layout, and the desktop-picture
// drop boxes with real drops of real files.

#include "TestKit.h"

#include "platform/Beep.h"
#include "resources/Pictures.h"
#include "windows/main/DropBox.h"
#include "windows/main/Window1.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QUrl>

using namespace TestKit;

namespace {

// The message the window's dialogs show when a dropped item has disappeared before it is handled;
// vanishedDropItem expects it once per drop.
const QString kMissing = QStringLiteral("An error occured\n\nThe file could not be found.");

// A control by name; "RadioButtonC07[2]" names a member of the radio-button array.
QWidget* Control(const QString& name) {
    // The window is fetched anew on each call, so a control is always looked up in the window of
    // the current launch.
    class Window1& w = Window1();
    // The index is the single character at position 15, just after the 15-character prefix, so
    // "RadioButtonC07[2]" gives member 2; only one digit is read.
    if (name.startsWith(QLatin1String("RadioButtonC07[")))
        return w.RadioButtonC07[size_t(name.at(15).digitValue())];
    // findChild searches the whole widget tree by objectName; a null result makes the caller's
    // QVERIFY fail, and the warning names the control.
    QWidget* control = w.findChild<QWidget*>(name);
    if (!control) qWarning("no control %s", qPrintable(name));
    return control;
}

// Brings the control's page to the front, as clicking its tab does.
void ShowPageOf(QWidget* control) {
    // Any control is a descendant of one page, so the walk up its parents stops at the first
    // widget the panel knows as a page.
    QTabWidget* panel = Window1().TabPanel1;
    for (QWidget* page = control; page; page = page->parentWidget()) {
        // indexOf gives -1 for widgets that are not pages, so the walk goes on past them; a
        // control on no page leaves the current tab as it is.
        if (const int index = panel->indexOf(page); index >= 0) {
            panel->setCurrentIndex(index);
            return;
        }
    }
}

// A click where the user would click: on a box's tick mark, in the middle of anything else.
void Click(QWidget* control) {
    // The page is brought to the front first, so the control is clicked on the page the user would
    // see.
    ShowPageOf(control);
    // Check boxes and radio buttons are clicked 8 pixels in from the left, half way down, where
    // their tick mark is: a 20-pixel-high box is clicked at (8, 10).
    const bool box = qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control);
    QTest::mouseClick(control, Qt::LeftButton, {},
                      box ? QPoint(8, control->height() / 2) : control->rect().center());
}

// The names of every ticked check box of the window, on any page, sorted so that the order of the
// widget tree does not matter; radio buttons are not counted.
QStringList Ticked() {
    QStringList ticked;
    for (QCheckBox* box : Window1().findChildren<QCheckBox*>())
        if (box->isChecked()) ticked << box->objectName();
    ticked.sort();
    return ticked;
}

// Drags items from the file manager onto a box and lets go. Returns whether the box took the drag
// when it entered, and whether it accepted the drop.
std::pair<bool, bool> Drop(QWidget* box, const QStringList& paths) {
    // The items travel as local-file URLs, as a file manager offers them.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint at = box->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Both events are delivered at once with sendEvent, with no drag-move between them, at the
    // centre of the box.
    QCoreApplication::sendEvent(box, &enter);
    // The drop is sent even when the enter was refused, so a test also sees what the box does with
    // a drop it never took.
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &drop);
    // Each flag is read after the box's handler ran, so it tells whether the handler accepted that
    // event.
    return {enter.isAccepted(), drop.isAccepted()};
}

// Makes a file, or a folder for a name that ends in "/", under the home's "drop" folder.
QString MakeItem(const Home& home, const QString& name) {
    // The path keeps any trailing "/" here; for a folder it is stripped below.
    const QString path = home.Path(QStringLiteral("drop/") + name);
    if (name.endsWith(u'/')) {
        QDir().mkpath(path);
        // cleanPath drops the trailing "/", so "Pictures/" gives a path ending in "drop/Pictures",
        // the form the tests expect the path field to show.
        return QDir::cleanPath(path);
    }
    // The "drop" folder is made first, as the file cannot be opened in a folder that does not
    // exist.
    QDir().mkpath(home.Path(QStringLiteral("drop")));
    QFile file(path);
    // The file gets seven bytes of text; if it cannot be opened, the path is returned without a
    // file behind it.
    if (file.open(QIODevice::WriteOnly)) file.write("picture");
    return path;
}

} // namespace

// Each test function launches the window itself from a fresh Home and quits it in cleanup, while
// beeps_ counts every beep made during one test function or one data row.
class TestPages : public QObject {
    Q_OBJECT

    int beeps_ = 0;

private slots:
    // Runs before every test function and every data row, so each row starts with no beeps
    // counted.
    void init() {
        beeps_ = 0;
        SetBeepHandler([this] { ++beeps_; });
    }
    void cleanup() {
        // The handler is removed before Quit, so nothing calls the lambda that captures this test
        // once the row is over.
        SetBeepHandler(nullptr);
        Quit();
    }

    void pageRules_data() {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("ticked"); // every ticked box of the window afterwards
        QTest::addColumn<bool>("voiceOverEnabled");
        // The boxes ticked after Select All on System1: only one of each pair that rule each other
        // out is present, A01b but not A01a, and A05 but neither A03 nor A04.
        const QStringList allOfSystem1 = {
            "CheckBoxA01b", "CheckBoxA02", "CheckBoxA05", "CheckBoxA06", "CheckBoxA07",  "CheckBoxA08",
            "CheckBoxA09",  "CheckBoxA10", "CheckBoxA11", "CheckBoxA21", "CheckBoxA21a", "CheckBoxA22",
            "CheckBoxA25",  "CheckBoxA27", "CheckBoxA28", "CheckBoxA29", "CheckBoxA30"};
        // CheckBoxA08 lives on System1 but is listed because Select All ticks C06, and C06 ticks
        // A08, as the magnification rows show.
        const QStringList allOfSystem2 = {"CheckBoxA08", "CheckBoxC01", "CheckBoxC02",
                                          "CheckBoxC04", "CheckBoxC05", "CheckBoxC06",
                                          "CheckBoxC07", "CheckBoxC08", "CheckBoxC09"};

        // In each pair that rules each other out, the box clicked last is the one left ticked.
        QTest::newRow("reveal unticks hide")
            << QStringList{"CheckBoxA01b", "CheckBoxA01a"} << QStringList{"CheckBoxA01a"} << false;
        QTest::newRow("hide unticks reveal")
            << QStringList{"CheckBoxA01a", "CheckBoxA01b"} << QStringList{"CheckBoxA01b"} << false;
        // Minimize and mute untick reveal, but the row "reveal leaves minimize and mute" shows
        // that the rule only runs one way.
        QTest::newRow("minimize unticks reveal")
            << QStringList{"CheckBoxA01a", "CheckBoxA02"} << QStringList{"CheckBoxA02"} << false;
        QTest::newRow("mute unticks reveal")
            << QStringList{"CheckBoxA01a", "CheckBoxA11"} << QStringList{"CheckBoxA11"} << false;
        QTest::newRow("reveal leaves minimize and mute")
            << QStringList{"CheckBoxA02", "CheckBoxA11", "CheckBoxA01a"}
            << QStringList{"CheckBoxA01a", "CheckBoxA02", "CheckBoxA11"} << false;
        // Secure unticks both trash and warning at once.
        QTest::newRow("secure unticks trash and warning")
            << QStringList{"CheckBoxA04", "CheckBoxA05", "CheckBoxA03"} << QStringList{"CheckBoxA03"}
            << false;
        QTest::newRow("trash unticks secure")
            << QStringList{"CheckBoxA03", "CheckBoxA04"} << QStringList{"CheckBoxA04"} << false;
        QTest::newRow("warning unticks trash")
            << QStringList{"CheckBoxA04", "CheckBoxA05"} << QStringList{"CheckBoxA05"} << false;
        // Unticking a box runs no rule on the others: after two clicks on A05, A06 alone stays
        // ticked.
        QTest::newRow("unticking one trash box leaves the rest")
            << QStringList{"CheckBoxA05", "CheckBoxA06", "CheckBoxA05"} << QStringList{"CheckBoxA06"}
            << false;
        // addRow builds each row's name from the box name, as in "CheckBoxF01 unticks hide".
        for (const char* apps : {"CheckBoxF01", "CheckBoxF02", "CheckBoxF03"})
            QTest::addRow("%s unticks hide", apps)
                << QStringList{"CheckBoxA01b", apps} << QStringList{apps} << false;
        QTest::newRow("hide leaves the Apps boxes") << QStringList{"CheckBoxF01", "CheckBoxA01b"}
                                                    << QStringList{"CheckBoxA01b", "CheckBoxF01"} << false;
        // A box on System2 ticks one on System1, so Ticked looks across all pages.
        QTest::newRow("magnification size ticks magnify")
            << QStringList{"CheckBoxC06"} << QStringList{"CheckBoxA08", "CheckBoxC06"} << false;
        QTest::newRow("unticking magnification size leaves magnify")
            << QStringList{"CheckBoxC06", "CheckBoxC06"} << QStringList{"CheckBoxA08"} << false;
        // CheckBoxA21a is disabled at launch, so the click does nothing and the last column stays
        // false.
        QTest::newRow("voiceover cannot be clicked behind its gate")
            << QStringList{"CheckBoxA21a"} << QStringList{} << false;
        QTest::newRow("gate opens voiceover") << QStringList{"CheckBoxA21a", "CheckBoxA21", "CheckBoxA21a"}
                                              << QStringList{"CheckBoxA21", "CheckBoxA21a"} << true;
        // Unticking A21 both unticks A21a and disables it again.
        QTest::newRow("closing the gate unticks voiceover")
            << QStringList{"CheckBoxA21", "CheckBoxA21a", "CheckBoxA21"} << QStringList{} << false;
        QTest::newRow("Select All on System1")
            << QStringList{"CheckBoxA01a", "CheckBoxA03", "SelectButtonA1"} << allOfSystem1 << true;
        // Deselect all on System1 unticks only System1's boxes, leaving C01 and F01 ticked.
        QTest::newRow("Deselect all on System1 leaves the other pages")
            << QStringList{"CheckBoxF01", "CheckBoxC01", "SelectButtonA1", "DeselectButtonA1"}
            << QStringList{"CheckBoxC01", "CheckBoxF01"} << false;
        QTest::newRow("Select All on System2") << QStringList{"SelectButtonC1"} << allOfSystem2 << false;
        // A08 stays ticked because it belongs to System1, which Deselect all on System2 does not
        // touch.
        QTest::newRow("Deselect all on System2 leaves magnify")
            << QStringList{"SelectButtonC1", "DeselectButtonC1"} << QStringList{"CheckBoxA08"} << false;
    }
    void pageRules() {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, ticked);
        QFETCH(bool, voiceOverEnabled);
        Home home;
        // Launch yields an empty optional on success, as backdrops shows, so a value here fails
        // the row.
        QVERIFY(!Launch());
        for (const QString& name : clicks) {
            QWidget* control = Control(name);
            QVERIFY(control);
            Click(control);
        }
        // The expected list is sorted because Ticked sorts the window's names.
        ticked.sort();
        QCOMPARE(Ticked(), ticked);
        // The enabled state of A21a is checked too, as Select All and the A21 rows change it.
        QCOMPARE(Window1().CheckBoxA21a->isEnabled(), voiceOverEnabled);
    }

    // Three boxes of System1 get their help tag from their first change on, whichever way it goes.
    void helpTagsFromFirstChange() {
        Home home;
        QVERIFY(!Launch());
        const std::pair<QCheckBox*, QString> boxes[] = {
            {Window1().CheckBoxA07, "Enable this checkbox to turn on Dock's Auto-hide function"},
            {Window1().CheckBoxA29,
             "Enable this checkbox to display the day of the week before the time on the menu bar"},
            {Window1().CheckBoxA30, "Enable this checkbox to display the number of seconds"},
        };
        for (const auto& [box, tag] : boxes) {
            // No box has a tag at launch.
            QCOMPARE(box->toolTip(), QString());
            Click(box);
            // Two clicks leave the tick as it was, so the tag is shown to come from the change
            // itself, not from the box's state.
            Click(box);
            QCOMPARE(box->toolTip(), tag);
        }
    }

    void levels_data() {
        QTest::addColumn<QString>("field");
        // Each row's numbers trace one path: for "volume 150" typing "1", "15", "150" moves the
        // slider to 1 and 15, but 150 lies above its range, so it stays at 15 until the timer
        // clamps the text to "100" and the slider follows.
        QTest::addColumn<int>("before");      // where the user left the slider
        QTest::addColumn<QString>("typed");   // replaces the field's text; empty: the text is deleted
        QTest::addColumn<int>("whileTyping"); // the slider right after the typing
        QTest::addColumn<QString>("clamped"); // the field once its timer has looked at it
        QTest::addColumn<int>("sliderAfter");
        QTest::newRow("volume 150") << "TextFieldC01" << 0 << "150" << 15 << "100" << 100;
        QTest::newRow("alert volume 100") << "TextFieldC09" << 0 << "100" << 100 << "100" << 100;
        // The brightness limit is 10: "1" moves the slider from 3 to 1, "11" is above the limit
        // and leaves it at 1, and the clamp gives "10".
        QTest::newRow("brightness 11") << "TextFieldC02" << 3 << "11" << 1 << "10" << 10;
        QTest::newRow("magnification 10") << "TextFieldC06" << 0 << "10" << 10 << "10" << 10;
        // The "x" never reaches the field, so the text reads "42" and the slider follows each
        // accepted digit.
        QTest::newRow("letters are refused") << "TextFieldC08" << 0 << "4x2" << 42 << "42" << 42;
        QTest::newRow("emptied at 0") << "TextFieldC09" << 0 << "" << 0 << "0" << 0;
        // Deleting the text puts the slider at 0 at once, and the timer then writes "0" into the
        // emptied field.
        QTest::newRow("emptied at 7") << "TextFieldC08" << 7 << "" << 0 << "0" << 0;
        QTest::newRow("iTunes volume 150") << "TextFieldF02" << 0 << "150" << 15 << "100" << 100;
        QTest::newRow("iTunes volume emptied") << "TextFieldF02" << 37 << "" << 0 << "0" << 0;
        QTest::newRow("iTunes volume 42") << "TextFieldF02" << 0 << "42" << 42 << "42" << 42;
    }
    void levels() {
        QFETCH(QString, field);
        QFETCH(int, before);
        QFETCH(QString, typed);
        QFETCH(int, whileTyping);
        QFETCH(QString, clamped);
        QFETCH(int, sliderAfter);
        Home home;
        QVERIFY(!Launch());
        auto* edit = qobject_cast<QLineEdit*>(Control(field));
        // Each field's slider shares its suffix, so "TextFieldC01" pairs with "SliderC01".
        auto* slider = qobject_cast<QSlider*>(Control(QString(field).replace("TextField", "Slider")));
        QVERIFY(edit && slider);
        ShowPageOf(edit);
        // Moving the slider writes its value into the field at once, which the next line checks.
        slider->setValue(before); // the user lets go of the thumb here
        QCOMPARE(edit->text(), QString::number(before));
        edit->setFocus();
        // The whole text is selected so the typing replaces it, and one Backspace empties it.
        edit->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, typed);
        // Read before the event loop runs again, so this is the slider before the field's timer
        // has fired.
        QCOMPARE(slider->value(), whileTyping);
        // QTRY_COMPARE spins the event loop until the timer has clamped the text or the wait runs
        // out.
        QTRY_COMPARE(edit->text(), clamped);
        QCOMPARE(slider->value(), sliderAfter);
    }

    void layout_data() {
        QTest::addColumn<QString>("control");
        // Window positions are the panel-relative ones moved by the panel's own corner at 650, 10.
        QTest::addColumn<QRect>("laidOut"); // window coordinates for the panel at 650, 10
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("shown");
        QTest::newRow("A01a")
            << "CheckBoxA01a" << QRect(670, 60, 270, 20) << "Reveal invisible files"
            << "If this checkbox is enabled, all invisible files and folders will be revealed "
               "system-wide"
            << true;
        QTest::newRow("A02") << "CheckBoxA02" << QRect(670, 110, 270, 20)
                             << "Minimize window (double-click) on/off"
                             << "If this checkbox is enabled, double-clicking on a window will minimize it"
                             << true;
        QTest::newRow("A03") << "CheckBoxA03" << QRect(670, 160, 270, 20) << "Clear trash - Secure *"
                             << "If this checkbox is enabled, Trevindo will secure-empty Trash" << true;
        QTest::newRow("A06")
            << "CheckBoxA06" << QRect(670, 210, 270, 20) << "Run Software Update"
            << "If this checkbox is enabled, Trevindo will run Software Update to see if there "
               "are any Apple software updates are available"
            << true;
        QTest::newRow("A21a")
            << "CheckBoxA21a" << QRect(950, 60, 270, 20) << "UA VoiceOver on/off *"
            << "Enable this checkbox to turn on VoiceOver in Preferences > Universal Acces (See "
               "User's Guide for more information)"
            << true;
        QTest::newRow("A21") << "CheckBoxA21" << QRect(950, 310, 270, 20) << "Enable UA VoiceOver on/off"
                             << "" << true;
        QTest::newRow("Deselect A1") << "DeselectButtonA1" << QRect(768, 350, 86, 20) << "Deselect all"
                                     << "" << true;
        QTest::newRow("C08") << "CheckBoxC08" << QRect(670, 125, 240, 20) << "Input volume"
                             << "" << true;
        QTest::newRow("SliderC02") << "SliderC02" << QRect(690, 280, 200, 25) << ""
                                   << "" << true;
        QTest::newRow("TextFieldC06") << "TextFieldC06" << QRect(1190, 210, 30, 22) << ""
                                      << "" << true;
        QTest::newRow("C06") << "CheckBoxC06" << QRect(960, 190, 240, 20) << "Dock max magnification size"
                             << "Enable this checkbox to set Dock's maximum magnification size" << true;
        QTest::newRow("C07") << "CheckBoxC07" << QRect(960, 255, 240, 20) << "Dock position"
                             << "Enable this checkbox to change Dock's positions" << true;
        // A member of the radio-button array, reached through Control's bracket form.
        QTest::newRow("Right") << "RadioButtonC07[2]" << QRect(1140, 280, 80, 20) << "Right"
                               << "" << true;
        // This field and TextFieldF03 are laid out but hidden, so their rows expect false in the
        // last column.
        QTest::newRow("TextFieldC07") << "TextFieldC07" << QRect(1200, 255, 22, 22) << ""
                                      << "" << false;
        QTest::newRow("C05a") << "CheckBoxC05a" << QRect(1152, 125, 60, 20) << "Drop"
                              << "" << true;
        QTest::newRow("CanvasA01") << "CanvasA01" << QRect(980, 85, 32, 32) << ""
                                   << "Drag and drop a graphic file (BMP, JPEG, PDF, PNG, TIFF)" << true;
        QTest::newRow("CanvasA011") << "CanvasA011" << QRect(980, 150, 32, 32) << ""
                                    << "Drag and drop a folder containing graphic files" << true;
        QTest::newRow("TextFieldC04") << "TextFieldC04" << QRect(1020, 85, 192, 22) << ""
                                      << "" << true;
        QTest::newRow("Select C1") << "SelectButtonC1" << QRect(670, 350, 86, 20) << "Select All"
                                   << "" << true;
        QTest::newRow("F02") << "CheckBoxF02" << QRect(670, 85, 270, 20) << "iTunes volume"
                             << "Enable this checkbox to let Trevindo control iTune's output volume" << true;
        QTest::newRow("F03") << "CheckBoxF03" << QRect(670, 145, 270, 20)
                             << "iTunes default encoder for importing..."
                             << "Enable this checkbox to let Trevindo control iTune's default encoder for "
                                "importing media files"
                             << true;
        QTest::newRow("TextFieldF02") << "TextFieldF02" << QRect(900, 105, 30, 22) << ""
                                      << "" << true;
        QTest::newRow("PopupMenuF03") << "PopupMenuF03" << QRect(690, 170, 200, 20) << ""
                                      << "" << true;
        QTest::newRow("TextFieldF03") << "TextFieldF03" << QRect(900, 170, 30, 22) << ""
                                      << "" << false;
    }
    void layout() {
        QFETCH(QString, control);
        QFETCH(QRect, laidOut);
        QFETCH(QString, caption);
        QFETCH(QString, tag);
        QFETCH(bool, shown);
        Home home;
        QVERIFY(!Launch());
        QWidget* widget = Control(control);
        QVERIFY(widget);
        ShowPageOf(widget);
        QTabWidget* panel = Window1().TabPanel1;
        // mapTo the panel gives the control's corner inside the panel, which the (650, 10) offset
        // turns into window coordinates: A01a at (20, 50) in the panel is (670, 60); it is polled
        // so the layout can settle after the page is shown.
        QTRY_COMPARE(widget->mapTo(panel, QPoint()) + QPoint(650, 10), laidOut.topLeft());
        QCOMPARE(widget->size(), laidOut.size());
        auto* button = qobject_cast<QAbstractButton*>(widget);
        // Only buttons have a caption; for any other widget the expected caption is empty.
        QCOMPARE(button ? button->text() : QString(), caption);
        QCOMPARE(widget->toolTip(), tag);
        QCOMPARE(widget->isVisible(), shown);
    }

    void drops_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("items"); // under the home's "drop" folder; "/" ends a folder
        QTest::addColumn<bool>("offered");      // whether the box takes the drag at all
        QTest::addColumn<QString>("taken"); // the item whose path the field shows; empty: it keeps its own
        QTest::addColumn<int>("beeps");
        const QString file = QStringLiteral("CanvasA01"), folder = QStringLiteral("CanvasA011");
        QTest::newRow("picture") << file << QStringList{"Sunset.jpg"} << true << "Sunset.jpg" << 0;
        // The extension is matched without regard to case.
        QTest::newRow("capital extension") << file << QStringList{"Sunset.JPG"} << true << "Sunset.JPG" << 0;
        // Only the part after the last full stop counts, so "archive.tar.png" is a picture.
        QTest::newRow("last extension counts")
            << file << QStringList{"archive.tar.png"} << true << "archive.tar.png" << 0;
        QTest::newRow("only an extension") << file << QStringList{".png"} << true << ".png" << 0;
        QTest::newRow("pdf") << file << QStringList{"page.pdf"} << true << "page.pdf" << 0;
        // These names are taken at the enter but refused at the drop: the drop is still accepted,
        // the field keeps its path and one beep sounds.
        QTest::newRow("jfif refused") << file << QStringList{"scan.jfif"} << true << "" << 1;
        QTest::newRow("dib refused") << file << QStringList{"bitmap.dib"} << true << "" << 1;
        // Only the first item is judged: a refused first item refuses the drop even though the
        // other two are pictures.
        QTest::newRow("first of three refused")
            << file << QStringList{"photo.jpe", "a.png", "b.png"} << true << "" << 1;
        QTest::newRow("first of three taken")
            << file << QStringList{"a.png", "photo.jpe", "b.png"} << true << "a.png" << 0;
        // A drag refused at the enter makes no beep.
        QTest::newRow("text file not offered") << file << QStringList{"notes.txt"} << false << "" << 0;
        QTest::newRow("name ending in a full stop not offered")
            << file << QStringList{"photo."} << false << "" << 0;
        QTest::newRow("folder on the file box") << file << QStringList{"Pictures/"} << false << "" << 0;
        // The field shows the folder path without its trailing "/", as MakeItem cleans it.
        QTest::newRow("folder") << folder << QStringList{"Pictures/"} << true << "Pictures/" << 0;
        QTest::newRow("first of two folders")
            << folder << QStringList{"Pictures/", "More/"} << true << "Pictures/" << 0;
        QTest::newRow("picture on the folder box") << folder << QStringList{"Sunset.jpg"} << false << "" << 0;
    }
    void drops() {
        QFETCH(QString, box);
        QFETCH(QStringList, items);
        QFETCH(bool, offered);
        QFETCH(QString, taken);
        QFETCH(int, beeps);
        Home home;
        QVERIFY(!Launch());
        // The first launch only sets up the home; quitting lets the saved columns be written
        // before the window reads them on the next launch.
        Quit();
        // The page was saved with both halves ticked and a path in each.
        const QString oldFile = MakeItem(home, "old.png"), oldFolder = MakeItem(home, "Old/");
        // Both halves are saved ticked, each with the path of an item that exists.
        SetColumns(home, "System2", {{"c04", "1"}, {"c04Num", oldFile}, {"c05", "1"}, {"c05Num", oldFolder}});
        QStringList paths;
        for (const QString& item : items)
            paths << MakeItem(home, item);
        QVERIFY(!Launch());

        class Window1& w = Window1();
        const bool fileBox = box == QLatin1String("CanvasA01");
        QLineEdit* field = fileBox ? w.TextFieldC04 : w.TextFieldC05;
        const QString before = fileBox ? oldFile : oldFolder;
        // The field's tag shows the saved path before any drop.
        QCOMPARE(field->toolTip(), before);
        ShowPageOf(field);
        const auto [entered, dropped] = Drop(Control(box), paths);
        QCOMPARE(entered, offered);
        QCOMPARE(dropped, offered);
        // The expected path is the one made for the taken item: in "first of three taken", "a.png"
        // is item 0, so it is paths[0].
        const QString expected = taken.isEmpty() ? before : paths[items.indexOf(taken)];
        QCOMPARE(field->text(), expected);
        QCOMPARE(field->toolTip(), expected);
        QCOMPARE(beeps_, beeps);
        // No drop, taken or refused, unticks either half.
        QVERIFY(w.CheckBoxC04->isChecked() && w.CheckBoxC05->isChecked());
        // The other half's field keeps its saved path.
        QCOMPARE((fileBox ? w.TextFieldC05 : w.TextFieldC04)->text(), fileBox ? oldFolder : oldFile);
    }

    void dropBoxesFollowThePath_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("clear"); // the half's "Drop" box
        QTest::addColumn<QString>("half");  // the half's own box
        QTest::addColumn<QString>("item");
        QTest::newRow("picture file") << "CanvasA01"
                                      << "TextFieldC04"
                                      << "CheckBoxC04a"
                                      << "CheckBoxC04"
                                      << "Sunset.png";
        QTest::newRow("picture folder") << "CanvasA011"
                                        << "TextFieldC05"
                                        << "CheckBoxC05a"
                                        << "CheckBoxC05"
                                        << "Pictures/";
    }
    void dropBoxesFollowThePath() {
        QFETCH(QString, box);
        QFETCH(QString, field);
        QFETCH(QString, clear);
        QFETCH(QString, half);
        QFETCH(QString, item);
        Home home;
        QVERIFY(!Launch());
        auto* path = qobject_cast<QLineEdit*>(Control(field));
        auto* clearBox = qobject_cast<QCheckBox*>(Control(clear));
        auto* halfBox = qobject_cast<QCheckBox*>(Control(half));
        QVERIFY(path && clearBox && halfBox);
        QCOMPARE(path->text(), QString()); // the fresh row's "0" is no path
        // Polled, as the clear box follows the path only once the window has looked at it.
        QTRY_VERIFY(!clearBox->isEnabled());

        // The half is ticked before the drop, as a user would first turn it on.
        Click(halfBox);
        const QString dropped = MakeItem(home, item);
        // Only whether the drop was accepted is checked here.
        QVERIFY(Drop(Control(box), {dropped}).second);
        QCOMPARE(path->text(), dropped);
        QTRY_VERIFY(clearBox->isEnabled());

        // Clicking the clear box empties the path and its tag, leaves the clear box unticked and
        // its half ticked, and disables it again.
        Click(clearBox);
        QCOMPARE(path->text(), QString());
        QCOMPARE(path->toolTip(), QString());
        QVERIFY(!clearBox->isChecked());
        QVERIFY(halfBox->isChecked());
        QTRY_VERIFY(!clearBox->isEnabled());

        // A path whose item has gone stays shown, and can no longer be cleared.
        QVERIFY(Drop(Control(box), {dropped}).second);
        QTRY_VERIFY(clearBox->isEnabled());
        // A folder must be removed with its contents; a file is removed alone.
        QVERIFY(item.endsWith(u'/') ? QDir(dropped).removeRecursively() : QFile::remove(dropped));
        // The clear box is disabled once the window notices the item has gone, not at the moment
        // of removal.
        QTRY_VERIFY(!clearBox->isEnabled());
        // The disabled clear box ignores the click, so the path of the gone item stays in the
        // field.
        Click(clearBox);
        QCOMPARE(path->text(), dropped);
        // Nothing in this sequence beeps, not even the click on the disabled box.
        QCOMPARE(beeps_, 0);
    }

    // The boxes show the bundle's drop pictures.
    void backdrops() {
        // QFINDTESTDATA resolves the path from the test's source and gives an empty string when
        // nothing is found there.
        const QString picture = QFINDTESTDATA("../bundle/Resources/DropPict_32.png");
        QVERIFY(!picture.isEmpty());
        // The window loads its pictures from the folder named by this variable, so it must be set
        // before Launch.
        qputenv("TREVINDO_RESOURCES", QFileInfo(picture).absolutePath().toUtf8());
        Home home;
        // The result is kept and checked only after the variable is unset, so a failing launch
        // cannot leave it set for the rows that follow.
        const bool failed = Launch().has_value();
        qunsetenv("TREVINDO_RESOURCES");
        QVERIFY(!failed);
        const std::pair<DropBox*, const QPixmap*> boxes[] = {{Window1().CanvasA01, DropPict_32()},
                                                             {Window1().CanvasA011, DropFolder_32()}};
        for (const auto& [box, backdrop] : boxes) {
            QVERIFY(backdrop);
            // Equal cache keys show the box holds the very pixmap the picture function returns,
            // not one loaded again.
            QCOMPARE(box->Backdrop().cacheKey(), backdrop->cacheKey());
            // grab renders the box, so drawing it with its backdrop is exercised too.
            QVERIFY(!box->grab().isNull());
        }
    }

    // An item that disappears between the drag and its handling is reported, and nothing changes.
    void vanishedDropItem() {
        Home home;
        QVERIFY(!Launch());
        Dialogs dialogs;
        class Window1& w = Window1();
        // The drop handlers are called directly with paths that were never made, skipping the drag
        // events.
        w.CanvasA01_DropObject({home.Path("gone.png")});
        w.CanvasA011_DropObject({home.Path("Gone")});
        // One message for each of the two drops.
        QCOMPARE(dialogs.Messages(), QStringList({kMissing, kMissing}));
        QCOMPARE(w.TextFieldC04->text(), QString());
        QCOMPARE(w.TextFieldC05->text(), QString());
        // A vanished item is reported by a dialog, not by a beep.
        QCOMPARE(beeps_, 0);
    }
};

TREVINDO_TEST_MAIN(TestPages)
#include "test_pages.moc"

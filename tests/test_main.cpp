// The main window as a user meets it: the start view, the way to the pages and to the Preferences
// window, the "Developer" link, the update check, how every window looks (its icon, readable path
// fields) and pictures of every view.

#include "TestKit.h"

#include "core/App.h"
#include "core/Module1.h"
#include "platform/ListBox.h"
#include "resources/MenuBars.h"
#include "resources/Pictures.h"
#include "resources/Toolbar1.h"
#include "windows/lists/Window1a.h"
#include "windows/lists/Window1b.h"
#include "windows/main/Window1.h"
#include "windows/preferences/AboutWindow.h"
#include "windows/preferences/WindowP.h"

#include <QCheckBox>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <cmath>

using namespace TestKit;

namespace {

// Gives the control's top-left corner in Window1().Content coordinates, which is where it really
// stands on screen; for example, ListboxB1 comes out at (40, 60) once the pages are shown.
QPoint InContent(QWidget* control) {
    return control->mapTo(Window1().Content, QPoint(0, 0));
}

// Where a page control stands relative to the panel, in the panel's laid-out coordinates.
QPoint LaidOut(QWidget* control) {
    // Adds (650, 10), the panel's place in the start view, to the control's offset inside the
    // panel. With the panel moved to (20, 10), ListboxB1 at panel offset (20, 50) gives (670, 60),
    // while InContent gives (40, 60): the two always differ by 630 pixels across.
    return control->mapTo(Window1().TabPanel1, QPoint(0, 0)) + QPoint(650, 10);
}

// Maps each menu item name to "name=hidden", "name=on" or "name=off". Visibility is tested first,
// so a hidden item reports hidden whatever its enabled state.
QStringList EnabledOf(const QStringList& items) {
    QStringList states;
    for (const QString& item : items) {
        QAction* action = MenuItem(item);
        states << item + (!action->isVisible() ? "=hidden" : action->isEnabled() ? "=on" : "=off");
    }
    return states;
}

// Triggers the toolbar's first item directly, as its click would, then processes events so the
// moved panel and canvas are in place before any position is read.
void ShowPages() {
    Window1().Toolbar1_Action("ToolItem0");
    QApplication::processEvents();
}

// The contrast of two colours by the relative luminance of the accessibility guidelines.
double ContrastRatio(const QColor& a, const QColor& b) {
    // Relative luminance: each channel is scaled to 0..1, made linear (divided by 12.92 up to
    // 0.03928, the 2.4 power curve above), then weighted and summed. White gives 1.0 and black
    // gives 0.
    const auto luminance = [](const QColor& colour) {
        double sum = 0;
        const double weights[] = {0.2126, 0.7152, 0.0722};
        const int channels[] = {colour.red(), colour.green(), colour.blue()};
        for (int i = 0; i < 3; ++i) {
            const double c = channels[i] / 255.0;
            sum += weights[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    const double la = luminance(a), lb = luminance(b);
    // The 0.05 added to both terms keeps the ratio finite and puts it between 1 and 21; white on
    // black is 1.05 / 0.05 = 21. Taking max over min makes the result the same for either order of
    // a and b.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// A field as drawn: its background is the commonest colour inside its frame, and its text stands at
// the contrast of the pixel that differs most from that background.
double DrawnContrast(QLineEdit* field) {
    // Converting to RGB32 makes pixel() return comparable opaque values, so each distinct drawn
    // colour counts as one hash key.
    const QImage image = field->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A 3-pixel inset on every side leaves the frame out, so frame pixels neither win the
    // background count nor give the highest contrast.
    const QRect inside = image.rect().adjusted(3, 3, -3, -3);
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    // counts.value() returns 0 for a key that is absent, so the first counted colour replaces the
    // starting value. On a tie, the colour met first in hash order stays.
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background)) background = it.key();
    // Starts at 1, the contrast of a colour with itself, so a field drawn in one colour only
    // yields 1 and fails the 4.5 check.
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = qMax(best, ContrastRatio(QColor(it.key()), QColor(background)));
    return best;
}

} // namespace

// Each slot launches the program in a fresh Home and drives it as a user would; environment
// variables and the application version set by one slot are cleared in cleanup() before the next.
class TestMain : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function, failed ones included, so the next test launches a program
    // with no update address, no resource folder and no version override left over.
    void cleanup() {
        Quit();
        qunsetenv("TREVINDO_UPDATE_URL");
        qunsetenv("TREVINDO_RESOURCES");
        QCoreApplication::setApplicationVersion(QString());
    }

    // In the start view the page panel sits at x 650, past the 620-pixel-wide content, so only the
    // canvas and the link can be seen.
    void opensOnTheStartView() {
        Home home;
        QVERIFY(!Launch());
        class Window1& w = Window1();
        QVERIFY(w.isVisible());
        QCOMPARE(w.Content->size(), QSize(620, 425));
        QCOMPARE(w.CanvasX->geometry(), QRect(20, 20, 580, 380));
        QCOMPARE(w.TabPanel1->geometry(), QRect(650, 10, 580, 380)); // beyond the right edge
        QCOMPARE(w.StaticText1->geometry(), QRect(20, 405, 100, 20));
        QVERIFY(w.StaticText1->isVisible());
        QVERIFY(w.Toolbar1->isVisible());
        for (QWidget* hidden : std::initializer_list<QWidget*>{w.PrefButton1, w.UpdateButton1, w.RunButton1,
                                                               w.ProgressField1, w.LeftField1, w.WinFieldP,
                                                               w.ListboxA1, w.ListboxC1, w.ListboxF1})
            QVERIFY2(!hidden->isVisible(), qPrintable(hidden->objectName()));
        // Run button and progress field are both hidden and placed outside the content (a top of
        // -52, a left of -35).
        QCOMPARE(w.RunButton1->geometry().top(), -52);
        QCOMPARE(w.ProgressField1->geometry(), QRect(-35, 200, 22, 22));
        QVERIFY(!w.RemoveButtonB1->isEnabled());
    }

    // The toolbar's first item swaps the panel and the canvas: the panel comes in to (20, 10) and
    // the canvas goes out to (650, 20).
    void settingsShowsThePages() {
        Home home;
        QVERIFY(!Launch());
        class Window1& w = Window1();
        ShowPages();
        // The link at (20, 405) below is not moved by the swap.
        QCOMPARE(w.TabPanel1->pos(), QPoint(20, 10));
        QCOMPARE(w.CanvasX->pos(), QPoint(650, 20));
        QCOMPARE(w.TabPanel1->currentIndex(), 0);
        QCOMPARE(w.StaticText1->pos(), QPoint(20, 405));
        // Page controls keep their place relative to the panel, 630 pixels left of where laid out.
        w.TabPanel1->setCurrentIndex(3);
        QApplication::processEvents();
        // LaidOut gives the place in the start-view layout, InContent the place on screen; 670 -
        // 630 = 40.
        QCOMPARE(LaidOut(w.ListboxB1), QPoint(670, 60));
        QCOMPARE(InContent(w.ListboxB1), QPoint(40, 60));
        QCOMPARE(w.ListboxB1->size(), QSize(540, 280));
        QCOMPARE(LaidOut(w.RemoveButtonB1), QPoint(670, 350));
        w.TabPanel1->setCurrentIndex(5);
        QApplication::processEvents();
        QCOMPARE(LaidOut(w.ColorCanvasE0), QPoint(865, 360));
        QCOMPARE(w.ListboxE1->size(), QSize(540, 260));
        QVERIFY(!w.LabelFieldE1->isVisible());
        // After this second click the panel keeps its place and still shows page 5, not page 0.
        ShowPages(); // a second click changes nothing, the page included
        QCOMPARE(w.TabPanel1->pos(), QPoint(20, 10));
        QCOMPARE(w.TabPanel1->currentIndex(), 5);
        // Column 2 or 3 of each list's header names the kind of entry that page holds.
        const QStringList headings = {w.ListboxB1->headerItem()->text(2), w.ListboxD1->headerItem()->text(2),
                                      w.ListboxE1->headerItem()->text(3), w.ListboxG1->headerItem()->text(3)};
        QCOMPARE(headings, QStringList({"Folders", "Applications", "Paths", "URLs"}));
    }

    // The window is moved after launch; the move must reach Module1's stored position and the
    // LeftField1 text once events run.
    void preferencesTakeTheMainWindowsPlace() {
        Home home;
        home.WritePreferences("200\n300\n");
        QVERIFY(!Launch());
        class Window1& w = Window1();
        ShowPages();
        w.TabPanel1->setCurrentIndex(2);
        w.setGeometry(QRect(QPoint(220, 310), w.geometry().size())); // the user moves the window
        QApplication::processEvents();
        QCOMPARE(QPoint(Module1::WindowLeft, Module1::WindowTop), QPoint(220, 310));
        QCOMPARE(w.LeftField1->text(), QStringLiteral("220"));

        // Opening Preferences hides the main window and shows WindowP at the main window's
        // top-left corner.
        w.Toolbar1_Action("ToolItemPreferences");
        QVERIFY(!w.isVisible());
        QVERIFY(WindowP().isVisible());
        // Level with the main window: its geometry holds the menu bar and toolbar already.
        QCOMPARE(WindowP().geometry().topLeft(), QPoint(220, 310));

        WindowP().close(); // the window goes and the main window comes back as it was
        QVERIFY(!WindowP().isVisible());
        QVERIFY(w.isVisible());
        QCOMPARE(w.TabPanel1->currentIndex(), 2);
        QCOMPARE(w.TabPanel1->pos(), QPoint(20, 10));

        // With the toolbar hidden, the same preferences window opens from PrefButton1 at the same
        // corner.
        w.Toolbar1->hide();
        w.PrefButton1->click();
        QCOMPARE(WindowP().geometry().topLeft(), QPoint(220, 310));
    }

    void menuEnabling() {
        Home home;
        QVERIFY(!Launch());
        {
            // The block closes this second connection before the program acts again; the URL row
            // gives ListboxG1 a row 0 to select further down.
            auto db = OpenDatabase(home);
            db->InsertRecord("xURLs",
                             {{"uName", "Site"}, {"uAddress", "http://example.invalid"}, {"uEnable", "1"}});
        }
        class Window1& w = Window1();
        w.UpdateButton7->click();
        Activate(w);
        const QStringList help = {"HelpAbout",   "HelpCheckUpdate", "HelpDownload", "HelpGuide", "HelpPrefs",
                                  "HelpSupport", "HelpWeb",         "HelpHistory",  "HelpMail"};
        const QStringList file = {"FileNew", "FileClose", "FileSave", "FileSaveAs", "FileRun", "FileQuit"};
        const QStringList lists = {"List1Menu", "List1Open",      "List2Launch",   "List3Show",
                                   "List4Menu", "List4AccessURL", "List4Validate", "List4AddURL"};

        // Opening and closing a menu lets the program set each item's state before EnabledOf reads
        // it.
        OpenAndClose("HelpMenu");
        QCOMPARE(EnabledOf(help), QStringList({"HelpAbout=on", "HelpCheckUpdate=off", "HelpDownload=off",
                                               "HelpGuide=on", "HelpPrefs=on", "HelpSupport=on", "HelpWeb=on",
                                               "HelpHistory=on", "HelpMail=off"}));
        QCOMPARE(EnabledOf(file), QStringList({"FileNew=off", "FileClose=off", "FileSave=on",
                                               "FileSaveAs=off", "FileRun=on", "FileQuit=on"}));
        // Rows but no selection: the list commands wait for one; "Add URL" never does.
        QCOMPARE(EnabledOf(lists), QStringList({"List1Menu=hidden", "List1Open=off", "List2Launch=off",
                                                "List3Show=off", "List4Menu=hidden", "List4AccessURL=off",
                                                "List4Validate=off", "List4AddURL=on"}));

        w.ListboxG1->SetListIndex(0);
        w.ProgressField1->setText("1"); // a run is in progress
        OpenAndClose("FileMenu");
        // During a run, Quit is off while Save and the URL commands stay on; List1Open stays off
        // because nothing is selected in its list.
        QCOMPARE(EnabledOf({"FileQuit", "FileSave", "List4AccessURL", "List4Validate", "List1Open"}),
                 QStringList({"FileQuit=off", "FileSave=on", "List4AccessURL=on", "List4Validate=on",
                              "List1Open=off"}));
        // Setting the field back to "0" ends the run, and Quit comes back on the next time a menu
        // opens.
        w.ProgressField1->setText("0");
        OpenAndClose("FileMenu");
        QCOMPARE(EnabledOf({"FileQuit"}), QStringList({"FileQuit=on"}));

        // With the Preferences window in front, File, Help, New and Quit are out of reach...
        w.PrefButton1->click();
        // Activating WindowP is what lets the menus switch to the Preferences window's set of
        // items.
        Activate(WindowP());
        OpenAndClose("EditMenu");
        QCOMPARE(
            EnabledOf({"FileMenu", "HelpMenu", "HelpPrefs", "FileNew", "FileQuit", "FileRun", "List1Menu"}),
            QStringList({"FileMenu=off", "HelpMenu=off", "HelpPrefs=off", "FileNew=off", "FileQuit=off",
                         "FileRun=on", "List1Menu=hidden"}));
        // ...and back on the main window they are offered again.
        WindowP().close();
        Activate(w);
        OpenAndClose("EditMenu");
        QCOMPARE(EnabledOf({"FileMenu", "HelpMenu", "HelpPrefs", "FileQuit"}),
                 QStringList({"FileMenu=on", "HelpMenu=on", "HelpPrefs=on", "FileQuit=on"}));
    }

    // The link and the Help menu's pages open in the default browser: the system's opener gets the
    // address as its one argument.
    void pagesOpenInTheBrowser() {
        // A fake xdg-open, placed first on PATH, appends "argument count|first argument" to
        // opened.txt in the home folder, so every address the program opens through it can be read
        // back.
        Home home;
        QDir().mkpath(home.Path("bin"));
        QFile opener(home.Path("bin/xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> \"$HOME/opened.txt\"\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        // Prepended, so this opener is found before any system one.
        qputenv("PATH", home.Path("bin").toUtf8() + ":" + path);
        qputenv("TREVINDO_WEBSITE", "http://site.test");
        qputenv("TREVINDO_SUPPORT_SITE", "http://help.test");
        QVERIFY(!Launch());
        Activate(Window1());
        // The link and seven menu items make eight actions, but only five openings are expected;
        // the others must open nothing, and the wait at 532 checks that no late line arrives.
        QTest::mouseClick(Window1().StaticText1, Qt::LeftButton);
        for (const char* item : {"HelpWeb", "HelpGuide", "HelpHistory", "HelpSupport", "HelpCheckUpdate",
                                 "HelpDownload", "HelpMail"})
            MenuItem(item)->trigger();
        const QStringList expected = {"1|http://site.test", "1|http://site.test/zuduvevuv/eng/trevindo.php",
                                      "1|http://site.test/zuduvevuv/eng/trevindo/usersguide.php",
                                      "1|http://site.test/zuduvevuv/eng/trevindo.php#history",
                                      "1|http://help.test/?p=1552"};
        // Waits until five lines are there, however slowly the openers start.
        QTRY_COMPARE_WITH_TIMEOUT(
            QString::fromUtf8(home.ReadFile(home.Path("opened.txt"))).split('\n', Qt::SkipEmptyParts).size(),
            expected.size(), kWaitMs);
        QTest::qWait(200); // and nothing more comes
        QStringList opened =
            QString::fromUtf8(home.ReadFile(home.Path("opened.txt"))).split('\n', Qt::SkipEmptyParts);
        // Both lists are sorted before comparing because the openers run as separate processes, so
        // the lines may not come in the order the actions were taken.
        opened.sort();
        QStringList sorted = expected;
        sorted.sort();
        QCOMPARE(opened, sorted);
        // PATH and the site variables are put back here, since cleanup() does not reset them.
        qputenv("PATH", path);
        qunsetenv("TREVINDO_WEBSITE");
        qunsetenv("TREVINDO_SUPPORT_SITE");
    }

    void linkLooksAndCursor() {
        Home home;
        QVERIFY(!Launch());
        QLabel* link = Window1().StaticText1;
        // 11 pixels, a size below the 12-pixel system font of the controls, as a point is on a Mac.
        QCOMPARE(link->font().pixelSize(), 11);
        QCOMPARE(QFontInfo(link->font()).pixelSize(), 11);
        QVERIFY(QFontInfo(QApplication::font()).pixelSize() > 11);
        QVERIFY(!link->font().underline());
        // Synthetic Enter and Leave events stand for the pointer moving onto and off the link.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(link, &enter);
        QVERIFY(link->font().underline());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        // On hover the style sheet colours the link blue; after Leave it is black again.
        QVERIFY(link->styleSheet().contains("0, 0, 255"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        QVERIFY(!link->font().underline());
        QCOMPARE(link->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(link->styleSheet().contains("0, 0, 0"));
    }

    // The window has a fixed size: a close and a minimise button, no maximise or full-screen one.
    void fixedSizeWindowButtons() {
        Home home;
        QVERIFY(!Launch());
        class Window1& w = Window1();
        const Qt::WindowFlags flags = w.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowFullscreenButtonHint));
        // Equal minimum and maximum sizes keep the user from resizing the window.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QCOMPARE(w.centralWidget()->size(), QSize(620, 425));
    }

    // The fields that only show a path stay disabled, so the user cannot edit them, and their text reads
    // at 4.5:1 at least against their background, by their colours and as drawn.
    void pathFieldsAreReadableAndNotEditable() {
        Home home;
        QVERIFY(!Launch());
        class Window1& w = Window1();
        ShowPages();
        const QString path = home.Path("Pictures/Holiday 2024/beach.png");
        // Each field is paired with the page that holds it; -1 marks the Preferences window's
        // field, which is left with the text the program gives it.
        const QList<QPair<QLineEdit*, int>> fields = {
            {w.TextFieldB1, 3},  {w.TextFieldD1, 4},  {w.TextFieldE1, 5},           {w.TextFieldG1, 6},
            {w.TextFieldC04, 1}, {w.TextFieldC05, 1}, {WindowP().AddressField, -1},
        };
        for (const auto& [field, page] : fields) {
            const QByteArray name = field->objectName().toUtf8();
            if (page >= 0) {
                w.TabPanel1->setCurrentIndex(page);
                field->setText(path);
            }
            QApplication::processEvents();
            // A field must show text, or the drawn contrast would have nothing to measure but the
            // background.
            QVERIFY2(!field->text().isEmpty(), name);
            const QString shown = field->text();
            QVERIFY2(!field->isEnabled(), name);
            // Keys typed into the field must not change its text.
            QTest::keyClicks(field, QStringLiteral("x"));
            QTest::keyClick(field, Qt::Key_Backspace);
            QCOMPARE(field->text(), shown);
            const QPalette colours = field->palette();
            // The disabled palette roles are the ones used, because every field here is disabled.
            const double byColours = ContrastRatio(colours.color(QPalette::Disabled, QPalette::Text),
                                                   colours.color(QPalette::Disabled, QPalette::Base));
            QVERIFY2(byColours >= 4.5, name + " " + QByteArray::number(byColours));
            // The pixel check catches a style that draws other colours than the palette says.
            const double drawn = DrawnContrast(field);
            QVERIFY2(drawn >= 4.5, name + " drawn " + QByteArray::number(drawn));
        }
        // A disabled check box keeps its dimmed look.
        QCOMPARE(WindowP().CheckBoxA1->palette().color(QPalette::Disabled, QPalette::WindowText),
                 QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    }

    // The bundle's icon stands for the program in the title bar of every window and in the task bar.
    void windowsCarryTheBundlesIcon() {
        Home home;
        // Points the program at the source tree's resources so that Icon_128() finds the bundle's
        // icon.
        qputenv("TREVINDO_RESOURCES", TREVINDO_SOURCE_RESOURCES);
        QVERIFY(!Launch());
        QVERIFY(Icon_128());
        const QImage expected = Icon_128()->toImage().convertToFormat(QImage::Format_ARGB32);
        OpenLabelEditor(QStringLiteral("Notes"), QStringLiteral("/home/u/Notes"));
        const QList<QWidget*> windows = {&Window1(), &WindowP(), &Window1a(), &Window1b(), &AboutWindow()};
        for (QWidget* window : windows) {
            window->show();
            QVERIFY(window->windowHandle());
            // Each window's icon is drawn at 128 by 128 and compared pixel by pixel with the
            // bundle's icon, both in ARGB32.
            const QImage shown = window->windowHandle()->icon().pixmap(QSize(128, 128)).toImage();
            QVERIFY2(shown.convertToFormat(QImage::Format_ARGB32) == expected,
                     qPrintable(window->objectName()));
        }
    }

    // The application's Close handler is the last step of every way of quitting: it asks to quit with
    // status 0.
    void quittingRunsTheApplicationsCloseHandler_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("closing the main window") << "close";
        QTest::newRow("File > Quit") << "quit";
    }
    void quittingRunsTheApplicationsCloseHandler() {
        QFETCH(QString, how);
        Home home;
        QVERIFY(!Launch());
        Activate(Window1());
        QVERIFY(!App().Quitting());
        // Deferred to the event loop, so the close or Quit happens inside QApplication::exec()
        // below and can end it.
        QTimer::singleShot(0, [how] {
            if (how == "close")
                Window1().close();
            else
                MenuItem("FileQuit")->trigger();
        });
        QTimer guard; // ends the loop only when nothing quit, however slow the machine
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(60000);
        // exec() returns the status passed to exit(): 0 from the program's quit, or 1 from the
        // guard if nothing quit.
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(App().Quitting());
        QCOMPARE(App().ExitStatus(), 0);
        QCOMPARE(home.ReadFile(home.PreferencesFile()).count('\n'), 13); // written once, before
    }

    // Each row gives the installed version, the HTTP status and body the server answers with, and
    // the one message expected. Five-character bodies are shown as a version whatever the status,
    // longer bodies give an error, and an installed version that is not five characters gives a
    // different error.
    void updateCheck_data() {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        const QString none =
            "There is no update available.  You are currently running the latest version of Trevindo";
        const QString bad = "An error occured\n\nFailed to check for new updates.";
        QTest::newRow("newer") << "1.0.9" << 200 << QByteArray("1.1.0")
                               << "Trevindo Version 1.1.0 is available.";
        QTest::newRow("same") << "1.0.9" << 200 << QByteArray("1.0.9") << none;
        QTest::newRow("older") << "1.0.9" << 200 << QByteArray("0.9.9") << none;
        QTest::newRow("six characters") << "1.0.9" << 200 << QByteArray("1.0.10") << bad;
        QTest::newRow("line end after") << "1.0.9" << 200 << QByteArray("1.1.0\n") << bad;
        QTest::newRow("error page of five")
            << "1.0.9" << 404 << QByteArray("2.0.0") << "Trevindo Version 2.0.0 is available.";
        QTest::newRow("markup kept as text")
            << "0.0.1" << 200 << QByteArray("9<b>x") << "Trevindo Version 9<b>x is available.";
        QTest::newRow("installed not five") << "1.0.10" << 200 << QByteArray("1.1.0")
                                            << "An error has occured.\n\nFailed to check for new updates...";
        QTest::newRow("program's own version")
            << "" << 200 << QByteArray("9.9.9") << "Trevindo Version 9.9.9 is available.";
    }
    void updateCheck() {
        QFETCH(QString, installed);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        Home home;
        // A "1" on the third line turns on the check at launch; the other values tried in
        // updateCheckFailureAndSwitch make no request.
        home.WritePreferences("10\n10\n1\n");
        LoopbackServer server(status, body);
        qputenv("TREVINDO_UPDATE_URL", server.Url().toUtf8());
        // The empty version row leaves the program to use its own version, which must be below
        // 9.9.9.
        QCoreApplication::setApplicationVersion(installed);
        Dialogs dialogs;
        QVERIFY(!Launch());
        // Exactly one dialog and one request: the check runs once per launch.
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.shown.size(), 1, kWaitMs);
        QCOMPARE(dialogs.shown[0].message, message);
        QCOMPARE(server.Requests(), 1);
    }

    void updateCheckFailureAndSwitch() {
        {
            Home home;
            home.WritePreferences("10\n10\n1\n");
            // Port 1 on the loopback address makes the connection fail at once, so the failure
            // message comes without a long timeout.
            qputenv("TREVINDO_UPDATE_URL", "http://127.0.0.1:1/version.txt"); // nobody listens there
            Dialogs dialogs;
            QVERIFY(!Launch());
            QTRY_COMPARE_WITH_TIMEOUT(dialogs.shown.size(), 1, kWaitMs);
            QCOMPARE(dialogs.shown[0].message,
                     QStringLiteral("An error occured\n\nFailed to check for new updates."));
            Quit();
        }
        // "0", an empty line and "yes" are each tried: none of them is "1", so each launch makes
        // no request and shows no dialog.
        for (const QByteArray& line3 : {QByteArray("0"), QByteArray(""), QByteArray("yes")}) {
            Home home;
            home.WritePreferences("10\n10\n" + line3 + "\n");
            LoopbackServer server(200, "9.9.9");
            qputenv("TREVINDO_UPDATE_URL", server.Url().toUtf8());
            Dialogs dialogs;
            QVERIFY(!Launch());
            // Gives a check that should not happen enough time to reach the server before
            // Requests() is read.
            QTest::qWait(300);
            QCOMPARE(server.Requests(), 0);
            QVERIFY(dialogs.shown.isEmpty());
            Quit();
        }
    }

    // Pictures of the start view and of each page, for anyone to look at without a display.
    void screenshots() {
        Home home;
        qputenv("TREVINDO_RESOURCES", TREVINDO_SOURCE_RESOURCES);
        QVERIFY(!Launch());
        class Window1& w = Window1();
        // The pictures go to a "screenshots" folder next to the test binary and stay there after
        // the run.
        const QString folder = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("screenshots");
        QDir().mkpath(folder);
        QApplication::processEvents();
        QVERIFY(w.grab().save(folder + "/start.png"));
        ShowPages();
        for (int page = 0; page < w.TabPanel1->count(); ++page) {
            w.TabPanel1->setCurrentIndex(page);
            QApplication::processEvents();
            const QString name = w.TabPanel1->tabText(page);
            // Files are named page-N-tab text.png, with N counted from 1.
            QVERIFY(w.grab().save(QStringLiteral("%1/page-%2-%3.png").arg(folder).arg(page + 1).arg(name)));
        }
        qunsetenv("TREVINDO_RESOURCES");
    }
};

TREVINDO_TEST_MAIN(TestMain)
#include "test_main.moc"

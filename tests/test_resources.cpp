// The menu bars, the main window's toolbar and the accessors of the bundle's pictures and chime, driven
// through real windows, menus, key presses and clicks, with a Resources folder of the test's own.

#include "TestKit.h"

#include "actions/QuickActions.h"
#include "core/App.h"
#include "platform/Sound.h"
#include "resources/MenuBars.h"
#include "resources/Pictures.h"
#include "resources/Sounds.h"
#include "resources/Toolbar1.h"
#include "windows/main/Window1.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>
#include <functional>

using namespace TestKit;

namespace {

// A Resources folder for one test, found by the program through TREVINDO_RESOURCES. It starts with
// the bundle's pictures, masks and chime, and with nothing that a run or a menu command would start.
class Resources {
public:
    // With withArtwork false the folder starts empty, for the tests that write their own pictures
    // or want none at all. The QTemporaryDir member is made before this body runs, so Path already
    // points into it here.
    explicit Resources(bool withArtwork = true) {
        if (withArtwork) {
            const QDir bundle(QFINDTESTDATA("../bundle/Resources"));
            // Only regular files whose names match the three patterns are copied, by name alone,
            // so the copies lie flat in the folder beside one another.
            for (const QString& file : bundle.entryList({"*.png", "*.jpg", "*.wav"}, QDir::Files))
                QFile::copy(bundle.filePath(file), Path(file));
        }
        // Set only after the copies are in place, and for the whole process: every accessor called
        // while this object lives looks in this folder. The destructor unsets it, so two Resources
        // objects must not live at once.
        qputenv("TREVINDO_RESOURCES", dir_.path().toUtf8());
    }
    // Unsets rather than restoring an earlier value, so after each test that made a Resources
    // object the variable is absent.
    ~Resources() { qunsetenv("TREVINDO_RESOURCES"); }
    // Joins the folder with a relative name; a name with a subfolder works too, so
    // Path("Scripts/160") is the file inside Scripts.
    QString Path(const QString& file) const { return dir_.filePath(file); }
    // Puts the bundle's own copy of a file back in place.
    void Restore(const QString& file) const {
        // QFile::copy never overwrites an existing file, so this only puts a file back where none
        // is; each caller removes the file first.
        QFile::copy(QDir(QFINDTESTDATA("../bundle/Resources")).filePath(file), Path(file));
    }
    // Stub scripts and brightness tool that append their name and argv to a log, one line a call.
    void AddStubTools() const {
        // The numbered stubs below are written into Scripts, which must exist before their files
        // can be opened.
        QDir(dir_.path()).mkpath("Scripts");
        // Each stub appends its own file name and its arguments as one line. For example,
        // Scripts/175 called with the arguments "a b" appends "175 a b" to tool.log, and MBR
        // called with nothing appends "MBR ".
        const QByteArray stub =
            "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> '" + Path("tool.log").toUtf8() + "'\n";
        // MBR sits at the folder's top; the loop adds the 81 numbered scripts 160 through 240,
        // both ends included.
        QStringList tools{"MBR"};
        for (int number = 160; number <= 240; ++number)
            tools << QStringLiteral("Scripts/%1").arg(number);
        // Every tool gets the same stub; only the name it is called by differs, and that name is
        // what shows in the log.
        for (const QString& tool : tools) {
            QFile file(Path(tool));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(stub);
            // Owner read, write and execute only: without the execute bit the program could not
            // run the stub as a tool.
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }
    // Reading and removing the log together makes each call return only the lines written since
    // the previous call. With no log, as when nothing ran, the result is an empty list.
    QStringList TakeLog() const {
        QFile file(Path("tool.log"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        // SkipEmptyParts drops the empty piece after the last newline, so n calls give exactly n
        // lines.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        file.remove();
        return lines;
    }

private:
    // Removed together with everything in it when the Resources object is destroyed.
    QTemporaryDir dir_;
};

// A window of the program's kind: it shows the window menu bar, sets the items as it likes when the
// menus are prepared, and records the items chosen while it is frontmost.
class ClientWindow : public QMainWindow, public MenuClient {
public:
    // The enabling callback runs at each preparation of the menus for this window. With
    // bindsHandlers false, HandleMenuItem answers false for every item while still recording it;
    // the edit test builds its window that way.
    explicit ClientWindow(std::function<void()> enabling = {}, bool bindsHandlers = true)
        : enabling_(std::move(enabling)), bindsHandlers_(bindsHandlers) {
        // Every ClientWindow gets the one shared bar, which everyWindowShowsTheSameMenus checks by
        // comparing the bars' action lists.
        AttachMenuBar1(this);
        resize(400, 300);
    }
    // The count lets a test tell which window's menus were prepared: openingAMenuPreparesItsItems
    // compares it before and after a click on the other window's bar.
    void Event_EnableMenuItems() override {
        ++preparations;
        if (enabling_) enabling_();
    }
    // Records every item that reaches this window, in order, whatever the answer.
    bool HandleMenuItem(const QString& itemName) override {
        chosen << itemName;
        return bindsHandlers_;
    }
    // The items that reached this window, in the order they came.
    QStringList chosen;
    // How many times the menus were prepared for this window.
    int preparations = 0;

private:
    std::function<void()> enabling_;
    bool bindsHandlers_;
};

// Looks the item up by its object name. Called from enabling callbacks, it sets the item as it
// stands at the moment the menus are prepared.
void SetEnabled(const char* item, bool enabled) {
    MenuItem(QString::fromLatin1(item))->setEnabled(enabled);
}

// Only the first key combination of the parsed sequence is sent, which is enough for the single
// chords used here. For example, "Ctrl+Shift+S" becomes the key S with the Control and Shift
// modifiers, sent to the window itself rather than to a focused child.
void PressShortcut(QWidget& window, const QString& portable) {
    const QKeyCombination keys = QKeySequence(portable, QKeySequence::PortableText)[0];
    QTest::keyClick(&window, keys.key(), keys.keyboardModifiers());
}

// One item of a bar's tables; the shortcut is written as on this system ("Cmd" is "Ctrl" here).
struct MenuRow {
    // Names the row's parent by its object name, just as Walk and TablePaths write it.
    const char* parent; // empty for the bar's own top-level menus
    const char* name;
    const char* caption; // "-" for a separator
    const char* shortcut;
    // Expected value of the item's AutoEnable property.
    bool autoEnable;
    // Defaults to NoRole, so only the rows that give a sixth value expect a role.
    QAction::MenuRole role = QAction::NoRole;
};

// The rows are in the order each parent holds its items: AddMenuRows derives every row's expected
// position from that order, so moving a row changes what is checked. The table has 155 rows: 10
// top-level menus, 9 File, 8 Edit, 2 Style, 10 Help, 9 list items, 43 System1 rows and 64 System2
// rows.
QList<MenuRow> WindowBarTable() {
    QList<MenuRow> rows = {
        {"", "FileMenu", "&File", "", false},
        {"", "EditMenu", "&Edit", "", false},
        {"", "StyleMenu", "Style", "", false},
        {"", "System1Menu", "System1", "", true},
        {"", "System2Menu", "System2", "", true},
        {"", "HelpMenu", "Help", "", true},
        {"", "List1Menu", "List1", "", true},
        {"", "List2Menu", "List2", "", true},
        {"", "List3Menu", "List3", "", true},
        {"", "List4Menu", "List4", "", true},

        {"FileMenu", "FileNew", "New", "Ctrl+N", true},
        {"FileMenu", "FileClose", "Close", "Ctrl+W", true},
        {"FileMenu", "UntitledSeparator0", "-", "", true},
        {"FileMenu", "FileSave", "Save", "Ctrl+S", false},
        {"FileMenu", "FileSaveAs", "Save As...", "Ctrl+Shift+S", true},
        {"FileMenu", "UntitledSeparator1", "-", "", true},
        {"FileMenu", "FileRun", "Run", "Ctrl+R", true},
        {"FileMenu", "UntitledSeparator", "-", "", true},
        {"FileMenu", "FileQuit", "Quit", "Ctrl+Q", true, QAction::QuitRole},

        {"EditMenu", "EditUndo", "Undo", "Ctrl+Z", false},
        {"EditMenu", "EditRedo", "Redo", "Ctrl+Shift+Z", false},
        {"EditMenu", "UntitledMenu0", "-", "", false},
        {"EditMenu", "EditCut", "Cut", "Ctrl+X", false},
        {"EditMenu", "EditCopy", "Copy", "Ctrl+C", false},
        {"EditMenu", "EditPaste", "Paste", "Ctrl+V", false},
        {"EditMenu", "EditClear", "Clear", "", false},
        {"EditMenu", "EditSelectAll", "Select All", "Ctrl+A", true},

        {"StyleMenu", "StyleBold", "Bold", "Ctrl+B", true},
        {"StyleMenu", "StyleItalic", "Italic", "Ctrl+I", true},

        {"HelpMenu", "HelpAbout", "About Trevindo", "", true, QAction::AboutRole},
        {"HelpMenu", "HelpCheckUpdate", "Check Update", "", true, QAction::ApplicationSpecificRole},
        {"HelpMenu", "HelpDownload", "Download", "", true, QAction::ApplicationSpecificRole},
        {"HelpMenu", "Separator1", "-", "", true, QAction::ApplicationSpecificRole},
        {"HelpMenu", "HelpPrefs", "Preferences...", "Ctrl+,", true, QAction::PreferencesRole},
        {"HelpMenu", "HelpWeb", "Trevindo's Website", "", true},
        {"HelpMenu", "HelpGuide", "User's Guide", "", true},
        {"HelpMenu", "HelpHistory", "Version History", "", true},
        {"HelpMenu", "HelpMail", "Suggestions/Requests", "", true},
        {"HelpMenu", "HelpSupport", "Support", "", true},

        {"List1Menu", "List1Open", "Open Folder", "", true},
        {"List1Menu", "List1Show", "Show Folder", "", true},
        {"List2Menu", "List2Launch", "Launch Application", "", true},
        {"List2Menu", "List2Show", "Show Application", "", true},
        {"List3Menu", "List3Show", "Show File", "", true},
        {"List4Menu", "List4AddURL", "Add URL", "", true},
        {"List4Menu", "UntitledSeparator2", "-", "", true},
        {"List4Menu", "List4Validate", "Validate URL", "", true},
        {"List4Menu", "List4AccessURL", "Access URL", "", true},

        {"System1Menu", "System00", "Invisible Files", "", true},
        {"System00", "System00Invisible1", "Reveal Invisible Files", "", true},
        {"System00", "System00Invisible0", "Hide Invisible Files", "", true},
        {"System1Menu", "System01", "Minimize Window", "", true},
        {"System01", "System01MinWin1", "Minimize Window - on", "", true},
        {"System01", "System01MinWin0", "Minimize Window - off", "", true},
        {"System1Menu", "System02ClearTrash1", "Clear Trash", "", true},
        {"System1Menu", "System03SecureTrash1", "Clear Trash - Secure", "", true},
        {"System1Menu", "System04RunUpdate1", "Run Sofware Update", "", true},
        {"System1Menu", "System05", "Auto-hide Dock", "", true},
        {"System05", "System05AutoHide1", "Auto-hide Dock - on", "", true},
        {"System05", "System05AutoHide0", "Auto-hide Dock - off", "", true},
        {"System1Menu", "System06", "Magnify Dock Icons", "", true},
        {"System06", "System06MagDock1", "Magnify Dock Icons - on", "", true},
        {"System06", "System06MagDock0", "Magnify Dock Icons - off", "", true},
        {"System1Menu", "System07", "Animate Applications In Dock", "", true},
        {"System07", "System07AnimDock1", "Animate Applications In Dock - on", "", true},
        {"System07", "System07AnimDock0", "Animate Applications In Dock - off", "", true},
        {"System1Menu", "System08ScrSaver1", "Start Screen Saver", "", true},
        {"System1Menu", "System09", "Universal Access/VoiceOver", "", true},
        {"System09", "System09UAVoiceOver1", "Universal Access/VoiceOver - on", "", true},
        {"System09", "System09UAVoiceOver0", "Universal Access/VoiceOver - off", "", true},
        {"System1Menu", "System10", "Universal Access/Zoom", "", true},
        {"System10", "System10UAZoom1", "Universal Access/Zoom - on", "", true},
        {"System10", "System10UAZoom0", "Universal Access/Zoom - off", "", true},
        {"System1Menu", "System11", "Date/Time Digital-Analog", "", true},
        {"System11", "System11DigitClock1", "Switch To Digital Clock", "", true},
        {"System11", "System11DigitClock0", "Switch To Analog Clock", "", true},
        {"System1Menu", "System12", "Date/Time 24 Hours", "", true},
        {"System12", "System1224Hour1", "Date/Time 24 Hours - on", "", true},
        {"System12", "System1224Hour0", "Date/Time 24 Hours - off", "", true},
        {"System1Menu", "System13", "Date/Time Flash Time Separators", "", true},
        {"System13", "System13FlashSep1", "Date/Time Flash Time Separators - on", "", true},
        {"System13", "System13FlashSep0", "Date/Time Flash Time Separators - off", "", true},
        {"System1Menu", "System14", "Date/Time Show Day Of Week", "", true},
        {"System14", "System14DayWeek1", "Date/Time Show Day Of Week - on", "", true},
        {"System14", "System14DayWeek0", "Date/Time Show Day Of Week - off", "", true},
        {"System1Menu", "System15", "Date/Time Display Seconds", "", true},
        {"System15", "System15DisplaySecs1", "Date/Time Display Seconds - on", "", true},
        {"System15", "System15DisplaySecs0", "Date/Time Display Seconds - off", "", true},
        {"System1Menu", "System16", "Output Volume Mute", "", true},
        {"System16", "System16VolMute1", "Output Volume Mute - on", "", true},
        {"System16", "System16VolMute0", "Output Volume Mute - off", "", true},
    };
    // The System2 menu: five submenus of the same eleven steps, then the Dock's three positions.
    static const QList<QByteArray> names = [] {
        // Built once and kept, because MenuRow holds raw char pointers: the rows returned keep
        // pointing at these names after the function has returned.
        QList<QByteArray> list;
        // Submenu by submenu, eleven names each, 55 in all, in the very order the loop below reads
        // them. For example, names[11] is "SystemA1_min" and names[12] is "SystemA1_10".
        for (const char* submenu : {"SystemA0", "SystemA1", "SystemA2", "SystemA3", "SystemA4"})
            for (const char* suffix : {"min", "10", "20", "30", "40", "50", "60", "70", "80", "90", "max"})
                list << QByteArray(submenu) + '_' + suffix;
        return list;
    }();
    // The submenus' names and captions are string literals, which outlive the function just as the
    // static names do.
    const std::pair<const char*, const char*> levels[] = {
        {"SystemA0", "Output Volume"},
        {"SystemA1", "Input Volume"},
        {"SystemA2", "Alert Volume"},
        {"SystemA3", "Monitor Brightness"},
        {"SystemA4", "Dock Maximum Magnification Size"},
    };
    // Eleven captions, one for each suffix and in the same order, so "Min" pairs with "_min" and
    // "Max" with "_max".
    const char* captions[] = {"Min", "10", "20", "30", "40", "50", "60", "70", "80", "90", "Max"};
    // Runs over all five submenus without resetting, so it ends at 55.
    int next = 0;
    // Each submenu row is appended before its eleven steps, so AddMenuRows gives the submenu its
    // place under System2Menu and the steps places 0 to 10 inside it.
    for (const auto& [submenu, caption] : levels) {
        rows.append({"System2Menu", submenu, caption, "", true});
        for (const char* step : captions)
            rows.append({submenu, names[next++].constData(), step, "", true});
    }
    // Added last, so Dock Position is the sixth item of System2Menu, at position 5, with its three
    // positions under it.
    rows.append({"System2Menu", "SystemA5", "Dock Position", "", true});
    rows.append({"SystemA5", "SystemA5_left", "Left", "", true});
    rows.append({"SystemA5", "SystemA5_bot", "Bottom", "", true});
    rows.append({"SystemA5", "SystemA5_right", "Right", "", true});
    return rows;
}

// The application bar that MenuBar0 returns. Unlike the window bar, every row here auto-enables;
// the System1 caption sits on an item named SystemMenu, and several names repeat the window bar's.
QList<MenuRow> ApplicationBarTable() {
    return {
        {"", "FileMenu", "&File", "", true},
        {"", "EditMenu", "&Edit", "", true},
        {"", "StyleMenu", "Style", "", true},
        {"", "SystemMenu", "System1", "", true},
        {"", "System2Menu", "System2", "", true},
        {"", "HelpMenu", "Help", "", true},
        {"FileMenu", "FileQuit", "&Quit", "", true, QAction::QuitRole},
        {"EditMenu", "EditUndo", "&Undo", "Ctrl+Z", true},
        {"EditMenu", "UntitledMenu1", "-", "", true},
        {"EditMenu", "EditCut", "Cu&t", "Ctrl+X", true},
        {"EditMenu", "EditCopy", "&Copy", "Ctrl+C", true},
        {"EditMenu", "EditPaste", "&Paste", "Ctrl+V", true},
        {"EditMenu", "EditClear", "&Delete", "", true},
        {"EditMenu", "UntitledMenu0", "-", "", true},
        {"EditMenu", "EditSelectAll", "Select &All", "Ctrl+A", true},
    };
}

// The row names become data tags, which the tests read back through QTest::currentDataTag to find
// the item.
void AddMenuRows(const QList<MenuRow>& rows) {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("autoEnable");
    QTest::addColumn<int>("role");
    // Counts the rows already seen under each parent; operator[] starts a new parent at 0 and the
    // post-increment hands out 0, 1, 2 and so on. For example, FileNew gets 0 and FileQuit 8 under
    // FileMenu, while the top-level rows, all under "", get 0 to 9 along the bar.
    QHash<QString, int> positions;
    for (const MenuRow& row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.parent) << positions[row.parent]++
                                << QString::fromUtf8(row.caption) << QString::fromLatin1(row.shortcut)
                                << row.autoEnable << int(row.role);
}

// Checks the current row's item: its place under its parent, caption, shortcut, settings and role.
void VerifyMenuRow(QAction* item, const QList<QAction*>& siblings) {
    // Must run inside a data-driven test whose columns came from AddMenuRows; otherwise these
    // fetches fail.
    QFETCH(int, position);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(bool, autoEnable);
    QFETCH(int, role);
    QVERIFY(item);
    // Checking the name against the tag shows that the lookup found the item of that very row.
    QCOMPARE(item->objectName(), QString::fromLatin1(QTest::currentDataTag()));
    // indexOf gives -1 for an item that is not among these siblings, so an item under the wrong
    // parent fails here as well as one out of order.
    QCOMPARE(siblings.indexOf(item), position);
    // A separator's text is not part of the table, so only its kind is checked.
    if (caption == "-") {
        QVERIFY(item->isSeparator());
    } else {
        QVERIFY(!item->isSeparator());
        QCOMPARE(item->text(), caption);
    }
    // An empty shortcut parses to an empty sequence, so a row without one requires the item to
    // have none.
    QCOMPARE(item->shortcut(), QKeySequence(shortcut, QKeySequence::PortableText));
    // AutoEnable is a dynamic property; an item without it reads as false.
    QCOMPARE(item->property("AutoEnable").toBool(), autoEnable);
    // Compared as an int because the data column stores the role as one.
    QCOMPARE(int(item->menuRole()), role);
}

// Every item of a bar, depth first, as "parent/name", and by name.
void Walk(const QString& parent, const QList<QAction*>& items, QStringList& paths,
          QHash<QString, QAction*>* byName = nullptr) {
    // Depth first, each item directly followed by its submenu's items. A path uses only the
    // parent's own name, so a top-level menu gives "/FileMenu" and an item two levels down gives
    // "System00/System00Invisible1", the same form TablePaths builds.
    for (QAction* item : items) {
        paths << parent + u'/' + item->objectName();
        if (byName) byName->insert(item->objectName(), item);
        // Only items that carry a menu are descended into; separators and plain items end the
        // branch.
        if (item->menu()) Walk(item->objectName(), item->menu()->actions(), paths, byName);
    }
}

// Builds "parent/name" for each row in Walk's own form; the callers sort both lists, so an item
// that is missing, extra or doubled makes them differ.
QStringList TablePaths(const QList<MenuRow>& rows) {
    QStringList paths;
    for (const MenuRow& row : rows)
        paths << QString::fromLatin1(row.parent) + u'/' + QString::fromLatin1(row.name);
    return paths;
}

// The leaves keep the menu's depth-first order, which systemMenusReachTheFrontmostWindow relies on
// when it compares the items chosen with this list.
QStringList LeafItems(const char* menu) {
    QStringList paths;
    Walk({}, MenuItem(QString::fromLatin1(menu))->menu()->actions(), paths);
    QStringList leaves;
    for (const QString& path : paths) {
        // The last part of a path is the item's own name; the item is looked up again by that name
        // to see whether it is a submenu or a separator.
        QAction* item = MenuItem(path.section(u'/', -1));
        if (!item->menu() && !item->isSeparator()) leaves << item->objectName();
    }
    return leaves;
}

// The mask accessor is null for pictures that have none.
struct PictureRow {
    const char* name;
    const QPixmap* (*accessor)();
    const QPixmap* (*mask)();
};

// 32 pictures. Each name is also the data tag, and everyPictureLoadsFromTheBundle compares the
// picture with "<name>.png" in the folder, so each name must match a PNG there.
const PictureRow kPictures[] = {
    {"Background0", Background0, nullptr},
    {"prefs", prefs, prefs_mask},
    {"ToolSettings", ToolSettings, ToolSettings_mask},
    {"ToolRun", ToolRun, ToolRun_mask},
    {"DropPict_32", DropPict_32, DropPict_32_mask},
    {"DropFolder_32", DropFolder_32, nullptr},
    {"Folder18", Folder18, Folder18_mask},
    {"Folder18x", Folder18x, Folder18x_mask},
    {"App18", App18, App18_mask},
    {"App18x", App18x, App18x_mask},
    {"Color0_18", Color0_18, nullptr},
    {"Color1_18", Color1_18, nullptr},
    {"Color2_18", Color2_18, nullptr},
    {"Color3_18", Color3_18, nullptr},
    {"Color4_18", Color4_18, nullptr},
    {"Color5_18", Color5_18, nullptr},
    {"Color6_18", Color6_18, nullptr},
    {"Color7_18", Color7_18, nullptr},
    {"ColorX_18", ColorX_18, nullptr},
    {"Globel18", Globel18, Globel18_mask},
    {"Label0", Label0, nullptr},
    {"Label1", Label1, nullptr},
    {"Label2", Label2, nullptr},
    {"Label3", Label3, nullptr},
    {"Label4", Label4, nullptr},
    {"Label5", Label5, nullptr},
    {"Label6", Label6, nullptr},
    {"Label7", Label7, nullptr},
    {"LabelX", LabelX, nullptr},
    {"Okay", Okay, Okay_mask},
    {"NotOkay", NotOkay, NotOkay_mask},
    {"Icon_128", Icon_128, Icon_128_mask},
};

// The largest difference between the transparency of a loaded picture and that of its file.
int AlphaDistance(const QPixmap& picture, const QString& file) {
    // Both images are converted to non-premultiplied ARGB32, so qAlpha reads each pixel's
    // transparency directly.
    const QImage shown = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage original = QImage(file).convertToFormat(QImage::Format_ARGB32);
    // 256 is above any possible alpha difference, at most 255, so a picture of the wrong size
    // fails every limit. A file that cannot be read gives a null image of size zero and lands here
    // too.
    if (shown.size() != original.size()) return 256;
    int distance = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            distance = qMax(distance, qAbs(qAlpha(shown.pixel(x, y)) - qAlpha(original.pixel(x, y))));
    // For example, a pixel fully opaque in the file but at alpha 250 once loaded gives 5, within
    // the 8 that the test allows.
    return distance;
}

} // namespace

// Each test that needs files makes its own Resources folder, and several also make a Home and
// launch the program.
class TestResources : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { FilterPlatformWarnings(); }
    // QtTest calls this after each data row, not only after each test function.
    void cleanup() { Quit(); }

    // ---- The window menu bar ----

    void windowMenuBar_data() { AddMenuRows(WindowBarTable()); }
    // The item is found by the row's tag. Top-level rows are checked against the bar's own list of
    // actions, the others against their parent's menu.
    void windowMenuBar() {
        QFETCH(QString, parent);
        QAction* item = MenuItem(QString::fromLatin1(QTest::currentDataTag()));
        VerifyMenuRow(item, parent.isEmpty() ? MenuBar1() : MenuItem(parent)->menu()->actions());
        // The list menus are in the bar but never show in it.
        const QByteArray name = QTest::currentDataTag();
        // Only the four List menus end in "Menu"; their items, such as List1Open, stay visible.
        QCOMPARE(item->isVisible(), !(name.startsWith("List") && name.endsWith("Menu")));
    }

    void windowMenuBarHoldsItsTableOnly() {
        QStringList paths;
        Walk({}, MenuBar1(), paths);
        QStringList expected = TablePaths(WindowBarTable());
        // 155 is the table's row count; the order is left to windowMenuBar, since both lists are
        // sorted below.
        QCOMPARE(paths.size(), 155);
        paths.sort();
        expected.sort();
        QCOMPARE(paths, expected); // and so every name is used once
        // System1 has 13 submenus of two leaves each plus 4 plain items; System2 has five submenus
        // of eleven plus the Dock's three positions.
        QCOMPARE(LeafItems("System1Menu").size(), 30);
        QCOMPARE(LeafItems("System2Menu").size(), 58);
    }

    void everyWindowShowsTheSameMenus() {
        ClientWindow first, second;
        QWidget plain; // a window that is no QMainWindow gets the bar as a child
        // Attached twice, the plain widget still has a single QMenuBar: attaching again adds no
        // second bar.
        AttachMenuBar1(&plain);
        AttachMenuBar1(&plain);
        QCOMPARE(plain.findChildren<QMenuBar*>().size(), 1);
        // QList<QAction*> compares pointers, so each bar must hold the very same action objects,
        // not copies of them.
        for (QWidget* window : {static_cast<QWidget*>(&first), static_cast<QWidget*>(&second), &plain}) {
            auto* bar = window->findChild<QMenuBar*>();
            QVERIFY(bar);
            QCOMPARE(bar->actions(), MenuBar1());
        }
        // For a QMainWindow the bar found among the children is the one installed as its menu bar.
        QCOMPARE(first.menuBar(), first.findChild<QMenuBar*>());
        Activate(first);
        QStringList shown;
        for (QAction* menu : first.menuBar()->actions())
            if (menu->isVisible()) shown << menu->text();
        // The four list menus are left out because they are hidden.
        QCOMPARE(shown, QStringList({"&File", "&Edit", "Style", "System1", "System2", "Help"}));
        // A hidden list menu still pops up with its items, as a list's contextual menu.
        QMenu* list4 = MenuItem("List4Menu")->menu();
        list4->popup(QPoint(20, 20));
        QVERIFY(list4->isVisible());
        // Four actions, the separator included.
        QCOMPARE(list4->actions().size(), 4);
        // Hidden again so the popup does not outlast this test.
        list4->hide();
    }

    // ---- Enabling, handlers and shortcuts ----

    void openingAMenuPreparesItsItems() {
        // Like the secondary windows: no File or Help menu and no Quit while it is in front.
        ClientWindow secondary([] {
            SetEnabled("HelpMenu", false);
            SetEnabled("HelpPrefs", false);
            SetEnabled("FileMenu", false);
            SetEnabled("FileNew", false);
            SetEnabled("FileQuit", false);
        });
        ClientWindow main([] {
            SetEnabled("FileSave", true);
            SetEnabled("FileNew", false);
            MenuItem("HelpWeb")->setVisible(false);
        });
        Activate(secondary);
        SetEnabled("FileSave", true); // left over from whatever came before; the preparation resets it
        // Opening one menu prepares the whole bar: the File and Help items checked below belong to
        // menus that were never opened.
        OpenAndClose("System1Menu");
        QVERIFY(secondary.preparations > 0);
        QVERIFY(!MenuItem("FileMenu")->isEnabled());
        QVERIFY(!MenuItem("HelpMenu")->isEnabled());
        QVERIFY(!MenuItem("FileQuit")->isEnabled());
        QVERIFY(!MenuItem("FileSave")->isEnabled()); // auto-enable off
        QVERIFY(MenuItem("FileRun")->isEnabled());   // auto-enable on, and no code touches it
        // EditUndo does not auto-enable and the callback leaves it alone, so it stays off;
        // EditSelectAll auto-enables and is on.
        QVERIFY(!MenuItem("EditUndo")->isEnabled());
        QVERIFY(MenuItem("EditSelectAll")->isEnabled());
        QVERIFY(MenuItem("System1Menu")->isEnabled());
        // A step two levels down in System2 is enabled by the preparation as well.
        QVERIFY(MenuItem("SystemA3_50")->isEnabled());

        Activate(main);
        const int before = secondary.preparations;
        // The File menu that the other window disabled opens again from the bar.
        QMenuBar* bar = main.menuBar();
        // Clicks the centre of the File menu's place in main's own bar.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(MenuItem("FileMenu")).center());
        // QTRY_COMPARE waits until the popup that opens is the File menu.
        QTRY_COMPARE(QApplication::activePopupWidget(), MenuItem("FileMenu")->menu());
        QApplication::activePopupWidget()->hide();
        // The secondary window's count is unchanged: only the window in front had its menus
        // prepared.
        QCOMPARE(secondary.preparations, before);
        QVERIFY(main.preparations > 0);
        QVERIFY(MenuItem("FileMenu")->isEnabled());
        QVERIFY(MenuItem("HelpMenu")->isEnabled());
        QVERIFY(MenuItem("FileSave")->isEnabled());
        QVERIFY(!MenuItem("FileNew")->isEnabled());
        QVERIFY(MenuItem("FileQuit")->isEnabled());
        QVERIFY(MenuItem("HelpPrefs")->isEnabled());
        QVERIFY(!MenuItem("HelpWeb")->isVisible());
        // The shared bar outlives this test, so the visibility that main's callback changed is put
        // back for the tests that follow.
        MenuItem("HelpWeb")->setVisible(true);
    }

    // Without a window manager Qt may report no active window at all; the menus of a window's bar
    // are then prepared for that window all the same.
    void menusArePreparedForTheWindowWhoseBarIsUsed() {
        ClientWindow secondary([] {
            SetEnabled("FileMenu", false);
            SetEnabled("FileNew", false);
        });
        ClientWindow main([] {
            SetEnabled("FileSave", true);
            SetEnabled("FileNew", false);
        });
        for (ClientWindow* window : {&main, &secondary}) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
        }
        // With no active window, only the bar that is clicked can tell which window's menus to
        // prepare.
        QApplication::setActiveWindow(nullptr);
        QCOMPARE(QApplication::activeWindow(), nullptr);
        // Main comes again after secondary, so the result follows the clicked bar rather than the
        // window prepared last.
        for (ClientWindow* window : {&main, &secondary, &main}) {
            // Set against what main's callback gives, so each check below sees only this click's
            // preparation.
            MenuItem("FileSave")->setEnabled(false); // as the other window left it
            MenuItem("FileNew")->setEnabled(true);
            QMenuBar* bar = window->menuBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(MenuItem("HelpMenu")).center());
            QTRY_COMPARE(QApplication::activePopupWidget(), MenuItem("HelpMenu")->menu());
            QApplication::activePopupWidget()->hide();
            const bool isMain = window == &main;
            // FileMenu is enabled under main even though secondary's callback disabled it, because
            // no callback of main's touches it.
            QCOMPARE(MenuItem("FileMenu")->isEnabled(), isMain);
            QCOMPARE(MenuItem("FileSave")->isEnabled(), isMain);
            QVERIFY(!MenuItem("FileNew")->isEnabled());
        }
        QVERIFY(main.preparations > 0);
        QVERIFY(secondary.preparations > 0);
    }

    void shortcutsReachTheFrontmostWindow_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("item");
        // Fourteen keys, each for one item of the window bar, the data tag being the key text.
        const std::pair<const char*, const char*> shortcuts[] = {
            {"Ctrl+N", "FileNew"},          {"Ctrl+W", "FileClose"},     {"Ctrl+S", "FileSave"},
            {"Ctrl+Shift+S", "FileSaveAs"}, {"Ctrl+R", "FileRun"},       {"Ctrl+Z", "EditUndo"},
            {"Ctrl+Shift+Z", "EditRedo"},   {"Ctrl+X", "EditCut"},       {"Ctrl+C", "EditCopy"},
            {"Ctrl+V", "EditPaste"},        {"Ctrl+A", "EditSelectAll"}, {"Ctrl+B", "StyleBold"},
            {"Ctrl+I", "StyleItalic"},      {"Ctrl+,", "HelpPrefs"},
        };
        for (const auto& [keys, item] : shortcuts)
            QTest::newRow(keys) << keys << item;
    }
    void shortcutsReachTheFrontmostWindow() {
        QFETCH(QString, keys);
        QFETCH(QString, item);
        ClientWindow window([] {
            // The six items with shortcuts that do not auto-enable; without this their keys would
            // reach nothing, and the check wants exactly one item per key.
            for (const char* edit : {"FileSave", "EditUndo", "EditRedo", "EditCut", "EditCopy", "EditPaste"})
                SetEnabled(edit, true);
        });
        Activate(window);
        PressShortcut(window, keys);
        QCOMPARE(window.chosen, QStringList{item});
    }

    void shortcutsFollowTheEnablingOfTheMoment() {
        bool saveEnabled = true;
        // The callback reads saveEnabled at each preparation, so the flag stands as it is at the
        // moment of each key press.
        ClientWindow window([&saveEnabled] { SetEnabled("FileSave", saveEnabled); });
        Activate(window);
        PressShortcut(window, "Ctrl+S");
        QCOMPARE(window.chosen, QStringList{"FileSave"});
        saveEnabled = false;
        // With Save off this press chooses nothing; only FileSaveAs below is added.
        PressShortcut(window, "Ctrl+S");
        PressShortcut(window, "Ctrl+Shift+S"); // auto-enable on
        QCOMPARE(window.chosen, QStringList({"FileSave", "FileSaveAs"}));
        saveEnabled = true;
        MenuItem("FileSave")->setEnabled(false); // as a menu left it; the key press prepares afresh
        PressShortcut(window, "Ctrl+S");
        QCOMPARE(window.chosen.last(), QStringLiteral("FileSave"));
    }

    void quitRunsTheHandlerThenQuits_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("handled");
        QTest::newRow("window bar") << "window bar" << QStringList{"FileQuit"};
        QTest::newRow("Ctrl+Q") << "Ctrl+Q" << QStringList{"FileQuit"};
        // The application bar's Quit quits without reaching any window's handler, so nothing is
        // recorded.
        QTest::newRow("application bar") << "application bar" << QStringList();
    }
    void quitRunsTheHandlerThenQuits() {
        QFETCH(QString, how);
        QFETCH(QStringList, handled);
        ClientWindow window;
        Activate(window);
        // Delayed until exec below is running, so that the quit ends that loop.
        QTimer::singleShot(0, &window, [&window, how] {
            if (how == "window bar") {
                MenuItem("FileQuit")->trigger();
            } else if (how == "Ctrl+Q") {
                PressShortcut(window, how);
            } else {
                // The application bar's first menu is File, and its first item is Quit, as its
                // table has it.
                QMenu* file = MenuBar0()->actions().first()->menu();
                file->actions().first()->trigger();
            }
        });
        QTimer guard; // ends the loop only when nothing quit, however slow the machine
        guard.setSingleShot(true);
        // An exit code of 1 makes the comparison below fail.
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(60000);
        // Status 0 shows that the quit itself ended the loop, not the guard.
        QCOMPARE(QApplication::exec(), 0);
        QCOMPARE(window.chosen, handled);
    }

    void applicationBar_data() { AddMenuRows(ApplicationBarTable()); }
    // Its items are found in a hash built from this bar alone, since several of its names are also
    // names of the window bar.
    void applicationBar() {
        QFETCH(QString, parent);
        QStringList paths;
        QHash<QString, QAction*> items;
        Walk({}, MenuBar0()->actions(), paths, &items);
        QAction* item = items.value(QString::fromLatin1(QTest::currentDataTag()));
        VerifyMenuRow(item,
                      parent.isEmpty() ? MenuBar0()->actions() : items.value(parent)->menu()->actions());
        // Every item of this bar is visible, list menus being only in the window bar.
        QVERIFY(item->isVisible());
    }

    void applicationBarHoldsItsTableOnly() {
        QStringList paths;
        Walk({}, MenuBar0()->actions(), paths);
        QStringList expected = TablePaths(ApplicationBarTable());
        paths.sort();
        expected.sort();
        QCOMPARE(paths, expected);
        // It belongs to no widget and is never shown.
        QVERIFY(!MenuBar0()->parent());
        QVERIFY(!MenuBar0()->isVisible());
        // None of its items reaches a window's handler.
        ClientWindow window;
        Activate(window);
        QHash<QString, QAction*> items;
        // Walked a second time to fill the hash; the paths from this walk are not used.
        paths.clear();
        Walk({}, MenuBar0()->actions(), paths, &items);
        for (const char* name :
             {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"})
            items.value(name)->trigger();
        QCOMPARE(window.chosen, QStringList());
    }

    void systemMenusReachTheFrontmostWindow() {
        ClientWindow window;
        Activate(window);
        // 30 leaves of System1 and 58 of System2, 88 items in all, triggered in the order
        // LeafItems gives them.
        const QStringList items = LeafItems("System1Menu") + LeafItems("System2Menu");
        for (const QString& item : items)
            MenuItem(item)->trigger();
        QCOMPARE(window.chosen, items);
    }

    // With the main window in front, each System item performs its own quick action: what the menu
    // runs is what the quick action of the item's name runs, and it runs something.
    void systemMenusPerformQuickActionsOnTheMainWindow() {
        Home home;
        Resources resources;
        // Put in place before the launch, so any tool the program runs is a stub that logs its
        // call.
        resources.AddStubTools();
        QVERIFY(!Launch());
        Activate(Window1());
        // Drops whatever the launch itself ran, so each item's log starts empty.
        resources.TakeLog();
        for (const QString& item : LeafItems("System1Menu") + LeafItems("System2Menu")) {
            MenuItem(item)->trigger();
            // A stub's line reads as its name and arguments, such as "172 x" for Scripts/172
            // called with x; both ways in must log the same lines in the same order.
            const QStringList fromMenu = resources.TakeLog();
            QVERIFY2(!fromMenu.isEmpty(), qPrintable(item));
            QVERIFY(PerformQuickAction(item));
            QCOMPARE(fromMenu, resources.TakeLog());
        }
    }

    void mainWindowMenuCommands() {
        Home home;
        Resources resources;
        QVERIFY(!Launch());
        Activate(Window1());
        // The run button's clicks count the runs that the menu commands start.
        QSignalSpy runs(Window1().RunButton1, &QPushButton::clicked);
        PressShortcut(Window1(), "Ctrl+R"); // auto-enable on: no code enables File > Run
        QCOMPARE(runs.size(), 1);
        MenuItem("FileRun")->trigger();
        QCOMPARE(runs.size(), 2);
        // The main window binds no handler for File > New; it ends at the application's handler.
        QVERIFY(!Window1().HandleMenuItem("FileNew"));
        // Enabled by hand, so the trigger below acts at all.
        MenuItem("FileNew")->setEnabled(true);
        MenuItem("FileNew")->trigger();
        // Still 2: File > New reached no run.
        QCOMPARE(runs.size(), 2);
    }

    // Editing through the Edit items in a focused text field is the platform's own.
    void editItemsActOnTheFocusedField() {
        // No callback, and a handler that answers false, so the items are left to act on the
        // field.
        ClientWindow window({}, false);
        auto* field = new QLineEdit(&window);
        window.setCentralWidget(field);
        Activate(window);
        field->setFocus();
        // Typing gives the field something to undo.
        QTest::keyClicks(field, "hello");
        OpenAndClose("EditMenu");
        QVERIFY(MenuItem("EditUndo")->isEnabled());
        QVERIFY(!MenuItem("EditCut")->isEnabled()); // nothing selected
        QVERIFY(!MenuItem("EditRedo")->isEnabled());
        // The window still records the item while the field selects its text.
        MenuItem("EditSelectAll")->trigger();
        QCOMPARE(field->selectedText(), QStringLiteral("hello"));
        OpenAndClose("EditMenu");
        QVERIFY(MenuItem("EditCut")->isEnabled());
        MenuItem("EditCut")->trigger();
        QCOMPARE(field->text(), QString());
        // The cut text goes to the system clipboard.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("hello"));
        OpenAndClose("EditMenu");
        QVERIFY(MenuItem("EditPaste")->isEnabled());
        MenuItem("EditPaste")->trigger();
        MenuItem("EditPaste")->trigger();
        // Two pastes of the clipboard's "hello" give "hellohello".
        QCOMPARE(field->text(), QStringLiteral("hellohello"));
        MenuItem("EditUndo")->trigger();
        // Undo takes back only the last paste.
        QCOMPARE(field->text(), QStringLiteral("hello"));
        // The menu openings are not choices, so only the five triggers are listed, in order.
        QCOMPARE(window.chosen,
                 QStringList({"EditSelectAll", "EditCut", "EditPaste", "EditPaste", "EditUndo"}));
    }

    // ---- The toolbar ----

    void toolbarItems_data() {
        QTest::addColumn<bool>("artwork");
        QTest::newRow("with its pictures") << true;
        QTest::newRow("pictures missing") << false;
    }
    void toolbarItems() {
        QFETCH(bool, artwork);
        Resources resources(artwork);
        Toolbar1 bar;
        // The bar's order: Preferences, the space, Settings, Run.
        const QList<QAction*> items = bar.actions();
        QCOMPARE(items,
                 QList<QAction*>({bar.ToolItemPreferences, bar.ToolItem1, bar.ToolItem0, bar.ToolItemRun}));
        const std::tuple<const char*, const char*, const char*> buttons[] = {
            {"ToolItemPreferences", "Preferences", "Click to open Preferences"},
            {"ToolItem0", "Settings", "Click to work on settings"},
            {"ToolItemRun", "Run", "Click to run Trevindo"},
        };
        // The three buttons are checked alike; with the pictures missing they keep their captions
        // and help tags, only without an icon.
        for (const auto& [name, caption, helpTag] : buttons) {
            QAction* item = bar.findChild<QAction*>(name);
            QVERIFY(item);
            QVERIFY(items.contains(item));
            QCOMPARE(item->text(), QString::fromLatin1(caption));
            QCOMPARE(item->toolTip(), QString::fromLatin1(helpTag));
            QVERIFY(item->isEnabled());
            QCOMPARE(item->icon().isNull(), !artwork);
            auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(item));
            QVERIFY(button);
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        }
        // The space: default caption, no help tag, no icon, and nothing to click.
        QCOMPARE(bar.ToolItem1->objectName(), QStringLiteral("ToolItem1"));
        QCOMPARE(bar.ToolItem1->text(), QStringLiteral("Untitled"));
        // A QWidgetAction shows its own widget rather than a tool button, which is why nothing on
        // it can be clicked.
        QVERIFY(qobject_cast<QWidgetAction*>(bar.ToolItem1));
        QVERIFY(bar.ToolItem1->icon().isNull());
        QVERIFY(bar.ToolItem1->isEnabled());
        QVERIFY(!qobject_cast<QToolButton*>(bar.widgetForAction(bar.ToolItem1)));
        QCOMPARE(bar.widgetForAction(bar.ToolItem1)->toolTip(), QString());
    }

    void toolbarClicksReachTheMainWindow() {
        Home home;
        Resources resources;
        QVERIFY(!Launch());
        Activate(Window1());
        class Toolbar1* bar = Window1().Toolbar1;
        QSignalSpy clicks(bar, &QToolBar::actionTriggered);
        QSignalSpy runs(Window1().RunButton1, &QPushButton::clicked);
        // A click on the space triggers no action.
        QTest::mouseClick(bar->widgetForAction(bar->ToolItem1), Qt::LeftButton);
        QCOMPARE(clicks.size(), 0);
        QTest::mouseClick(bar->widgetForAction(bar->ToolItemRun), Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);
        // The signal carries the action that was clicked.
        QCOMPARE(clicks[0][0].value<QAction*>()->objectName(), QStringLiteral("ToolItemRun"));
        // The Run item clicks the main window's run button once.
        QCOMPARE(runs.size(), 1);
    }

    // ---- Pictures and the chime ----

    void everyPictureLoadsFromTheBundle_data() {
        QTest::addColumn<int>("index");
        // Each row is an index into kPictures, its tag the picture's name.
        for (int i = 0; i < int(std::size(kPictures)); ++i)
            QTest::newRow(kPictures[i].name) << i;
    }
    void everyPictureLoadsFromTheBundle() {
        QFETCH(int, index);
        const PictureRow& row = kPictures[index];
        Resources resources;
        const QPixmap* picture = row.accessor();
        QVERIFY(picture);
        QVERIFY(!picture->isNull());
        // A second call returns the same pointer: the picture is kept after its first load.
        QCOMPARE(row.accessor(), picture);
        // A mask is taken from the picture's own transparency, so applying it keeps the picture as
        // drawn, give or take the JPEG's rounding.
        QVERIFY(AlphaDistance(*picture, resources.Path(row.name + QStringLiteral(".png"))) <= 8);
        // Where a row has a mask accessor, it gives a mask once its picture has loaded.
        if (row.mask) QVERIFY(row.mask());
    }

    void aPictureIsReadOnceAndKept() {
        Resources resources;
        const QPixmap* picture = Folder18();
        QVERIFY(picture);
        const QImage shown = picture->toImage();
        // Neither the picture nor its mask is read again, even once they are gone or changed.
        QVERIFY(QFile::remove(resources.Path("Folder18.png")));
        // In these masks white clears, as the clear columns of aMaskIsDrawnAtItsOwnSize show, so a
        // mask read again would change the image compared below.
        QImage white(64, 64, QImage::Format_Grayscale8);
        white.fill(Qt::white);
        QVERIFY(QFile::remove(resources.Path("Folder18_mask.jpg")));
        QVERIFY(white.save(resources.Path("Folder18_mask.jpg")));
        QCOMPARE(Folder18(), picture);
        QCOMPARE(Folder18()->toImage(), shown);
    }

    void aMissingPictureIsLookedForAgain() {
        Resources resources;
        QVERIFY(QFile::remove(resources.Path("Folder18.png")));
        // Called twice, both times without a file: a picture that did not load is not kept as
        // missing.
        QVERIFY(!Folder18());
        QVERIFY(!Folder18());
        // The mask was not read for a picture that did not load: taking it away now shows at the load.
        QVERIFY(QFile::remove(resources.Path("Folder18_mask.jpg")));
        resources.Restore("Folder18.png");
        const QPixmap* picture = Folder18();
        QVERIFY(picture);
        // Loaded without its mask, the picture is the PNG as read.
        QCOMPARE(picture->toImage().convertToFormat(QImage::Format_ARGB32),
                 QImage(resources.Path("Folder18.png")).convertToFormat(QImage::Format_ARGB32));
        // No mask was read at the load, since the mask file was gone at that moment.
        QVERIFY(!Folder18_mask());
        resources.Restore("Folder18_mask.jpg");
        // Putting the mask back changes nothing in the picture already kept.
        QCOMPARE(Folder18(), picture);
    }

    // The start view's picture and the icon, decoded ahead on another thread, are what their
    // accessors would have loaded; one that was missing while it was decoded is looked for again, like
    // any picture.
    void picturesDecodedAheadAreTheFilesPictures_data() {
        QTest::addColumn<bool>("icon");
        QTest::addColumn<bool>("missingAhead");
        QTest::newRow("Background0 there") << false << false;
        QTest::newRow("Background0 missing while decoded ahead") << false << true;
        QTest::newRow("Icon_128 there") << true << false;
        QTest::newRow("Icon_128 missing while decoded ahead") << true << true;
    }
    void picturesDecodedAheadAreTheFilesPictures() {
        QFETCH(bool, icon);
        QFETCH(bool, missingAhead);
        const QString file = icon ? QStringLiteral("Icon_128.png") : QStringLiteral("Background0.png");
        const auto accessor = icon ? Icon_128 : Background0;
        Resources resources;
        if (icon) { // a mask that clears the left half, so that it shows
            // The left 64 columns white, the right 64 black.
            QImage mask(128, 128, QImage::Format_Grayscale8);
            mask.fill(Qt::black);
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 64; ++x)
                    mask.setPixel(x, y, qRgb(255, 255, 255));
            QVERIFY(QFile::remove(resources.Path("Icon_128_mask.jpg")));
            // Quality 100 keeps the JPEG's rounding of the two halves small.
            QVERIFY(mask.save(resources.Path("Icon_128_mask.jpg"), "JPEG", 100));
        }
        // As loaded on first use, in the screen's format.
        QVERIFY(accessor());
        // A QImage of its own, taken before Quit below, so it stays usable afterwards.
        const QImage expected = accessor()->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        Quit();
        if (missingAhead) QVERIFY(QFile::remove(resources.Path(file)));
        // Starts the decoding ahead for the picture this row is about.
        icon ? StartLoadingIcon_128() : StartLoadingBackground0();
        if (missingAhead) {
            // With the file missing, the accessor finds no picture; once the file is back, the
            // next call loads it.
            QVERIFY(!accessor());
            resources.Restore(file);
        }
        const QPixmap* picture = accessor();
        QVERIFY(picture);
        const QImage shown = picture->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(shown.size(), expected.size());
        // For example, pixels that differ only in an alpha byte of 0x7F against 0x80 give 1,
        // accepted for the icon only.
        int distance = 0; // the icon: the rounding of its transparency's two ways in
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                for (int shift : {0, 8, 16, 24})
                    distance = qMax(distance, qAbs(int((shown.pixel(x, y) >> shift) & 0xFF) -
                                                   int((expected.pixel(x, y) >> shift) & 0xFF)));
        QVERIFY2(distance <= (icon ? 1 : 0), qPrintable(QString::number(distance)));
        // The picture is kept after this load, like any other.
        QCOMPARE(accessor(), picture);
    }

    void aMaskIsDrawnAtItsOwnSize_data() {
        QTest::addColumn<QSize>("maskSize");
        QTest::addColumn<int>("clearColumns");   // white mask columns from the left; the rest black
        QTest::addColumn<int>("grey");           // or, when not negative, one grey all over
        QTest::addColumn<QStringList>("alphas"); // the picture's rows of alpha afterwards, c = clear
        // The two white columns clear the left half; the black columns keep the picture shown.
        QTest::newRow("same size") << QSize(4, 4) << 2 << -1 << QStringList{"cc##", "cc##", "cc##", "cc##"};
        // All 2 by 2 pixels are white, so only the picture's top-left corner is cleared; the rest,
        // which the mask does not cover, stays opaque.
        QTest::newRow("smaller: the rest keeps its own")
            << QSize(2, 2) << 2 << -1 << QStringList{"cc##", "cc##", "####", "####"};
        // Column 0 is white, and so is all of the mask beyond the 4 by 4 picture; within the
        // picture only column 0 clears.
        QTest::newRow("larger: cut at the edges")
            << QSize(8, 8) << 1 << -1 << QStringList{"c###", "c###", "c###", "c###"};
        // Grey 128 everywhere leaves an alpha of about half.
        QTest::newRow("grey: half shown")
            << QSize(4, 4) << 0 << 128 << QStringList{"hhhh", "hhhh", "hhhh", "hhhh"};
    }
    void aMaskIsDrawnAtItsOwnSize() {
        QFETCH(QSize, maskSize);
        QFETCH(int, clearColumns);
        QFETCH(int, grey);
        QFETCH(QStringList, alphas);
        Resources resources(false);
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(resources.Path("Okay.png")));
        // Beyond the picture's own size a larger mask is white: cut off, it hides nothing.
        QImage mask(maskSize, QImage::Format_Grayscale8);
        // Black everywhere, unless the row asks for one grey all over.
        mask.fill(grey >= 0 ? QColor(grey, grey, grey) : QColor(Qt::black));
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                if (x < clearColumns || x >= 4 || y >= 4) mask.setPixel(x, y, qRgb(255, 255, 255));
        // Quality 100 keeps the written greys close to their values after the JPEG's rounding.
        QVERIFY(mask.save(resources.Path("Okay_mask.jpg"), "JPEG", 100));

        const QPixmap* okay = Okay();
        QVERIFY(okay);
        const QImage shown = okay->toImage().convertToFormat(QImage::Format_ARGB32);
        QStringList rows;
        for (int y = 0; y < 4; ++y) {
            QString row;
            for (int x = 0; x < 4; ++x) {
                const int alpha = qAlpha(shown.pixel(x, y));
                // Below 24 reads as clear, above 231 as opaque, and within 24 of 127 as half;
                // anything else becomes '?', which no expected row holds, so it fails. For
                // example, an alpha of 130 reads as 'h'.
                row += alpha < 24 ? u'c' : alpha > 231 ? u'#' : qAbs(alpha - 127) < 24 ? u'h' : u'?';
            }
            rows << row;
        }
        QCOMPARE(rows, alphas);
        // Pixel (3,3) lies in the picture's last column, which keeps its red in every row.
        QCOMPARE(qRed(shown.pixel(3, 3)), 255); // the picture's own colour is kept
    }

    void aMissingResourcesFolderGivesNoPicture() {
        QTemporaryDir parent;
        // The folder is named but never made, until it is made below.
        const QString folder = parent.filePath("Resources");
        qputenv("TREVINDO_RESOURCES", folder.toUtf8());
        // Any warning fails the test from here on: a missing folder must give no picture without
        // one.
        QTest::failOnWarning(QRegularExpression(".*"));
        for (const PictureRow& row : kPictures)
            QVERIFY2(!row.accessor(), row.name);
        QVERIFY(!KeenBell13());
        // Once the folder is there, the pictures load; the chime had its one try.
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(QFINDTESTDATA("../bundle/Resources/Okay.png"), folder + "/Okay.png"));
        QVERIFY(QFile::copy(QFINDTESTDATA("../bundle/Resources/KeenBell13.wav"), folder + "/KeenBell13.wav"));
        // Once the folder is there, a picture that was missing loads: a miss is not kept.
        QVERIFY(Okay());
        // The chime stays missing after its one try, even with its file now in place.
        QVERIFY(!KeenBell13());
        // No Resources object unsets the variable here, so the test unsets it itself.
        qunsetenv("TREVINDO_RESOURCES");
    }

    void theChimeIsTriedOnce_data() {
        QTest::addColumn<QByteArray>("content"); // of "KeenBell13.wav"; empty for no file
        QTest::addColumn<bool>("loads");
        QTest::newRow("the bundle's chime") << QByteArray("bundle") << true;
        QTest::newRow("missing") << QByteArray() << false;
        // The length 16 keeps the zero bytes that a plain literal would end at.
        QTest::newRow("not a WAV file") << QByteArray("RIFF\x10\0\0\0AVI LIST", 16) << false;
    }
    void theChimeIsTriedOnce() {
        QFETCH(QByteArray, content);
        QFETCH(bool, loads);
        Resources resources;
        // Removed in every row, so only the content the row asks for is there.
        QFile::remove(resources.Path("KeenBell13.wav"));
        if (content == "bundle") {
            resources.Restore("KeenBell13.wav");
        } else if (!content.isEmpty()) {
            QFile file(resources.Path("KeenBell13.wav"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        Sound* chime = KeenBell13();
        QCOMPARE(chime != nullptr, loads);
        // A chime that loads plays from the file in this test's folder.
        if (chime) QCOMPARE(chime->source(), QUrl::fromLocalFile(resources.Path("KeenBell13.wav")));
        // Whatever the first call found stands for the rest of the program.
        QFile::remove(resources.Path("KeenBell13.wav"));
        if (!loads) resources.Restore("KeenBell13.wav");
        // Same pointer or same null: the first call's result is kept.
        QCOMPARE(KeenBell13(), chime);
    }

    void startUpKeepsTheChime() {
        Home home;
        Resources resources;
        QVERIFY(!Launch());
        QVERIFY(App().MySound1);
        // The application keeps the very chime object that KeenBell13 returns.
        QCOMPARE(App().MySound1, KeenBell13());
    }
};

TREVINDO_TEST_MAIN(TestResources)
#include "test_resources.moc"

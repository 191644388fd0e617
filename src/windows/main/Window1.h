#pragma once

#include "actions/TaskRunner.h"
#include "core/SystemMenuItems.h"
#include "resources/MenuBars.h"

#include <QMainWindow>
#include <array>
#include <memory>

class AutoRunThread;
struct ItemList;
class ListBox;
class ModuleHttp;
class QCheckBox;
class QLabel;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTimer;
class RecordSet;
class Toolbar1;

// The main window: the start view, the seven settings pages, and the hidden command surface through
// which the rest of the program works (hidden buttons that code pushes, hidden state fields).
class Window1 : public QMainWindow, public MenuClient {
public:
    Window1();
    ~Window1() override;

    // ---- Window events ----
    void Event_Open();
    void Event_Moved();
    void Event_Close();

    // ---- Menus and toolbar ----
    class Toolbar1* Toolbar1 = nullptr;
    void Toolbar1_Action(const QString& itemName);
    void Event_EnableMenuItems() override;
    bool HandleMenuItem(const QString& itemName) override;

    // ---- Menu commands ----
    // Writes the preferences with the window's last position: on closing the window and on quitting.
    void RecordPreferences();
    bool FileSave_Action();
    bool FileQuit_Action();
    bool FileRun_Action();

    // ---- System1 and System2 menu items: each runs its quick action and reports "not handled" ----
#define TREVINDO_ITEM_HANDLER(parent, name, caption, kind, action, argument) bool name##_Action();
    TREVINDO_SYSTEM_MENUS(TREVINDO_NO_SUBMENU, TREVINDO_ITEM_HANDLER)
#undef TREVINDO_ITEM_HANDLER

    // ---- The window's own content and panel ----
    QWidget* Content = nullptr; // the 620 x 425 content area
    QTabWidget* TabPanel1 = nullptr;

    // ---- Start view, link and navigation ----
    QLabel* CanvasX = nullptr;     // the start picture
    QLabel* StaticText1 = nullptr; // the "Developer" link
    void StaticText1_MouseEnter();
    void StaticText1_MouseExit();
    bool StaticText1_MouseDown();
    void PrefButton1_Action();

    // ---- List pages ----
    QPushButton *RemoveButtonB1 = nullptr, *RemoveButtonD1 = nullptr, *RemoveButtonE1 = nullptr,
                *RemoveButtonG1 = nullptr;
    QLineEdit *TextFieldB1 = nullptr, *TextFieldD1 = nullptr, *TextFieldE1 = nullptr, *TextFieldG1 = nullptr;
    QLabel* LabelTextE1 = nullptr;
    QLabel* ColorCanvasE0 = nullptr; // the selected row's label swatch
    QLineEdit* LabelFieldE1 = nullptr;
    QLineEdit* ValidFieldG1 = nullptr;

    // ---- URLs list commands (windows/lists/UrlCommands.cpp) ----
    bool List4AddURL_Action();
    bool List4Validate_Action();

    // ---- Timers of the lists ----
    QTimer *Timer1 = nullptr, *Timer1B = nullptr, *Timer1D = nullptr, *Timer1E = nullptr, *Timer1G = nullptr;
    void Timer1_Action();
    // The row pictures: on the rows in sight, whether each one's item is still there (and, on the
    // Labels list, its colour); the URLs list's globe on every row.
    void Timer1B_Action();
    void Timer1D_Action();
    void Timer1E_Action();
    void Timer1G_Action();

    // ---- The four lists' handlers (windows/lists/ListCommands.cpp) ----
    // A drop from the file manager: every local item of the drag, of which the first is taken.
    void ListboxB1_DropObject(const QStringList& items);
    void ListboxD1_DropObject(const QStringList& items);
    void ListboxE1_DropObject(const QStringList& items);
    // The selection changed: the path field under the list, and on the Labels page the swatch.
    void ListboxB1_Change();
    void ListboxD1_Change();
    void ListboxE1_Change();
    void ListboxG1_Change();
    void LabelFieldE1_SelChange();
    // The Delete key: deletes the selected row, asking first when the Preferences window says so.
    bool ListboxB1_KeyDown();
    bool ListboxD1_KeyDown();
    bool ListboxE1_KeyDown();
    bool ListboxG1_KeyDown();
    // A contextual click, the row under the pointer already selected: pops up the list's menu.
    bool ListboxB1_MouseDown(const QPoint& globalPos);
    bool ListboxD1_MouseDown(const QPoint& globalPos);
    bool ListboxE1_MouseDown(const QPoint& globalPos);
    bool ListboxG1_MouseDown(const QPoint& globalPos);
    void RemoveButtonB1_Action();
    void RemoveButtonD1_Action();
    void RemoveButtonE1_Action();
    void RemoveButtonG1_Action();
    // The contextual menus' row commands.
    bool List1Open_Action();
    bool List1Show_Action();
    bool List2Launch_Action();
    bool List2Show_Action();
    bool List3Show_Action();
    bool List4AccessURL_Action();
    // Shows the item selected in the file manager.
    void ShowMyFolder(const QString& item);

    // ---- Update check ----
    std::unique_ptr<ModuleHttp> UpdateCheck; // made by the first update check
    void StartUpdateCheck();
    void UpdateCheck_Error();
    void UpdateCheck_PageReceived(const QString& body);

    // ---- Help menu commands ----
    bool HelpAbout_Action();
    bool HelpPrefs_Action();
    bool HelpWeb_Action();
    bool HelpGuide_Action();
    bool HelpHistory_Action();
    bool HelpSupport_Action();
    bool HelpCheckUpdate_Action();
    bool HelpDownload_Action();
    bool HelpMail_Action();

    // ---- Hidden command buttons ----
    QPushButton* PrefButton1 = nullptr;
    QPushButton* UpdateButton1 = nullptr;
    QPushButton* UpdateButton2 = nullptr;
    QPushButton* UpdateButton3 = nullptr;
    QPushButton* UpdateButton4 = nullptr;
    QPushButton* UpdateButton5 = nullptr;
    QPushButton* UpdateButton6 = nullptr;
    QPushButton* UpdateButton7 = nullptr;
    QPushButton* RunButton1 = nullptr;

    // ---- Hidden state fields ----
    QLineEdit* ProgressField1 = nullptr;
    QLineEdit* LeftField1 = nullptr;
    QLineEdit* TopField1 = nullptr;
    QLineEdit* WinFieldA = nullptr;
    QLineEdit* WinFieldP = nullptr;
    QLineEdit* WinField1a = nullptr;
    QLineEdit* WinField1b = nullptr;

    // ---- Hidden scratch lists of the page loaders ----
    ListBox* ListboxA1 = nullptr;
    ListBox* ListboxC1 = nullptr;
    ListBox* ListboxF1 = nullptr;

    // ---- The auto-run thread ----
    AutoRunThread* ThreadA1 = nullptr;

    // ---- System1 page ----
    QCheckBox *CheckBoxA01a = nullptr, *CheckBoxA01b = nullptr, *CheckBoxA02 = nullptr,
              *CheckBoxA03 = nullptr, *CheckBoxA04 = nullptr, *CheckBoxA05 = nullptr, *CheckBoxA06 = nullptr,
              *CheckBoxA07 = nullptr, *CheckBoxA08 = nullptr, *CheckBoxA09 = nullptr, *CheckBoxA10 = nullptr,
              *CheckBoxA11 = nullptr, *CheckBoxA21 = nullptr, *CheckBoxA21a = nullptr, *CheckBoxA22 = nullptr,
              *CheckBoxA25 = nullptr, *CheckBoxA27 = nullptr, *CheckBoxA28 = nullptr, *CheckBoxA29 = nullptr,
              *CheckBoxA30 = nullptr;

    // ---- System2 page ----
    QCheckBox *CheckBoxC01 = nullptr, *CheckBoxC02 = nullptr, *CheckBoxC04 = nullptr, *CheckBoxC05 = nullptr,
              *CheckBoxC06 = nullptr, *CheckBoxC07 = nullptr, *CheckBoxC08 = nullptr, *CheckBoxC09 = nullptr;
    QSlider *SliderC01 = nullptr, *SliderC02 = nullptr, *SliderC06 = nullptr, *SliderC08 = nullptr,
            *SliderC09 = nullptr;
    QLineEdit *TextFieldC01 = nullptr, *TextFieldC02 = nullptr, *TextFieldC06 = nullptr,
              *TextFieldC08 = nullptr, *TextFieldC09 = nullptr;
    QLineEdit* TextFieldC04 = nullptr; // desktop picture file
    QLineEdit* TextFieldC05 = nullptr; // desktop picture folder
    std::array<QRadioButton*, 3> RadioButtonC07{};
    QLineEdit* TextFieldC07 = nullptr;
    QTimer* Timer1C = nullptr;

    // ---- Apps page ----
    QCheckBox *CheckBoxF01 = nullptr, *CheckBoxF02 = nullptr, *CheckBoxF03 = nullptr;
    QSlider* SliderF02 = nullptr;
    QLineEdit* TextFieldF02 = nullptr;
    QComboBox* PopupMenuF03 = nullptr;
    QLineEdit* TextFieldF03 = nullptr;
    QTimer* Timer1F = nullptr;

    // ---- The four item lists ----
    ListBox* ListboxB1 = nullptr; // Open
    ListBox* ListboxD1 = nullptr; // Launch
    ListBox* ListboxE1 = nullptr; // Labels
    ListBox* ListboxG1 = nullptr; // URLs

    // ---- Loaders (the hidden update buttons' handlers) and savers ----
    void UpdateButton1_Action();
    void UpdateButton2_Action();
    void UpdateButton3_Action();
    void UpdateButton4_Action();
    void UpdateButton5_Action();
    void UpdateButton6_Action();
    void UpdateButton7_Action();
    void SaveSystem1();
    void SaveSystem2();
    void SaveFolders();
    void SaveApps();
    void SaveLabels();
    void SaveMyApps();
    void SaveURL();
    // Fills the list with the records' rows; with a check-box column, as ListBox::AddRows does.
    void PopulateListBox(ListBox* list, RecordSet* records, int checkBoxColumn = -1,
                         const std::function<bool(const QStringList&)>& checked = {});

    // ---- The task runner ----
    void RunButton1_Action();

    // ---- Page rules ----
    void CheckBoxA01a_Action();
    void CheckBoxA01b_Action();
    void CheckBoxA02_Action();
    void CheckBoxA03_Action();
    void CheckBoxA04_Action();
    void CheckBoxA05_Action();
    void CheckBoxA07_Action();
    void CheckBoxA11_Action();
    void CheckBoxA21_Action();
    void CheckBoxA29_Action();
    void CheckBoxA30_Action();
    void CheckBoxC06_Action();
    void CheckBoxF01_Action();
    void CheckBoxF02_Action();
    void CheckBoxF03_Action();
    void RadioButtonC07_Action(int index);
    void PopupMenuF03_Change();
    void Timer1C_Action();
    void Timer1F_Action();

    // ---- Page controls and handlers beyond the loaders' needs (the pages' own work) ----
    // Runs the Open steps of the pages' controls (help tags built from App().AppTitle, drop types),
    // when the window opens: after the application's Open handler, before the window's.
    void PagesOpen();

    QPushButton *SelectButtonA1 = nullptr, *DeselectButtonA1 = nullptr;
    QPushButton *SelectButtonC1 = nullptr, *DeselectButtonC1 = nullptr;
    QCheckBox* CheckBoxC04a = nullptr;   // "Drop": clears the picture file's path
    QCheckBox* CheckBoxC05a = nullptr;   // "Drop": clears the picture folder's path
    class DropBox* CanvasA01 = nullptr;  // takes a dropped picture file
    class DropBox* CanvasA011 = nullptr; // takes a dropped folder of pictures
    QTimer* Timer1A = nullptr;

    void SelectButtonA1_Action();
    void DeselectButtonA1_Action();
    void SelectButtonC1_Action();
    void DeselectButtonC1_Action();
    void CanvasA01_DropObject(const QStringList& items);
    void CanvasA011_DropObject(const QStringList& items);
    void CheckBoxC04a_Action();
    void CheckBoxC05a_Action();
    void TextFieldC04_SelChange();
    void TextFieldC05_SelChange();
    void Timer1A_Action();
    // The text after the last "." of the item's name; empty for no item or a name without one.
    static QString GetExtension(const QString& item);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void BuildHiddenSurface();
    void BuildStartView();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Each settings page (windows/main/pages/) is built, opened and read for a run from its table.
    void BuildSystem1Page(QWidget* page);
    void BuildSystem2Page(QWidget* page);
    void BuildAppsPage(QWidget* page);
    void OpenSystem1Page(const QString& title);
    void OpenSystem2Page(const QString& title);
    void OpenAppsPage(const QString& title);
    RunSteps ReadSystem1() const;
    RunSteps ReadSystem2() const;
    RunSteps ReadApps() const;

    // The four lists (windows/lists/) go by their table.
    void BuildListPages();
    void StartListTimers();
    void LoadList(const ItemList& list);
    void SaveList(const ItemList& list);
    // What a run needs of the list: the live list and where its rows keep what the run reads.
    RunList ForRun(const ItemList& list) const;
    // What the four lists' handlers share.
    void DropOnList(const ItemList& list, const QStringList& items);
    void ShowSelection(const ItemList& list);
    void DeleteSelectedRow(const ItemList& list);
    void RemoveAllRows(const ItemList& list);
    void PopUpListMenu(const ItemList& list, const QPoint& globalPos);
    // The selected row's item, when it names one that exists; otherwise the empty text.
    QString SelectedItem(const ItemList& list) const;

    bool opened_ = false;
};

// The main window, made on first reference.
class Window1& Window1();

// The default window position for the main screen and the main window as they are now, with the
// window's laid-out content size; a window that start-up has not placed yet counts as inside the area.
QPoint DefaultWindowPosition();

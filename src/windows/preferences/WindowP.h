#pragma once

#include "resources/MenuBars.h"

#include <QMainWindow>

class ListBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;

// The Preferences window. Made hidden at start-up and afterwards only shown and hidden, so its
// hidden fields hold the preferences in memory for the whole process. It stands in place of the main
// window while it shows; Close brings the main window back.
class WindowP : public QMainWindow, public MenuClient {
public:
    WindowP();

    // ---- Settings page: the ten options and the login items ----
    QWidget* Content = nullptr; // the 680 x 480 content area
    QTabWidget* TabPanel1 = nullptr;
    QCheckBox *CheckBoxA1 = nullptr, *CheckBoxA2 = nullptr, *CheckBoxA3 = nullptr, *CheckBoxA4 = nullptr,
              *CheckBoxA5 = nullptr, *CheckBoxA6 = nullptr, *CheckBoxA7 = nullptr, *CheckBoxA8 = nullptr,
              *CheckBoxA9 = nullptr, *CheckBoxA10 = nullptr;
    // The mirrors: "1" or "0" once their box has changed, empty before.
    QLineEdit *EditFieldA1 = nullptr, *EditFieldA2 = nullptr, *EditFieldA3 = nullptr, *EditFieldA4 = nullptr,
              *EditFieldA5 = nullptr, *EditFieldA6 = nullptr, *EditFieldA7 = nullptr, *EditFieldA8 = nullptr,
              *EditFieldA9 = nullptr, *EditFieldA10 = nullptr;
    QLabel* StaticText2 = nullptr; // the restart note
    QGroupBox* GroupBoxA2 = nullptr;
    QLabel* StaticTextA21 = nullptr;
    ListBox* ListboxA1 = nullptr; // the login items
    QPushButton* OpenButtonA1 = nullptr;
    QPushButton* UpdateButtonA1 = nullptr;

    // ---- System files page ----
    QLabel* SystemText1 = nullptr;
    QLineEdit* AddressField = nullptr; // the settings folder
    QPushButton* OpenButton = nullptr;

    // ---- The window itself ----
    QPushButton* CloseButton1 = nullptr;
    QLineEdit* OkayField0 = nullptr; // the position check's verdict: "1", "0", or empty before the first
    QTimer *Timer1 = nullptr, *Timer2 = nullptr;

    // ---- Hidden groups beyond the right edge ----
    QGroupBox* GroupBox1 = nullptr; // "Window position"
    QLabel *StaticText3 = nullptr, *StaticText4 = nullptr;
    QLineEdit* ExFieldA1 = nullptr; // the main window's left edge
    QLineEdit* ExFieldA2 = nullptr; // the main window's top edge
    QGroupBox* GroupBox4 = nullptr; // "Default export folder"
    QLabel* StaticText7 = nullptr;
    QLineEdit* DefaultFieldA1 = nullptr; // the default export folder

    // ---- Handlers ----
    // Each option box copies its state into its mirror ("1" or "0") whenever its value changes.
    void CheckBoxA1_Action();
    void CheckBoxA2_Action();
    void CheckBoxA3_Action();
    void CheckBoxA4_Action();
    void CheckBoxA5_Action();
    void CheckBoxA6_Action();
    void CheckBoxA7_Action();
    void CheckBoxA8_Action();
    void CheckBoxA9_Action();
    void CheckBoxA10_Action();
    void OpenButton_Action();
    void OpenButtonA1_Action();
    void UpdateButtonA1_Action();
    void CloseButton1_Action();
    void Timer2_Action();
    void Timer1_Action();
    void ExFieldA1_Open();
    void ExFieldA2_Open();
    void Event_Open();
    void Event_EnableMenuItems() override;
    // Writes "Preferences.txt" from the hidden fields. False, after a message box, when it was not
    // written; the file then keeps what it held.
    bool RecordSettings();
    // An option box by its name (CheckBoxA1 ... CheckBoxA10).
    QCheckBox* OptionBox(const char* name) const;

    // Whether a position text passes the check: a whole number (an optional sign and digits) from
    // `lower` to `upper`, both included.
    static bool PositionPasses(const QString& text, double lower, double upper);
    // The rows that LoginItem's result gives: the first "{" and the first "}" removed, every blank
    // removed, trimmed, then one row per comma-separated field. An empty text gives no row.
    static QStringList LoginItemRows(const QString& result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The window manager's close request (a close box it adds anyway, Alt+F4) acts as Close.
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildOptions(QWidget* page);
    void BuildLoginItems(QWidget* page);
    void BuildSystemFiles(QWidget* page);
    void BuildHiddenGroups();
    // The way out when the stored position fails the check: the fields take the default position,
    // brought within the check's bounds, so that Close can be pressed.
    void EnsurePositionPasses();
    bool PositionFieldsPass() const;
    // Starts the relaunch helper and quits through the main window's close path, once no run is in
    // progress.
    void Relaunch();
    // At the end of the run, relaunches when "Require restart" is still on and the window is not
    // shown again meanwhile.
    void WaitForTheRun();

    bool relaunching_ = false; // a restart waits for the run in progress to end
    bool opened_ = false;      // its Open event has run

    friend class WindowP& WindowP();
};

// The Preferences window, made (hidden) on first reference; its Open event runs then.
class WindowP& WindowP();
// Builds the window's controls ahead of its first reference, without its Open event: start-up does it
// while the key derivation may still run.
void BuildWindowP();

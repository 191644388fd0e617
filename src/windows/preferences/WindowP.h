#pragma once

#include "resources/MenuBars.h"

#include <QMainWindow>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QTabWidget;

// The Preferences window. Made hidden at start-up and afterwards only shown and hidden, so its
// hidden fields hold the preferences in memory for the whole process.
class WindowP : public QMainWindow, public MenuClient {
public:
    WindowP();

    void Event_EnableMenuItems() override;

    void Event_Open();
    // Writes "Preferences.txt" from the hidden fields. False when the file was not written.
    bool RecordSettings();
    // An option box by its name (CheckBoxA1 ... CheckBoxA10).
    QCheckBox* OptionBox(const char* name) const;
    void DefaultButtonA1_Action();

    QWidget* Content = nullptr; // the 680 x 480 content area
    QTabWidget* TabPanel1 = nullptr;
    QCheckBox *CheckBoxA1 = nullptr, *CheckBoxA2 = nullptr, *CheckBoxA3 = nullptr, *CheckBoxA4 = nullptr,
              *CheckBoxA5 = nullptr, *CheckBoxA6 = nullptr, *CheckBoxA7 = nullptr, *CheckBoxA8 = nullptr,
              *CheckBoxA9 = nullptr, *CheckBoxA10 = nullptr;
    // The mirrors: "1" or "0" once their box has changed, empty before.
    QLineEdit *EditFieldA1 = nullptr, *EditFieldA2 = nullptr, *EditFieldA3 = nullptr, *EditFieldA4 = nullptr,
              *EditFieldA5 = nullptr, *EditFieldA6 = nullptr, *EditFieldA7 = nullptr, *EditFieldA8 = nullptr,
              *EditFieldA9 = nullptr, *EditFieldA10 = nullptr;
    QGroupBox* PositionGroup = nullptr;  // hidden
    QLineEdit* ExFieldA1 = nullptr;      // the main window's left edge
    QLineEdit* ExFieldA2 = nullptr;      // the main window's top edge
    QGroupBox* ExportGroup = nullptr;    // hidden
    QLineEdit* DefaultFieldA1 = nullptr; // the default export folder

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The window is never closed, only hidden, and the main window comes back in its place.
    void closeEvent(QCloseEvent* event) override;
};

// The Preferences window, made (hidden) on first reference.
class WindowP& WindowP();

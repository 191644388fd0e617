#pragma once

#include "resources/MenuBars.h"

#include <QElapsedTimer>
#include <QMainWindow>

class QGroupBox;
class QLabel;
class QPushButton;

// The About window: the product's name and version, the maker's brand and a link to the maker's
// website. It is closed, not hidden, and made anew the next time it is opened; while it is open the
// main window's WinFieldA holds "1".
class AboutWindow : public QMainWindow, public MenuClient {
public:
    AboutWindow();

    void Event_Open();
    void Event_Close();
    void Event_EnableMenuItems() override;

    void StaticText3_Open();
    void StaticText3_MouseEnter();
    void StaticText3_MouseExit();
    bool StaticText3_MouseDown();
    void CloseAbout_Action();

    QWidget* Content = nullptr; // the 456 x 500 content area
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Canvas1 = nullptr;     // the application icon
    QLabel* StaticText0 = nullptr; // title and version
    QLabel* StaticText1 = nullptr; // the product's line
    QLabel* StaticText2 = nullptr; // the maker's brand
    QLabel* StaticText3 = nullptr; // the link to the maker's website
    QPushButton* CloseAbout = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QElapsedTimer linkPressed_; // when the link last opened the site
};

// The About window, made (and opened: placed, texts set, shown) when none exists.
class AboutWindow& AboutWindow();
// The About window while it exists, or null; never makes one.
class AboutWindow* AboutWindowIfOpen();

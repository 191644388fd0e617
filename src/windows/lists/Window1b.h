#pragma once

#include "windows/lists/ProfileEditor.h"

#include <QLineEdit>
#include <functional>

class QGroupBox;
class QLabel;
class QTimer;
class UrlProbe;

// The URL editor's name field: a text dropped on it replaces its whole text, and a contextual click
// pops up the Edit menu.
class NameField : public QLineEdit {
public:
    explicit NameField(QWidget* parent) : QLineEdit(parent) {}

    std::function<void(const QString&)> DropObject;
    std::function<bool(const QPoint&)> MouseDown;

protected:
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// The URL editor: a website name and its address, tested four times a second and, while "Validate
// URL" is on, probed every two seconds; "Okay" stores them as a new row of the URLs list.
class Window1b : public ProfileEditor {
public:
    Window1b();

    QGroupBox* GroupBox1 = nullptr;
    QLabel* StaticText1 = nullptr;
    NameField* TextField1 = nullptr; // the website name
    QLabel* Canvas1 = nullptr;       // the name's indicator
    QLabel* StaticText2 = nullptr;
    QLineEdit* TextField2 = nullptr; // the website URL
    QLabel* Canvas2 = nullptr;       // the URL's indicator
    QPushButton* OkayButton1 = nullptr;
    // Hidden: the code of the last probe of the URL as it stands now; empty before the first probe
    // and again whenever the URL changes.
    QLineEdit* ValidField1 = nullptr;
    QTimer* Timer1 = nullptr; // 250 ms: field tests, indicators, "Okay"
    QTimer* Timer2 = nullptr; // 2 s: the URL probe, while "Validate URL" is on
    UrlProbe* Probe = nullptr;

    void Event_Open() override;
    void Event_Close() override;
    void Timer1_Action();
    void Timer2_Action();
    void OkayButton1_Action();
    void TextField1_DropObject(const QString& text);
    bool TextField1_MouseDown(const QPoint& position);

    // The field tests of Timer1.
    bool NamePasses() const;
    bool UrlPasses() const;

private:
    void ProbeFinished(const QString& code);
    void TextField2_TextChange();
};

// The URL editor: the open one, or a new one, made, placed and shown.
class Window1b& Window1b();

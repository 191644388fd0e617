#pragma once

#include "resources/MenuBars.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class Window1;

// The system font at the 12-point (pixel) size of the editors' captions and fields.
void SetTextSize12(QWidget* control);

// What the label editor and the URL editor share: a fixed-size modal dialog with the window menu bar
// above its content area, placed over the main window when it opens, with its open flag in a hidden
// field of the main window. It is made anew each time it opens and deletes itself when it closes.
//
// Every way of closing (Cancel, Escape, the window's close button, the auto run) goes through
// close(), so that the Close handler always runs; a dialog's own Escape (reject, which only hides)
// and Return (which would press an auto-default button) are not used.
class ProfileEditor : public QDialog, public MenuClient {
public:
    QWidget* Content = nullptr; // the content area, of the size the window is given
    QPushButton* CancelButton1 = nullptr;

    // Places the window and sets its open flag.
    virtual void Event_Open();
    // Clears the open flag; stores nothing.
    virtual void Event_Close();
    // Escape pushes CancelButton1. Returns false: the key is not reported as handled.
    bool Event_KeyDown(const QString& key);
    void Event_EnableMenuItems() override;
    void CancelButton1_Action();

    // Runs the Open handler and shows the window for the first time, in front.
    void ShowFirst();

    // True once the window has closed; it is deleted soon after and never shown again.
    bool Closed() const { return closed_; }

protected:
    // `openFlag` is the main window's hidden field that is "1" while this editor is open.
    ProfileEditor(const char* name, int width, int height, QLineEdit* Window1::*openFlag);

    // A control of the content area by its name and its place (window coordinates), in the 12-pixel
    // text of the editors.
    template <typename T> T* Lay(T* control, const char* name, const QRect& place) {
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(place);
        SetTextSize12(control);
        return control;
    }
    // A push button of the editor in content coordinates: never the default button, never pressed by
    // Return, not a tab stop.
    QPushButton* MakeButton(const char* name, const char* caption, const QRect& place);
    // Stores one new row of a list table (the columns given, then the row key of one clock reading),
    // pushes the list's loader and closes. An insert that fails is reported, and the editor stays
    // open with what it holds.
    void StoreRow(const QString& table, QList<QPair<QString, QString>> columns, QPushButton* loader);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QLineEdit* Window1::*openFlag_;
    bool closed_ = false;
};

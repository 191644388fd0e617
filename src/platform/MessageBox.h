#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Every modal message box and two-button message dialog of the program goes through here, so that a
// test can read what would have been shown and answer it.
struct DialogText {
    QString message;      // the box's text, or the dialog's message
    QString explanation;  // empty for a plain message box
    QStringList buttons;  // the captions offered, the default first
    bool caution = false; // shown with the caution icon
};

namespace MessageBox {
// A modal box with one OK button.
void Show(const QString& text);
// A modal dialog of its own with the caution icon, the message, the explanation and two buttons, the
// first the default; returns the caption of the button chosen. Anything but a click on the default
// button (Escape, the box closed, a quit that ends it) chooses the second, the safe one.
QString Ask(const QString& message, const QString& explanation, const QString& defaultButton,
            const QString& cancelButton);

// Test seam: while a handler is set, no window is shown; the handler sees each box and returns the
// caption of the button to choose ("" chooses the default).
using Handler = std::function<QString(const DialogText&)>;
void SetHandler(Handler handler);
} // namespace MessageBox

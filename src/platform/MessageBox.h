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

// From now on nobody is there to answer (a quit that a signal began: the session ending, Ctrl+C in a
// terminal): every box open now ends with its safe answer, and no later box waits. A message that such
// a box held, or that a later Show would have shown, goes to the standard error instead, in one line;
// a later Ask gives the safe answer at once.
void AnswerNoMore();

// Whether a box is on screen waiting for the user's answer; safe on any thread.
bool Waiting();

// Test seams. While a handler is set, no window is shown; the handler sees each box and returns the
// caption of the button to choose ("" chooses the default).
using Handler = std::function<QString(const DialogText&)>;
void SetHandler(Handler handler);
// While a watcher is set, it sees each box once the box is on screen and waiting for its answer; it
// answers nothing.
void SetWatcher(std::function<void(const DialogText&)> watcher);
} // namespace MessageBox

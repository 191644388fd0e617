#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <cstdio>

namespace {

MessageBox::Handler& handler() {
    static MessageBox::Handler h;
    return h;
}

std::function<void(const DialogText&)>& watcher() {
    static std::function<void(const DialogText&)> w;
    return w;
}

bool gAnsweringNoMore = false;
// Boxes on screen, for any thread to ask (the one-instance socket's, whether a box holds the quit).
std::atomic<int> gWaiting{0};

// A box on screen, waiting in its own event loop, and what it says.
struct OpenBox {
    QPointer<QMessageBox> box;
    DialogText text;
    bool message; // a message to read, rather than a question
};
QList<OpenBox>& openBoxes() {
    static QList<OpenBox> boxes;
    return boxes;
}

// Shows the box and waits for it to end: by the user's answer, or by AnswerNoMore.
void Wait(QMessageBox& box, const DialogText& text, bool message) {
    openBoxes().append({&box, text, message});
    if (watcher()) QTimer::singleShot(0, &box, [text] { watcher()(text); });
    ++gWaiting;
    box.exec();
    --gWaiting;
    openBoxes().removeIf([&box](const OpenBox& open) { return open.box == &box; });
}

// A message nobody is there to read in a box, on the standard error in one line. The same message
// twice in a row (a quit that tries again what failed a moment before) is said once.
void Say(const QString& text) {
    static QString said;
    if (text == said) return;
    said = text;
    // The box's paragraphs as sentences: one that does not end as a sentence does is closed where a
    // new sentence follows ("... database file. The settings folder ..."), and runs on where the
    // paragraph after it continues it ("Database Error: 14 unable to open ...").
    QString line;
    for (QString part : text.split(u'\n', Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (part.isEmpty()) continue;
        if (!line.isEmpty()) {
            static const QString kEnds = QStringLiteral(".!?:");
            if (!kEnds.contains(line.back()) && part.front().isUpper()) line += u'.';
            line += u' ';
        }
        line += part;
    }
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(line));
    std::fflush(stderr);
}

} // namespace

namespace MessageBox {

void SetHandler(Handler h) {
    handler() = std::move(h);
}

void SetWatcher(std::function<void(const DialogText&)> w) {
    watcher() = std::move(w);
}

bool Waiting() {
    return gWaiting > 0;
}

void AnswerNoMore() {
    gAnsweringNoMore = true;
    // Each ends in its own event loop, once this one returns to it; a question takes its safe answer.
    for (const OpenBox& open : openBoxes()) {
        if (!open.box) continue;
        if (open.message) Say(open.text.message);
        open.box->reject();
    }
}

void Show(const QString& text) {
    if (gAnsweringNoMore) {
        Say(text);
        return;
    }
    const DialogText dialog{text, {}, {QStringLiteral("OK")}};
    if (handler()) {
        handler()(dialog);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText); // texts can carry what a server sent: never render them
    Wait(box, dialog, true);
}

QString Ask(const QString& message, const QString& explanation, const QString& defaultButton,
            const QString& cancelButton) {
    if (gAnsweringNoMore) return cancelButton;
    const DialogText dialog{message, explanation, {defaultButton, cancelButton}, true};
    if (handler()) {
        const QString answer = handler()(dialog);
        return answer.isEmpty() ? defaultButton : answer;
    }
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QApplication::applicationName());
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.setInformativeText(explanation);
    QPushButton* yes = box.addButton(defaultButton, QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(cancelButton, QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    Wait(box, dialog, false);
    // Only the user's click on the default button goes on. A box that ended without an answer (the
    // program quitting under it, its window closed) gives the safe answer.
    return box.clickedButton() == yes ? defaultButton : cancelButton;
}

} // namespace MessageBox

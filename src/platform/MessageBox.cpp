#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
MessageBox::Handler& handler() {
    static MessageBox::Handler h;
    return h;
}
} // namespace

namespace MessageBox {

void SetHandler(Handler h) {
    handler() = std::move(h);
}

void Show(const QString& text) {
    if (handler()) {
        handler()(DialogText{text, {}, {QStringLiteral("OK")}});
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText); // texts can carry what a server sent: never render them
    box.exec();
}

QString Ask(const QString& message, const QString& explanation, const QString& defaultButton,
            const QString& cancelButton) {
    if (handler()) {
        const QString answer =
            handler()(DialogText{message, explanation, {defaultButton, cancelButton}, true});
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
    box.exec();
    // Only the user's click on the default button goes on. A box that ended without an answer (the
    // program quitting under it, its window closed) gives the safe answer.
    return box.clickedButton() == yes ? defaultButton : cancelButton;
}

} // namespace MessageBox

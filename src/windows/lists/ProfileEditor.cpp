/*
 * Implements the editor dialog shared by the label and URL editors. The constructor builds an
 * application-modal dialog of fixed size, with the window menu bar above a content area. ShowFirst
 * sizes the dialog, then runs Event_Open to place it over the main window and set the main
 * window's open flag to "1", and then shows it. StoreRow adds the clock's date and time to the
 * given columns and inserts one row; on success it clicks the list's loader and closes. Every way
 * of closing ends in closeEvent, which clears the flag.
 */
#include "windows/lists/ProfileEditor.h"

#include "core/App.h"
#include "platform/Clock.h"
#include "windows/main/Window1.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
const QChar kEscape(27);
}

void SetTextSize12(QWidget* control) {
    QFont font = control->font();
    font.setPixelSize(12);
    control->setFont(font);
}

ProfileEditor::ProfileEditor(const char* name, int width, int height, QLineEdit* Window1::*openFlag)
    : QDialog(&::Window1(),
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      openFlag_(openFlag) {
    setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    AttachMenuBar1(this);
    // AttachMenuBar1 must run before this lookup, which searches only direct children named
    // MenuBar1.
    layout->setMenuBar(findChild<QMenuBar*>(QStringLiteral("MenuBar1"), Qt::FindDirectChildrenOnly));
    Content = new QWidget(this);
    Content->setFixedSize(width, height);
    layout->addWidget(Content);
    layout->setSizeConstraint(QLayout::SetFixedSize); // not resizable
}

QPushButton* ProfileEditor::MakeButton(const char* name, const char* caption, const QRect& place) {
    auto* button = Lay(new QPushButton(QString::fromLatin1(caption), Content), name, place);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void ProfileEditor::ShowFirst() {
    // Sizing comes first so that Event_Open centres the dialog using its final size.
    adjustSize();
    Event_Open();
    show();
    raise();
    activateWindow();
}

void ProfileEditor::StoreRow(const QString& table, QList<QPair<QString, QString>> columns,
                             QPushButton* loader) {
    const ClockTexts now = Now();
    columns.append({QStringLiteral("theDate"), now.date});
    columns.append({QStringLiteral("theTime"), now.time});
    Database& db = *::App().myDB2;
    const Database::WaitOnce waitOnce(db); // the insert and the reload wait once between them
    if (!db.InsertRecord(table, columns)) {
        ::App().DisplayDatabaseError2(false); // nothing to roll back: the insert stored nothing
        return;
    }
    // The list reloads before the dialog closes, so the new row is already shown when the main
    // window is back in front.
    loader->click();
    close();
}

void ProfileEditor::Event_Open() {
    // Level with the main window's top and centred over it, from where the main window stands now.
    const QRect main = ::Window1().geometry();
    // For example, with the main window at x 100 and 1200 wide and a dialog 401 wide: 100 +
    // 799/2.0 = 499.5, which rounds to 500.
    const int left = int(std::lround(main.x() + (main.width() - width()) / 2.0));
    setGeometry(QRect(QPoint(left, main.y()), size()));
    (::Window1().*openFlag_)->setText(QStringLiteral("1"));
}

void ProfileEditor::Event_Close() {
    (::Window1().*openFlag_)->setText(QStringLiteral("0"));
}

bool ProfileEditor::Event_KeyDown(const QString& key) {
    if (key == kEscape) CancelButton1->click();
    return false;
}

void ProfileEditor::CancelButton1_Action() {
    close();
}

void ProfileEditor::Event_EnableMenuItems() {
    DisableMenusOfSecondaryWindow();
}

void ProfileEditor::keyPressEvent(QKeyEvent* event) {
    const bool escape = event->key() == Qt::Key_Escape;
    // Escape becomes the one-character key that Event_KeyDown compares; keys that produce no text
    // skip Event_KeyDown.
    const QString key = escape ? QString(kEscape) : event->text();
    if (!key.isEmpty() && Event_KeyDown(key)) return;
    switch (event->key()) {
    case Qt::Key_Escape: // already acted on above
    case Qt::Key_Return: // presses nothing
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void ProfileEditor::closeEvent(QCloseEvent* event) {
    // Event_Close runs only on the first close event, even if another arrives before the deferred
    // delete.
    if (!closed_) {
        closed_ = true;
        Event_Close();
    }
    event->accept();
}

void ProfileEditor::reject() {
    close();
}

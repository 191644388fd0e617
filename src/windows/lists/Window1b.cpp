#include "windows/lists/Window1b.h"

#include "core/Lifetime.h"
#include "resources/Pictures.h"
#include "windows/lists/UrlProbe.h"
#include "windows/main/Window1.h"
#include "windows/preferences/WindowP.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <limits>

namespace {

QPointer<class Window1b> gWindow1b;

const QString kOn = QStringLiteral("1");

void ShowPicture(QLabel* canvas, const QPixmap* picture) {
    canvas->setPixmap(picture ? *picture : QPixmap());
}

} // namespace

class Window1b& Window1b() {
    if (!gWindow1b || gWindow1b->Closed()) {
        auto* editor = Lifetime::Keep(gWindow1b, new class Window1b);
        editor->ShowFirst();
    }
    return *gWindow1b;
}

void NameField::dropEvent(QDropEvent* event) {
    // The field's own drop would insert the text where it falls; here it replaces the whole text.
    if (!event->mimeData()->hasText() || !DropObject) {
        event->ignore();
        return;
    }
    DropObject(event->mimeData()->text());
    event->setDropAction(Qt::CopyAction); // a drag from the field itself must not remove its text
    event->accept();
}

void NameField::contextMenuEvent(QContextMenuEvent* event) {
    if (MouseDown) MouseDown(event->pos());
    event->accept(); // the Edit menu takes the place of the field's own
}

Window1b::Window1b() : ProfileEditor("Window1b", 500, 202, &Window1::WinField1b) {
    GroupBox1 =
        Lay(new QGroupBox(QStringLiteral("Adding new URL"), Content), "GroupBox1", {20, 20, 460, 110});
    // The controls inside the group box stand over it, in window coordinates.
    StaticText1 = Lay(new QLabel(QStringLiteral("Website name:"), Content), "StaticText1", {40, 55, 100, 22});
    TextField1 = Lay(new NameField(Content), "TextField1", {140, 55, 185, 22});
    TextField1->DropObject = [this](const QString& text) { TextField1_DropObject(text); };
    TextField1->MouseDown = [this](const QPoint& position) { return TextField1_MouseDown(position); };
    Canvas1 = Lay(new QLabel(Content), "Canvas1", {330, 55, 22, 22});
    StaticText2 = Lay(new QLabel(QStringLiteral("Website URL:"), Content), "StaticText2", {40, 85, 100, 22});
    TextField2 = Lay(new QLineEdit(Content), "TextField2", {140, 85, 290, 22});
    Canvas2 = Lay(new QLabel(Content), "Canvas2", {435, 85, 22, 22});
    for (QLineEdit* field : {static_cast<QLineEdit*>(TextField1), TextField2})
        field->setMaxLength(std::numeric_limits<int>::max()); // no limit of their own
    for (QLabel* canvas : {Canvas1, Canvas2})
        canvas->setFocusPolicy(Qt::NoFocus);

    CancelButton1 = MakeButton("CancelButton1", "Cancel", QRect(166, 155, 76, 20));
    connect(CancelButton1, &QPushButton::clicked, this, &Window1b::CancelButton1_Action);
    OkayButton1 = MakeButton("OkayButton1", "Okay", QRect(258, 155, 76, 20));
    OkayButton1->setEnabled(false);
    connect(OkayButton1, &QPushButton::clicked, this, &Window1b::OkayButton1_Action);

    ValidField1 = Lay(new QLineEdit(Content), "ValidField1", {20, 175, 22, 22});
    ValidField1->setAlignment(Qt::AlignCenter);
    ValidField1->hide();

    Probe = new UrlProbe(this);
    connect(Probe, &UrlProbe::Finished, this, &Window1b::ProbeFinished);
    connect(TextField2, &QLineEdit::textChanged, this, &Window1b::TextField2_TextChange);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(250);
    connect(Timer1, &QTimer::timeout, this, &Window1b::Timer1_Action);
    Timer1->start();
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(2000);
    connect(Timer2, &QTimer::timeout, this, &Window1b::Timer2_Action);
    TextField1->setFocus();
}

void Window1b::Event_Open() {
    ProfileEditor::Event_Open();
    if (::WindowP().EditFieldA9->text() == kOn) TextField2->setText(QStringLiteral("http://"));
    if (::WindowP().EditFieldA10->text() == kOn) {
        GroupBox1->setTitle(QStringLiteral("Adding new URL (URL to be validated)"));
        Timer2->start();
    } else {
        GroupBox1->setTitle(QStringLiteral("Adding new URL (URL to be not validated)"));
        Timer2->stop();
    }
}

void Window1b::Event_Close() {
    Timer1->stop();
    Timer2->stop();
    Probe->Stop(); // a probe under way ends with the editor
    ProfileEditor::Event_Close();
}

bool Window1b::NamePasses() const {
    const QString name = TextField1->text();
    return name.toUcs4().size() >= 4 && name.at(0) != u' ';
}

bool Window1b::UrlPasses() const {
    if (!LooksLikeURL(TextField2->text())) return false;
    if (::WindowP().EditFieldA10->text() == kOn) return ValidField1->text() == kOn;
    return true;
}

void Window1b::Timer1_Action() {
    const bool name = NamePasses();
    ShowPicture(Canvas1, name ? Okay() : NotOkay());
    const bool url = UrlPasses();
    ShowPicture(Canvas2, url ? Okay() : NotOkay());
    OkayButton1->setEnabled(name && url);
}

void Window1b::Timer2_Action() {
    if (Probe->Running()) return; // one probe at a time; the next tick tries again
    const QString url = TextField2->text();
    if (!LooksLikeURL(url)) return;
    Probe->Start(url);
}

void Window1b::ProbeFinished(const QString& code) {
    // The code belongs to the text that was probed, and only while the field still holds it.
    if (TextField2->text() == Probe->Url()) ValidField1->setText(code);
}

void Window1b::TextField2_TextChange() {
    ValidField1->clear();
    Probe->Stop(); // its answer would be about a text that is gone
}

void Window1b::OkayButton1_Action() {
    // The tests run again now: the last tick may be up to a quarter second old, and the URL may have
    // changed since its last probe.
    Timer1_Action();
    if (!OkayButton1->isEnabled()) return;
    StoreRow(QStringLiteral("xURLs"),
             {
                 {QStringLiteral("uName"), TextField1->text()},
                 {QStringLiteral("uAddress"), TextField2->text()},
                 {QStringLiteral("uEnable"), QStringLiteral("0")},
             },
             ::Window1().UpdateButton7);
}

void Window1b::TextField1_DropObject(const QString& text) {
    TextField1->setText(text.trimmed());
}

bool Window1b::TextField1_MouseDown(const QPoint& position) {
    if (QAction* edit = MenuItem(QStringLiteral("EditMenu")))
        edit->menu()->popup(TextField1->mapToGlobal(position));
    return false;
}

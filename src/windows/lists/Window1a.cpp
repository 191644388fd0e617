#include "windows/lists/Window1a.h"

#include "core/Lifetime.h"
#include "windows/main/Window1.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

namespace {
QPointer<class Window1a> gWindow1a;
}

class Window1a& Window1a() {
    if (!gWindow1a || gWindow1a->Closed()) {
        auto* editor = Lifetime::Keep(gWindow1a, new class Window1a);
        editor->ShowFirst();
    }
    return *gWindow1a;
}

void OpenLabelEditor(const QString& name, const QString& path) {
    class Window1a& editor = ::Window1a();
    editor.TextField1->setText(name);
    editor.TextField2->setText(path);
}

QColor Window1a::SwatchColor(int index) {
    static const QColor colours[] = {
        {},
        QColor(244, 189, 108), // "&cF4BD6C"
        QColor(247, 130, 122), // "&cF7827A"
        QColor(244, 234, 126), // "&cF4EA7E"
        QColor(132, 183, 253), // "&c84B7FD"
        QColor(214, 176, 228), // "&cD6B0E4"
        QColor(196, 224, 114), // "&cC4E072"
        QColor(192, 192, 192), // "&cC0C0C0"
    };
    return index >= 1 && index <= 7 ? colours[index] : QColor();
}

Window1a::Window1a() : ProfileEditor("Window1a", 312, 165, &Window1::WinField1a) {
    GroupBox1 =
        Lay(new QGroupBox(QStringLiteral("Choosing a color"), Content), "GroupBox1", {20, 20, 272, 78});

    for (int i = 0; i < 8; ++i) {
        auto* button = new QToolButton(Content); // over the group box, in window coordinates
        button->setObjectName(QStringLiteral("BevelButton%1").arg(i));
        button->setGeometry(40 + 30 * i, 55, 22, 22);
        button->setFocusPolicy(Qt::NoFocus);
        if (i == 0) button->setText(QStringLiteral("X"));
        connect(button, &QToolButton::clicked, this, [this, i] { BevelButton_Action(i); });
        BevelButton[size_t(i)] = button;
        if (i > 0) BevelButton_Open(i);
    }

    CancelButton1 = MakeButton("CancelButton1", "Cancel", QRect(118, 120, 76, 20));
    connect(CancelButton1, &QPushButton::clicked, this, &Window1a::CancelButton1_Action);
    OkayButton1 = MakeButton("OkayButton1", "Okay", QRect(210, 120, 76, 20));
    OkayButton1->hide();
    connect(OkayButton1, &QPushButton::clicked, this, &Window1a::OkayButton1_Action);

    TextField1 = Lay(new QLineEdit(Content), "TextField1", {0, 110, 80, 22});
    TextField2 = Lay(new QLineEdit(Content), "TextField2", {0, 135, 80, 22});
    for (QLineEdit* field : {TextField1, TextField2}) {
        field->setEnabled(false);
        field->hide();
    }
}

void Window1a::BevelButton_Open(int index) {
    QToolButton* button = BevelButton[size_t(index)];
    QPixmap swatch(button->size());
    swatch.fill(SwatchColor(index));
    button->setIcon(QIcon(swatch));
    button->setIconSize(button->size());
}

void Window1a::BevelButton_Action(int index) {
    xColor = QString::number(index);
    OkayButton1->click();
}

void Window1a::OkayButton1_Action() {
    StoreRow(QStringLiteral("xLabels"),
             {
                 {QStringLiteral("lName"), TextField1->text()},
                 {QStringLiteral("lAddress"), TextField2->text()},
                 {QStringLiteral("lEnable"), QStringLiteral("0")},
                 {QStringLiteral("lColor"), xColor},
             },
             ::Window1().UpdateButton5);
}

#include "windows/preferences/AboutWindow.h"

#include "core/App.h"
#include "core/BuildConfig.h"
#include "core/Lifetime.h"
#include "platform/DesktopServices.h"
#include "resources/Pictures.h"
#include "windows/Widgets.h"
#include "windows/main/Window1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// The window deletes itself when it closes; the guarded pointer then empties by itself, so nothing
// ever holds a window that is gone.
QPointer<class AboutWindow> gAboutWindow;

QLabel* MakeText(QWidget* parent, const char* name, const QRect& place, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    return label;
}

} // namespace

class AboutWindow& AboutWindow() {
    if (!gAboutWindow) {
        gAboutWindow = new class AboutWindow;
        Lifetime::AtTeardown([] { delete gAboutWindow.data(); });
        gAboutWindow->Event_Open();
        gAboutWindow->show();
    }
    return *gAboutWindow;
}

class AboutWindow* AboutWindowIfOpen() {
    return gAboutWindow.data();
}

AboutWindow::AboutWindow() {
    setObjectName(QStringLiteral("AboutWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Not resizable, and no close, minimise or zoom button: only "Close" closes it.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    AttachMenuBar1(this);
    Content = new QWidget(this);
    Content->setFixedSize(456, 500);
    setCentralWidget(Content);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    GroupBox1 = new QGroupBox(Content);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(32, 36, 390, 404);
    QFont groupFont = GroupBox1->font();
    groupFont.setPixelSize(12);
    GroupBox1->setFont(groupFont);

    Canvas1 = MakeText(Content, "Canvas1", QRect(85, 70, 128, 128));
    if (const QPixmap* icon = Icon_128()) Canvas1->setPixmap(*icon);
    StaticText0 = MakeText(Content, "StaticText0", QRect(245, 70, 145, 60));
    StaticText0->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText0->setWordWrap(true);
    StaticText1 = MakeText(Content, "StaticText1", QRect(55, 245, 346, 20));
    StaticText2 = MakeText(Content, "StaticText2", QRect(55, 290, 120, 20), QStringLiteral("Quillorn"));
    QFont bold = StaticText2->font();
    bold.setBold(true);
    StaticText2->setFont(bold);
    StaticText3 = MakeText(Content, "StaticText3", QRect(55, 315, 308, 20), BuildConfig::Website());
    StaticText3->setAttribute(Qt::WA_Hover);
    StaticText3->installEventFilter(this);
    StaticText3_Open();

    CloseAbout = new QPushButton(QStringLiteral("Close"), Content);
    CloseAbout->setObjectName(QStringLiteral("CloseAbout"));
    CloseAbout->setGeometry(190, 458, 76, 20);
    CloseAbout->setAutoDefault(false);
    connect(CloseAbout, &QPushButton::clicked, this, &AboutWindow::CloseAbout_Action);
}

void AboutWindow::Event_Open() {
    class Window1& main = ::Window1();
    setWindowTitle(QStringLiteral("About ") + ::App().AppTitle);
    StaticText0->setText(windowTitle() + QStringLiteral("\n\nVersion ") + BuildConfig::Version());
    StaticText1->setText(::App().AppTitle + QStringLiteral(" is developed in association with"));
    // The main window's geometry already holds its menu bar and toolbar, so the About window stands at
    // the main window's own top to line up with it.
    const QRect placed(main.geometry().topLeft(), geometry().size());
    setGeometry(placed);
    main.WinFieldA->setText(QStringLiteral("1"));
}

void AboutWindow::Event_Close() {
    ::Window1().WinFieldA->setText(QStringLiteral("0"));
}

void AboutWindow::Event_EnableMenuItems() {
    DisableMenusOfSecondaryWindow();
}

void AboutWindow::StaticText3_Open() {
    StaticText3_MouseExit();
}

void AboutWindow::StaticText3_MouseEnter() {
    Widgets::ShowLinkLook(StaticText3, true);
}

void AboutWindow::StaticText3_MouseExit() {
    Widgets::ShowLinkLook(StaticText3, false);
}

bool AboutWindow::StaticText3_MouseDown() {
    DesktopServices::OpenUrl(StaticText3->text());
    return true;
}

void AboutWindow::CloseAbout_Action() {
    class Window1& main = ::Window1();
    main.show();
    main.raise();
    main.activateWindow();
    close();
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != StaticText3) return false;
    switch (event->type()) {
    case QEvent::Enter:
        StaticText3_MouseEnter();
        break;
    case QEvent::Leave:
        StaticText3_MouseExit();
        break;
    // A double click arrives as press, release, press, double-click: the site opens once for it, so a
    // press within the double-click interval of the last one opens nothing.
    case QEvent::MouseButtonPress:
        if (linkPressed_.isValid() && linkPressed_.elapsed() < QApplication::doubleClickInterval())
            return true;
        linkPressed_.start();
        return StaticText3_MouseDown();
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        break;
    }
    return false;
}

void AboutWindow::closeEvent(QCloseEvent* event) {
    // A close requested by the window manager (a close box it adds anyway, Alt+F4) closes the window
    // like the auto run does: the open flag goes back to "0".
    Event_Close();
    event->accept();
}

#include "windows/main/Window1.h"

#include "actions/AutoRunThread.h"
#include "actions/QuickActions.h"
#include "core/App.h"
#include "core/Lifetime.h"
#include "core/Module1.h"
#include "platform/ListBox.h"
#include "platform/Text.h"
#include "resources/Toolbar1.h"
#include "windows/main/Widgets.h"
#include "windows/preferences/WindowP.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

using namespace Widgets;

namespace {

class Window1* gWindow1 = nullptr;

} // namespace

class Window1& Window1() {
    if (!gWindow1) {
        gWindow1 = new class Window1;
        Lifetime::AtTeardown([] {
            delete gWindow1;
            gWindow1 = nullptr;
        });
    }
    return *gWindow1;
}

Window1::Window1() {
    setObjectName(QStringLiteral("Window1"));
    AttachMenuBar1(this);
    Toolbar1 = new class Toolbar1(this);
    addToolBar(Toolbar1);
    connect(Toolbar1, &QToolBar::actionTriggered, this,
            [this](QAction* item) { Toolbar1_Action(item->objectName()); });
    Content = new QWidget(this);
    Content->setFixedSize(620, 425);
    setCentralWidget(Content);
    layout()->setSizeConstraint(QLayout::SetFixedSize); // the window is not resizable

    TabPanel1 = Named(new QTabWidget(Content), "TabPanel1");
    TabPanel1->setGeometry(650, 10, 580, 380);
    const char* pages[] = {"System1", "System2", "Apps", "Open", "Launch", "Labels", "URLs"};
    for (const char* caption : pages)
        TabPanel1->addTab(new QWidget, QString::fromLatin1(caption));

    BuildHiddenSurface();
    BuildSystem1Page(TabPanel1->widget(0));
    BuildSystem2Page(TabPanel1->widget(1));
    BuildAppsPage(TabPanel1->widget(2));
    BuildListPages();
    ThreadA1 = new AutoRunThread(this);
    adjustSize(); // the window's size is final before start-up places it
}

Window1::~Window1() = default;

void Window1::BuildHiddenSurface() {
    struct Button {
        QPushButton* Window1::*member;
        const char* name;
        const char* caption;
        void (Window1::*action)();
    };
    const Button buttons[] = {
        {&Window1::UpdateButton1, "UpdateButton1", "UpdateA", &Window1::UpdateButton1_Action},
        {&Window1::UpdateButton2, "UpdateButton2", "UpdateC", &Window1::UpdateButton2_Action},
        {&Window1::UpdateButton3, "UpdateButton3", "UpdateB", &Window1::UpdateButton3_Action},
        {&Window1::UpdateButton4, "UpdateButton4", "UpdateD", &Window1::UpdateButton4_Action},
        {&Window1::UpdateButton5, "UpdateButton5", "UpdateE", &Window1::UpdateButton5_Action},
        {&Window1::UpdateButton6, "UpdateButton6", "UpdateF", &Window1::UpdateButton6_Action},
        {&Window1::UpdateButton7, "UpdateButton7", "UpdateG", &Window1::UpdateButton7_Action},
        {&Window1::RunButton1, "RunButton1", "Run", &Window1::RunButton1_Action},
    };
    PrefButton1 = Named(new QPushButton(QStringLiteral("Preferences"), Content), "PrefButton1");
    PrefButton1->hide();
    for (const Button& b : buttons) {
        QPushButton* button = Named(new QPushButton(QString::fromLatin1(b.caption), Content), b.name);
        button->hide();
        connect(button, &QPushButton::clicked, this, b.action);
        this->*b.member = button;
    }

    ProgressField1 = MakeHiddenField(Content, "ProgressField1");
    LeftField1 = MakeHiddenField(Content, "LeftField1");
    TopField1 = MakeHiddenField(Content, "TopField1");
    WinFieldA = MakeHiddenField(Content, "WinFieldA");
    WinFieldP = MakeHiddenField(Content, "WinFieldP");
    WinField1a = MakeHiddenField(Content, "WinField1a");
    WinField1b = MakeHiddenField(Content, "WinField1b");

    // The page loaders' scratch lists: 30 shown columns, never sorted, never seen.
    ListboxA1 = Named(new ListBox(30, TabPanel1->widget(0)), "ListboxA1");
    ListboxC1 = Named(new ListBox(30, Content), "ListboxC1");
    ListboxF1 = Named(new ListBox(30, TabPanel1->widget(2)), "ListboxF1");
    for (ListBox* scratch : {ListboxA1, ListboxC1, ListboxF1})
        scratch->hide();
}

void Window1::BuildListPages() {
    struct List {
        ListBox* Window1::*member;
        const char* name;
        int page;
        const char* headings;
    };
    const List lists[] = {
        {&Window1::ListboxB1, "ListboxB1", 3, " \t \tFolders\tPaths\tfEnabled\tDate\tTime"},
        {&Window1::ListboxD1, "ListboxD1", 4, " \t \tApplications\tPaths\tfEnabled\tDate\tTime"},
        {&Window1::ListboxE1, "ListboxE1", 5, " \t \tApplications\tPaths\tEnabled\tColor\tDate\tTime"},
        {&Window1::ListboxG1, "ListboxG1", 6, " \t \tWebsites\tURLs\tfEnabled\tDate\tTime"},
    };
    for (const List& l : lists) {
        ListBox* list = Named(new ListBox(4, TabPanel1->widget(l.page)), l.name);
        list->SetHeadings(QString::fromLatin1(l.headings));
        list->SetColumnWidths({28, 24, 200});
        this->*l.member = list;
    }
}

// ---- Window events ----

void Window1::Event_Open() {
    PagesOpen();
    setWindowTitle(::App().AppTitle);
    Module1::WindowLeft = geometry().x();
    Module1::WindowTop = geometry().y();
    LeftField1->setText(QString::number(Module1::WindowLeft));
    TopField1->setText(QString::number(Module1::WindowTop));
    for (QPushButton* loader : {UpdateButton1, UpdateButton2, UpdateButton3, UpdateButton4, UpdateButton5,
                                UpdateButton6, UpdateButton7})
        loader->click();
    opened_ = true;
}

void Window1::Event_Moved() {
    Module1::WindowLeft = geometry().x();
    Module1::WindowTop = geometry().y();
    LeftField1->setText(QString::number(Module1::WindowLeft));
    TopField1->setText(QString::number(Module1::WindowTop));
}

void Window1::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (opened_) Event_Moved();
}

void Window1::Event_Close() {
    ::WindowP().ExFieldA1->setText(LeftField1->text());
    ::WindowP().ExFieldA2->setText(TopField1->text());
    ::WindowP().RecordSettings();
    QCoreApplication::quit();
}

void Window1::closeEvent(QCloseEvent* event) {
    // A start-up that failed quits without touching the preferences.
    if (!::App().Quitting()) Event_Close();
    event->accept();
}

// ---- Menu commands ----

bool Window1::FileSave_Action() {
    SaveSystem1();
    SaveSystem2();
    SaveFolders();
    SaveApps();
    SaveLabels();
    SaveMyApps();
    SaveURL();
    return false;
}

bool Window1::FileQuit_Action() {
    ::WindowP().ExFieldA1->setText(LeftField1->text());
    ::WindowP().ExFieldA2->setText(TopField1->text());
    ::WindowP().RecordSettings();
    return false;
}

bool Window1::FileRun_Action() {
    RunButton1->click();
    return false;
}

// ---- Menus and toolbar ----

void Window1::Toolbar1_Action(const QString& itemName) {
    if (itemName == QStringLiteral("ToolItemRun")) RunButton1->click();
}

void Window1::Event_EnableMenuItems() {}

bool Window1::HandleMenuItem(const QString& itemName) {
    static const QHash<QString, bool (Window1::*)()> commands = {
        {QStringLiteral("FileSave"), &Window1::FileSave_Action},
        {QStringLiteral("FileQuit"), &Window1::FileQuit_Action},
        {QStringLiteral("FileRun"), &Window1::FileRun_Action},
    };
    if (const auto command = commands.constFind(itemName); command != commands.constEnd()) {
        (this->*command.value())();
        return true;
    }
    return PerformQuickAction(itemName);
}

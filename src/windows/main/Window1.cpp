#include "windows/main/Window1.h"

#include "actions/AutoRunThread.h"
#include "actions/QuickActions.h"
#include "core/App.h"
#include "core/BuildConfig.h"
#include "core/Lifetime.h"
#include "core/Module1.h"
#include "core/Preferences.h"
#include "platform/DesktopServices.h"
#include "platform/ListBox.h"
#include "platform/MessageBox.h"
#include "platform/ModuleInterfaces.h"
#include "platform/Modules.h"
#include "platform/Numbers.h"
#include "platform/QuitState.h"
#include "platform/Screens.h"
#include "resources/Pictures.h"
#include "resources/Toolbar1.h"
#include "windows/Widgets.h"
#include "windows/lists/ItemLists.h"
#include "windows/preferences/AboutWindow.h"
#include "windows/preferences/WindowP.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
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

void ShowURL(const QString& address) {
    DesktopServices::OpenUrl(address);
}

} // namespace

class Window1& Window1() {
    if (!gWindow1) Lifetime::Keep(gWindow1, new class Window1);
    return *gWindow1;
}

QPoint DefaultWindowPosition() {
    const class Window1& main = Window1();
    // Until start-up places it, the window stands where Qt put it for now, which says nothing.
    std::optional<QPoint> position;
    if (main.testAttribute(Qt::WA_Moved)) position = main.geometry().topLeft();
    // The laid-out content size: the menu bar and toolbar that Qt puts inside the window are no part of it.
    return DefaultWindowPosition(Screens::MainAvailableArea(), main.Content->size(), position);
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
    FixedSizeWindowButtons(this);

    TabPanel1 = Named(new QTabWidget(Content), "TabPanel1");
    TabPanel1->setGeometry(650, 10, 580, 380);
    const char* pages[] = {"System1", "System2", "Apps", "Open", "Launch", "Labels", "URLs"};
    for (const char* caption : pages)
        TabPanel1->addTab(new QWidget, QString::fromLatin1(caption));

    BuildStartView();
    BuildHiddenSurface();
    BuildSystem1Page(TabPanel1->widget(0));
    BuildSystem2Page(TabPanel1->widget(1));
    BuildAppsPage(TabPanel1->widget(2));
    BuildListPages();
    ThreadA1 = new AutoRunThread(this);
    for (int i = 0; i < TabPanel1->count(); ++i)
        TabPanel1->widget(i)->installEventFilter(this);
    StartListTimers();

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
    // Hidden buttons lie above the content area and hidden fields left of it; none is ever shown.
    PrefButton1 = Named(new QPushButton(QStringLiteral("Preferences"), Content), "PrefButton1");
    PrefButton1->setGeometry(5, -52, 76, 20);
    PrefButton1->hide();
    connect(PrefButton1, &QPushButton::clicked, this, &Window1::PrefButton1_Action);
    int left = 95;
    for (const Button& b : buttons) {
        QPushButton* button = Named(new QPushButton(QString::fromLatin1(b.caption), Content), b.name);
        button->setGeometry(left, -52, 76, 20);
        left += 90;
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
    int top = 200;
    for (QLineEdit* field :
         {ProgressField1, LeftField1, TopField1, WinFieldA, WinFieldP, WinField1a, WinField1b}) {
        field->setGeometry(-35, top, 22, 22);
        top += 25;
    }

    // The page loaders' scratch lists: 30 shown columns, never sorted, never seen.
    ListboxA1 = Named(new ListBox(30, TabPanel1->widget(0)), "ListboxA1");
    ListboxC1 = Named(new ListBox(30, Content), "ListboxC1");
    ListboxF1 = Named(new ListBox(30, TabPanel1->widget(2)), "ListboxF1");
    RecordLayout(ListboxA1, 960, 340, 250, 36);
    ListboxC1->setGeometry(960, 468, 250, 60);
    RecordLayout(ListboxF1, 965, 310, 250, 60);
    for (ListBox* scratch : {ListboxA1, ListboxC1, ListboxF1})
        scratch->hide();
}

void Window1::BuildStartView() {
    CanvasX = Named(new QLabel(Content), "CanvasX");
    CanvasX->setGeometry(20, 20, 580, 380);
    CanvasX->setFocusPolicy(Qt::NoFocus);
    if (const QPixmap* picture = Background0()) CanvasX->setPixmap(*picture);

    StaticText1 = Named(new QLabel(QStringLiteral("Developer"), Content), "StaticText1");
    StaticText1->setGeometry(20, 405, 100, 20);
    StaticText1->setToolTip(QStringLiteral("Click to go to software developer's website"));
    QFont font = StaticText1->font();
    font.setPixelSize(11); // the size is a Mac's, where a point is a pixel
    StaticText1->setFont(font);
    StaticText1_MouseExit(); // black, not underlined, the arrow cursor
    StaticText1->setAttribute(Qt::WA_Hover);
    StaticText1->installEventFilter(this);
}

// ---- Page placement ----

bool Window1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == StaticText1) {
        switch (event->type()) {
        case QEvent::Enter:
            StaticText1_MouseEnter();
            break;
        case QEvent::Leave:
            StaticText1_MouseExit();
            break;
        case QEvent::MouseButtonPress:
            return StaticText1_MouseDown();
        default:
            break;
        }
        return false;
    }
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        if (auto* page = qobject_cast<QWidget*>(watched); page && page->parentWidget())
            PlacePageControls(page, TabPanel1);
    }
    return false;
}

// ---- Window events ----

void Window1::Event_Open() {
    PagesOpen();
    setWindowTitle(::App().AppTitle);
    Toolbar1->show();
    if (Val(::App().MyText03) == 1.0) StartUpdateCheck();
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

void Window1::RecordPreferences() {
    ::WindowP().ExFieldA1->setText(LeftField1->text());
    ::WindowP().ExFieldA2->setText(TopField1->text());
    ::WindowP().RecordSettings();
}

void Window1::Event_Close() {
    // The quit begins here, before the preferences are written: their box about a failed write waits
    // in an event loop of its own, where no run may start or go on.
    QuitState::Begin();
    RecordPreferences();
    ::App().Event_Close(); // the program quits
}

void Window1::closeEvent(QCloseEvent* event) {
    // A program that is quitting already (start-up failed, or File > Quit wrote the preferences)
    // closes without touching them.
    if (!::App().Quitting()) Event_Close();
    event->accept();
}

// ---- Menu commands ----

bool Window1::FileSave_Action() {
    // The seven savers write in one transaction: one sync to the disk instead of several per row, and
    // an interruption leaves the database as it was before the save. A row that cannot be written
    // fails alone, and the save ends with one report of the first failure. The transaction takes the
    // write lock at its start: when another program holds the database longer than the save waits
    // (once, for the whole save), that is said once and nothing is written.
    Database& db = *::App().myDB2;
    const Database::WaitOnce waitOnce(db);
    if (!db.BeginTransaction()) {
        ::App().DisplayDatabaseError2(false);
        return false;
    }
    SaveSystem1();
    SaveSystem2();
    SaveFolders();
    SaveApps();
    SaveLabels();
    SaveMyApps();
    SaveURL();
    if (!db.EndTransaction()) ::App().DisplayDatabaseError2(false);
    return false;
}

bool Window1::FileQuit_Action() {
    // The menu bar quits once this handler has run; the quit begins here, as at the main window's close.
    QuitState::Begin();
    RecordPreferences();
    return false;
}

bool Window1::FileRun_Action() {
    RunButton1->click();
    return false;
}

// ---- Menus and toolbar ----

void Window1::Toolbar1_Action(const QString& itemName) {
    if (itemName == QStringLiteral("ToolItemPreferences")) {
        PrefButton1->click();
    } else if (itemName == QStringLiteral("ToolItem0")) {
        CanvasX->move(650, CanvasX->y());
        TabPanel1->move(20, TabPanel1->y());
        TabPanel1->move(TabPanel1->x(), 10);
    } else if (itemName == QStringLiteral("ToolItemRun")) {
        RunButton1->click();
    }
}

// ---- System1 and System2 menu items ----

#define TREVINDO_ITEM_HANDLER(parent, name, caption, kind, action, argument)                                 \
    bool Window1::name##_Action() {                                                                          \
        QuickActions::Perform(&QuickActions::name);                                                          \
        return false;                                                                                        \
    }
TREVINDO_SYSTEM_MENUS(TREVINDO_NO_SUBMENU, TREVINDO_ITEM_HANDLER)
#undef TREVINDO_ITEM_HANDLER

// ---- The run ----

RunList Window1::ForRun(const ItemList& list) const {
    return {this->*list.control, ListCell::Tick, ListCell::Address,
            list.idCell == ListCell::LabelId ? int(ListCell::Color) : -1};
}

void Window1::RunButton1_Action() {
    // A push while a run is in progress (auto run reaching its push, or the toolbar during a run's
    // pause at a list row) starts no second run to interleave with the first.
    if (ProgressField1->text() == QStringLiteral("1")) return;
    RunPlan plan;
    plan.busy = ProgressField1;
    plan.urls = ForRun(ItemLists()[kUrlsList]);
    plan.labels = ForRun(ItemLists()[kLabelsList]);
    plan.folders = ForRun(ItemLists()[kOpenList]);
    plan.applications = ForRun(ItemLists()[kLaunchList]);
    plan.apps = [this] { return ReadApps(); };
    plan.system2 = [this] { return ReadSystem2(); };
    plan.system1 = [this] { return ReadSystem1(); };
    plan.onThread = ThreadA1 && ThreadA1->IsPushing();
    PerformRun(plan);
}

void Window1::PagesOpen() {
    const QString title = ::App().AppTitle;
    OpenSystem1Page(title);
    OpenSystem2Page(title);
    OpenAppsPage(title);
}

void Window1::PrefButton1_Action() {
    class WindowP& prefs = ::WindowP();
    prefs.UpdateButtonA1->click();
    // The main window's geometry holds its menu bar and toolbar already, so the Preferences window
    // lines up with it at the same top whether the toolbar shows or not.
    prefs.setGeometry(QRect(QPoint(Module1::WindowLeft, Module1::WindowTop), prefs.geometry().size()));
    hide();
    prefs.show();
}

void Window1::StaticText1_MouseEnter() {
    ShowLinkLook(StaticText1, true);
}

void Window1::StaticText1_MouseExit() {
    ShowLinkLook(StaticText1, false);
}

bool Window1::StaticText1_MouseDown() {
    ShowURL(BuildConfig::Website());
    return true;
}

namespace {
void SetEnabled(const char* item, bool enabled) {
    if (QAction* action = MenuItem(QString::fromLatin1(item))) action->setEnabled(enabled);
}
void SetVisible(const char* item, bool visible) {
    if (QAction* action = MenuItem(QString::fromLatin1(item))) action->setVisible(visible);
}
bool HasSelection(const ListBox* list) {
    return list->ListCount() != 0 && list->ListIndex() >= 0;
}
} // namespace

void Window1::Event_EnableMenuItems() {
    SetEnabled("HelpAbout", true);
    SetEnabled("HelpCheckUpdate", false);
    SetEnabled("HelpDownload", false);
    SetEnabled("HelpGuide", true);
    SetEnabled("HelpPrefs", true);
    SetEnabled("HelpSupport", true);
    SetEnabled("HelpWeb", true);
    SetEnabled("HelpHistory", true);
    SetEnabled("HelpMail", false);
    SetEnabled("FileNew", false);
    SetEnabled("FileClose", false);
    SetEnabled("FileSave", true);
    SetEnabled("FileSaveAs", false);
    SetEnabled("FileQuit", ProgressField1->text() != QStringLiteral("1"));
    for (const char* menu : {"List1Menu", "List2Menu", "List3Menu", "List4Menu"})
        SetVisible(menu, false);
    const bool open = HasSelection(ListboxB1);
    SetEnabled("List1Open", open);
    SetEnabled("List1Show", open);
    const bool launch = HasSelection(ListboxD1);
    SetEnabled("List2Launch", launch);
    SetEnabled("List2Show", launch);
    SetEnabled("List3Show", HasSelection(ListboxE1));
    const bool urls = HasSelection(ListboxG1);
    SetEnabled("List4AccessURL", urls);
    SetEnabled("List4Validate", urls);
}

// ---- Help menu commands ----

bool Window1::HelpAbout_Action() {
    class AboutWindow& about = ::AboutWindow();
    about.show();
    about.raise();
    about.activateWindow();
    return false;
}

bool Window1::HelpPrefs_Action() {
    PrefButton1->click();
    return false;
}

bool Window1::HelpWeb_Action() {
    ShowURL(BuildConfig::Website() + QStringLiteral("/zuduvevuv/eng/trevindo.php"));
    return false;
}

bool Window1::HelpGuide_Action() {
    ShowURL(BuildConfig::Website() + QStringLiteral("/zuduvevuv/eng/trevindo/usersguide.php"));
    return false;
}

bool Window1::HelpHistory_Action() {
    ShowURL(BuildConfig::Website() + QStringLiteral("/zuduvevuv/eng/trevindo.php#history"));
    return false;
}

bool Window1::HelpSupport_Action() {
    ShowURL(BuildConfig::SupportSite() + QStringLiteral("/?p=1552"));
    return false;
}

bool Window1::HelpCheckUpdate_Action() {
    return false;
}
bool Window1::HelpDownload_Action() {
    return false;
}
bool Window1::HelpMail_Action() {
    return false;
}

// ---- Update check ----

void Window1::StartUpdateCheck() {
    // Made here and not with the window: the network libraries, which come with the network module,
    // cost start-up time and memory, and most launches never check. Without the module there is no
    // check.
    if (!UpdateCheck) {
        MakeModuleHttp* make = Modules::Find<MakeModuleHttp>(kNetworkModule, kNetworkEntry);
        if (!make) return;
        UpdateCheck.reset(make());
        if (!UpdateCheck) return;
    }
    // A server that never answers must not leave a request hanging. Any answer of the server counts as
    // a page, whatever its status; only a failure to get one is an error.
    UpdateCheck->Get(QUrl(BuildConfig::UpdateUrl()), 10000, [this](bool answered, const QByteArray& body) {
        if (answered)
            UpdateCheck_PageReceived(QString::fromUtf8(body));
        else
            UpdateCheck_Error();
    });
}

void Window1::UpdateCheck_Error() {
    MessageBox::Show(QStringLiteral("An error occured\n\nFailed to check for new updates."));
}

void Window1::UpdateCheck_PageReceived(const QString& body) {
    QString installed = QCoreApplication::applicationVersion();
    if (installed.isEmpty()) installed = BuildConfig::Version();
    if (installed.size() != 5) {
        MessageBox::Show(QStringLiteral("An error has occured.\n\nFailed to check for new updates..."));
        return;
    }
    if (body.size() != 5) {
        MessageBox::Show(QStringLiteral("An error occured\n\nFailed to check for new updates."));
        return;
    }
    const double mine = Val(QString(installed).remove(u'.'));
    const double theirs = Val(QString(body).remove(u'.'));
    if (mine < theirs)
        MessageBox::Show(::App().AppTitle + QStringLiteral(" Version ") + body +
                         QStringLiteral(" is available."));
    else
        MessageBox::Show(
            QStringLiteral(
                "There is no update available.  You are currently running the latest version of ") +
            ::App().AppTitle);
}

bool Window1::HandleMenuItem(const QString& itemName) {
    static const QHash<QString, bool (Window1::*)()> commands = {
        {QStringLiteral("FileSave"), &Window1::FileSave_Action},
        {QStringLiteral("FileQuit"), &Window1::FileQuit_Action},
        {QStringLiteral("FileRun"), &Window1::FileRun_Action},
        {QStringLiteral("HelpAbout"), &Window1::HelpAbout_Action},
        {QStringLiteral("HelpPrefs"), &Window1::HelpPrefs_Action},
        {QStringLiteral("HelpWeb"), &Window1::HelpWeb_Action},
        {QStringLiteral("HelpGuide"), &Window1::HelpGuide_Action},
        {QStringLiteral("HelpHistory"), &Window1::HelpHistory_Action},
        {QStringLiteral("HelpSupport"), &Window1::HelpSupport_Action},
        {QStringLiteral("HelpCheckUpdate"), &Window1::HelpCheckUpdate_Action},
        {QStringLiteral("HelpDownload"), &Window1::HelpDownload_Action},
        {QStringLiteral("HelpMail"), &Window1::HelpMail_Action},
        {QStringLiteral("List4AddURL"), &Window1::List4AddURL_Action},
        {QStringLiteral("List4Validate"), &Window1::List4Validate_Action},
        {QStringLiteral("List1Open"), &Window1::List1Open_Action},
        {QStringLiteral("List1Show"), &Window1::List1Show_Action},
        {QStringLiteral("List2Launch"), &Window1::List2Launch_Action},
        {QStringLiteral("List2Show"), &Window1::List2Show_Action},
        {QStringLiteral("List3Show"), &Window1::List3Show_Action},
        {QStringLiteral("List4AccessURL"), &Window1::List4AccessURL_Action},
#define TREVINDO_ITEM_HANDLER(parent, name, caption, kind, action, argument)                                 \
    {QStringLiteral(#name), &Window1::name##_Action},
        TREVINDO_SYSTEM_MENUS(TREVINDO_NO_SUBMENU, TREVINDO_ITEM_HANDLER)
#undef TREVINDO_ITEM_HANDLER
    };
    if (const auto command = commands.constFind(itemName); command != commands.constEnd()) {
        (this->*command.value())();
        return true;
    }
    return false;
}

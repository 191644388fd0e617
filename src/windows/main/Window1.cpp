#include "windows/main/Window1.h"

#include "actions/AutoRunThread.h"
#include "actions/QuickActions.h"
#include "core/App.h"
#include "core/Lifetime.h"
#include "core/Module1.h"
#include "platform/ListBox.h"
#include "platform/Text.h"
#include "resources/Toolbar1.h"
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

namespace {

class Window1* gWindow1 = nullptr;

template <typename T> T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const char* caption) {
    return Named(new QCheckBox(QString::fromUtf8(caption), parent), name);
}

QLineEdit* MakeHiddenField(QWidget* parent, const char* name) {
    auto* field = Named(new QLineEdit(parent), name);
    field->hide();
    return field;
}

QTimer* StartTimer(QObject* parent, const char* name, int ms, std::function<void()> action) {
    auto* timer = Named(new QTimer(parent), name);
    timer->setInterval(ms);
    QObject::connect(timer, &QTimer::timeout, parent, std::move(action));
    timer->start();
    return timer;
}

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

void Window1::BuildSystem1Page(QWidget* page) {
    struct Box {
        QCheckBox* Window1::*member;
        const char* name;
        const char* caption;
        void (Window1::*action)();
    };
    const Box boxes[] = {
        {&Window1::CheckBoxA01a, "CheckBoxA01a", "Reveal invisible files", &Window1::CheckBoxA01a_Action},
        {&Window1::CheckBoxA01b, "CheckBoxA01b", "Hide invisible files", &Window1::CheckBoxA01b_Action},
        {&Window1::CheckBoxA02, "CheckBoxA02", "Minimize window (double-click) on/off",
         &Window1::CheckBoxA02_Action},
        {&Window1::CheckBoxA03, "CheckBoxA03", "Clear trash - Secure *", &Window1::CheckBoxA03_Action},
        {&Window1::CheckBoxA04, "CheckBoxA04", "Clear trash", &Window1::CheckBoxA04_Action},
        {&Window1::CheckBoxA05, "CheckBoxA05", "Warn before emptying Trash on/off",
         &Window1::CheckBoxA05_Action},
        {&Window1::CheckBoxA06, "CheckBoxA06", "Run Software Update", nullptr},
        {&Window1::CheckBoxA07, "CheckBoxA07", "Auto-hide the dock on/off", &Window1::CheckBoxA07_Action},
        {&Window1::CheckBoxA08, "CheckBoxA08", "Magnify dock icons on/off", nullptr},
        {&Window1::CheckBoxA09, "CheckBoxA09", "Animate application in dock on/off", nullptr},
        {&Window1::CheckBoxA10, "CheckBoxA10", "Start screen saver", nullptr},
        {&Window1::CheckBoxA11, "CheckBoxA11", "Output volume mute on/off", &Window1::CheckBoxA11_Action},
        {&Window1::CheckBoxA21, "CheckBoxA21", "Enable UA VoiceOver on/off", &Window1::CheckBoxA21_Action},
        {&Window1::CheckBoxA21a, "CheckBoxA21a", "UA VoiceOver on/off *", nullptr},
        {&Window1::CheckBoxA22, "CheckBoxA22", "UA Zoom on/off", nullptr},
        {&Window1::CheckBoxA25, "CheckBoxA25", "Date/Time Digital on/off", nullptr},
        {&Window1::CheckBoxA27, "CheckBoxA27", "Date/Time 24 hours on/off", nullptr},
        {&Window1::CheckBoxA28, "CheckBoxA28", "Date/Time Flash time separators on/off", nullptr},
        {&Window1::CheckBoxA29, "CheckBoxA29", "Date/Time Show day of the week on/off",
         &Window1::CheckBoxA29_Action},
        {&Window1::CheckBoxA30, "CheckBoxA30", "Date/Time Display seconds", &Window1::CheckBoxA30_Action},
    };
    for (const Box& b : boxes) {
        QCheckBox* box = MakeCheckBox(page, b.name, b.caption);
        if (b.action) connect(box, &QCheckBox::toggled, this, b.action);
        this->*b.member = box;
    }
    CheckBoxA21a->setEnabled(false);
}

void Window1::BuildSystem2Page(QWidget* page) {
    CheckBoxC01 = MakeCheckBox(page, "CheckBoxC01", "Output volume");
    CheckBoxC02 = MakeCheckBox(page, "CheckBoxC02", "Monitor brightness");
    CheckBoxC04 = MakeCheckBox(page, "CheckBoxC04", "Desktop picture file");
    CheckBoxC05 = MakeCheckBox(page, "CheckBoxC05", "Desktop picture folder");
    CheckBoxC06 = MakeCheckBox(page, "CheckBoxC06", "Dock max magnification size");
    CheckBoxC07 = MakeCheckBox(page, "CheckBoxC07", "Dock position");
    CheckBoxC08 = MakeCheckBox(page, "CheckBoxC08", "Input volume");
    CheckBoxC09 = MakeCheckBox(page, "CheckBoxC09", "Alert volume");
    connect(CheckBoxC06, &QCheckBox::toggled, this, &Window1::CheckBoxC06_Action);

    struct Level {
        QSlider* Window1::*slider;
        QLineEdit* Window1::*field;
        const char* sliderName;
        const char* fieldName;
        int maximum;
    };
    const Level levels[] = {
        {&Window1::SliderC01, &Window1::TextFieldC01, "SliderC01", "TextFieldC01", 100},
        {&Window1::SliderC02, &Window1::TextFieldC02, "SliderC02", "TextFieldC02", 10},
        {&Window1::SliderC06, &Window1::TextFieldC06, "SliderC06", "TextFieldC06", 10},
        {&Window1::SliderC08, &Window1::TextFieldC08, "SliderC08", "TextFieldC08", 100},
        {&Window1::SliderC09, &Window1::TextFieldC09, "SliderC09", "TextFieldC09", 100},
    };
    for (const Level& l : levels) {
        QSlider* slider = Named(new QSlider(Qt::Horizontal, page), l.sliderName);
        slider->setRange(0, l.maximum);
        QLineEdit* field = Named(new QLineEdit(page), l.fieldName);
        this->*l.slider = slider;
        this->*l.field = field;
        PairLevel(slider, field);
    }

    TextFieldC04 = Named(new QLineEdit(page), "TextFieldC04");
    TextFieldC05 = Named(new QLineEdit(page), "TextFieldC05");
    TextFieldC04->setEnabled(false);
    TextFieldC05->setEnabled(false);

    auto* group = new QButtonGroup(this);
    const char* positions[] = {"Left", "Bottom", "Right"};
    for (int i = 0; i < 3; ++i) {
        RadioButtonC07[size_t(i)] =
            Named(new QRadioButton(QString::fromLatin1(positions[i]), page), "RadioButtonC07");
        RadioButtonC07[size_t(i)]->setProperty("index", i);
        group->addButton(RadioButtonC07[size_t(i)], i);
        connect(RadioButtonC07[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) RadioButtonC07_Action(i);
        });
    }
    TextFieldC07 = MakeHiddenField(page, "TextFieldC07");

    Timer1C = StartTimer(this, "Timer1C", 500, [this] { Timer1C_Action(); });
}

void Window1::BuildAppsPage(QWidget* page) {
    CheckBoxF01 = MakeCheckBox(page, "CheckBoxF01", "Play music on iTunes");
    CheckBoxF02 = MakeCheckBox(page, "CheckBoxF02", "iTunes volume");
    CheckBoxF03 = MakeCheckBox(page, "CheckBoxF03", "iTunes default encoder for importing...");
    connect(CheckBoxF01, &QCheckBox::toggled, this, &Window1::CheckBoxF01_Action);
    connect(CheckBoxF02, &QCheckBox::toggled, this, &Window1::CheckBoxF02_Action);
    connect(CheckBoxF03, &QCheckBox::toggled, this, &Window1::CheckBoxF03_Action);

    SliderF02 = Named(new QSlider(Qt::Horizontal, page), "SliderF02");
    SliderF02->setRange(0, 100);
    TextFieldF02 = Named(new QLineEdit(page), "TextFieldF02");
    PairLevel(SliderF02, TextFieldF02);

    PopupMenuF03 = Named(new QComboBox(page), "PopupMenuF03");
    PopupMenuF03->addItems({QStringLiteral("- Choose one -"), QStringLiteral("AAC Encoder"),
                            QStringLiteral("AIFF Encoder"), QStringLiteral("Apple Lossless Encoder"),
                            QStringLiteral("MP3 Encoder"), QStringLiteral("WAV Encoder")});
    PopupMenuF03->setCurrentIndex(0);
    connect(PopupMenuF03, &QComboBox::currentIndexChanged, this, &Window1::PopupMenuF03_Change);
    TextFieldF03 = MakeHiddenField(page, "TextFieldF03");

    Timer1F = StartTimer(this, "Timer1F", 500, [this] { Timer1F_Action(); });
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

// ---- Levels ----

void Window1::PairLevel(QSlider* slider, QLineEdit* field) {
    // Digits only, at most three: the field holds a whole number or nothing.
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), field));
    field->setText(QString::number(slider->value()));
    connect(slider, &QSlider::valueChanged, field,
            [field](int value) { field->setText(QString::number(value)); });
    connect(field, &QLineEdit::textChanged, slider, [slider](const QString& text) {
        const double value = Val(text);
        if (value >= slider->minimum() && value <= slider->maximum()) slider->setValue(ToInt32(value));
    });
}

void Window1::ClampLevel(QSlider* slider, QLineEdit* field) {
    const QString text = field->text();
    const double value = Val(text);
    // The field's own handler moves the slider with the clamped text, so a run that reads the slider
    // uses the value that the page shows and File > Save stores.
    if (text.isEmpty() || value < 0)
        field->setText(QStringLiteral("0"));
    else if (value > slider->maximum())
        field->setText(QString::number(slider->maximum()));
}

void Window1::Timer1C_Action() {
    ClampLevel(SliderC01, TextFieldC01);
    ClampLevel(SliderC02, TextFieldC02);
    ClampLevel(SliderC06, TextFieldC06);
    ClampLevel(SliderC08, TextFieldC08);
    ClampLevel(SliderC09, TextFieldC09);
}

void Window1::Timer1F_Action() {
    ClampLevel(SliderF02, TextFieldF02);
}

// ---- Page rules ----

void Window1::CheckBoxA01a_Action() {
    if (CheckBoxA01a->isChecked()) CheckBoxA01b->setChecked(false);
}

void Window1::CheckBoxA01b_Action() {
    if (CheckBoxA01b->isChecked()) CheckBoxA01a->setChecked(false);
}

void Window1::CheckBoxA02_Action() {
    if (CheckBoxA02->isChecked()) CheckBoxA01a->setChecked(false);
}

void Window1::CheckBoxA11_Action() {
    if (CheckBoxA11->isChecked()) CheckBoxA01a->setChecked(false);
}

void Window1::CheckBoxA03_Action() {
    if (!CheckBoxA03->isChecked()) return;
    CheckBoxA04->setChecked(false);
    CheckBoxA05->setChecked(false);
}

void Window1::CheckBoxA04_Action() {
    if (!CheckBoxA04->isChecked()) return;
    CheckBoxA03->setChecked(false);
    CheckBoxA05->setChecked(false);
}

void Window1::CheckBoxA05_Action() {
    if (!CheckBoxA05->isChecked()) return;
    CheckBoxA03->setChecked(false);
    CheckBoxA04->setChecked(false);
}

void Window1::CheckBoxA21_Action() {
    if (CheckBoxA21->isChecked()) {
        CheckBoxA21a->setEnabled(true);
    } else {
        CheckBoxA21a->setEnabled(false);
        CheckBoxA21a->setChecked(false);
    }
}

void Window1::CheckBoxA07_Action() {
    CheckBoxA07->setToolTip(QStringLiteral("Enable this checkbox to turn on Dock's Auto-hide function"));
}

void Window1::CheckBoxA29_Action() {
    CheckBoxA29->setToolTip(QStringLiteral(
        "Enable this checkbox to display the day of the week before the time on the menu bar"));
}

void Window1::CheckBoxA30_Action() {
    CheckBoxA30->setToolTip(QStringLiteral("Enable this checkbox to display the number of seconds"));
}

void Window1::CheckBoxC06_Action() {
    if (CheckBoxC06->isChecked()) CheckBoxA08->setChecked(true);
}

void Window1::CheckBoxF01_Action() {
    if (CheckBoxF01->isChecked()) CheckBoxA01b->setChecked(false);
}

void Window1::CheckBoxF02_Action() {
    if (CheckBoxF02->isChecked()) CheckBoxA01b->setChecked(false);
}

void Window1::CheckBoxF03_Action() {
    if (CheckBoxF03->isChecked()) CheckBoxA01b->setChecked(false);
}

void Window1::RadioButtonC07_Action(int index) {
    TextFieldC07->setText(QString::number(index));
}

void Window1::PopupMenuF03_Change() {
    const int index = PopupMenuF03->currentIndex();
    if (index >= 0 && index <= 5) TextFieldF03->setText(QString::number(index));
}

// ---- Window events ----

void Window1::Event_Open() {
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

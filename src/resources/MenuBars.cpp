#include "resources/MenuBars.h"

#include "core/App.h"
#include "core/Lifetime.h"
#include "core/SystemMenuItems.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHash>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

// One item as the bar tables give it. The shortcut is written as on a Mac ("Cmd+Shift+S"); Cmd is
// the Control key everywhere else, which is what Qt's portable "Ctrl" already means on each system.
struct Entry {
    const char* name;
    const char* caption; // "-" makes a separator
    const char* shortcut;
    bool autoEnable;
    // Items that a Mac shows in the application menu whatever menu builds them. Every other item gets
    // NoRole, so that Qt never moves it there on account of its caption.
    QAction::MenuRole role = QAction::NoRole;
};

// Entries of the System menus, which the tables give as a tree: each names the menu it belongs to.
struct TreeEntry {
    const char* parent;
    const char* name;
    const char* caption;
    bool submenu;
};

void PrepareMenus();
void PrepareMenusFor(QWidget* window);
void Chosen(const QString& name, bool windowBar);

// A menu bar's menus and items, every one of them reachable by its name. It is built as the bar is
// described: each top-level menu is appended to the bar, and each item to the menu that bears its
// parent's name.
class Bar {
public:
    explicit Bar(bool windowBar) : windowBar_(windowBar) {}

    QList<QMenu*> menus; // top-level, in bar order
    QHash<QString, QAction*> items;

    QMenu* AppendMenu(const Entry& entry, QWidget* owner) {
        auto* menu = new QMenu(QString::fromUtf8(entry.caption), owner);
        menus.append(menu);
        return Keep(menu, entry);
    }

    void Append(const char* parent, const Entry& entry) {
        QMenu* menu = items.value(QString::fromLatin1(parent))->menu();
        QAction* item;
        if (qstrcmp(entry.caption, "-") == 0) {
            item = menu->addSeparator();
        } else {
            item = menu->addAction(QString::fromUtf8(entry.caption));
            if (*entry.shortcut)
                item->setShortcut(QKeySequence(
                    QString::fromLatin1(entry.shortcut).replace(QLatin1String("Cmd"), QLatin1String("Ctrl")),
                    QKeySequence::PortableText));
            const QString name = QString::fromLatin1(entry.name);
            QObject::connect(item, &QAction::triggered, item,
                             [name, windowBar = windowBar_] { Chosen(name, windowBar); });
        }
        Named(item, entry);
    }

    void Append(const TreeEntry& entry) {
        const Entry item{entry.name, entry.caption, "", true};
        if (!entry.submenu) return Append(entry.parent, item);
        QMenu* parent = items.value(QString::fromLatin1(entry.parent))->menu();
        auto* submenu = new QMenu(QString::fromUtf8(entry.caption), parent);
        parent->addMenu(submenu);
        Keep(submenu, item);
    }

    // Every item enabled exactly when its auto-enable is on; then what the platform's own text editing
    // offers; then, in the window bar, the menus that stay reachable in every window, and the settings
    // of the window whose bar is in use.
    void Prepare(QWidget* window) const {
        for (QAction* item : items)
            item->setEnabled(item->property("AutoEnable").toBool());
        if (windowBar_) {
            // Enabled again at every preparation: a secondary window disables the File and Help menus
            // while it is frontmost, and the main window's File > Save, Run and Quit must be
            // reachable again once it is back in front.
            for (const char* menu : {"FileMenu", "EditMenu", "StyleMenu", "HelpMenu"})
                items.value(QString::fromLatin1(menu))->setEnabled(true);
        }
        EnableTextEditing();
        if (windowBar_)
            if (auto* client = dynamic_cast<MenuClient*>(window)) client->Event_EnableMenuItems();
    }

private:
    QMenu* Keep(QMenu* menu, const Entry& entry) {
        menu->setObjectName(QString::fromLatin1(entry.name));
        QObject::connect(menu, &QMenu::aboutToShow, menu, &PrepareMenus);
        Named(menu->menuAction(), entry);
        return menu;
    }

    void Named(QAction* item, const Entry& entry) {
        item->setObjectName(QString::fromLatin1(entry.name));
        item->setProperty("AutoEnable", entry.autoEnable);
        item->setMenuRole(entry.role);
        items.insert(item->objectName(), item);
    }

    // The Edit items act on the text field that has the focus, as the platform's text editing does.
    void EnableTextEditing() const;

    bool windowBar_;
};

struct ApplicationBar {
    QMenuBar* bar = nullptr;
    Bar menus{false};
};
ApplicationBar* gBar0 = nullptr;
Bar* gBar1 = nullptr;

QLineEdit* FocusedField() {
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return field && field->isEnabled() ? field : nullptr;
}

void Bar::EnableTextEditing() const {
    QLineEdit* field = FocusedField();
    if (!field) return;
    const bool writable = !field->isReadOnly();
    const bool selection = field->hasSelectedText();
    const bool readable = field->echoMode() == QLineEdit::Normal;
    const std::pair<const char*, bool> offered[] = {
        {"EditUndo", writable && field->isUndoAvailable()},
        {"EditRedo", writable && field->isRedoAvailable()},
        {"EditCut", writable && selection && readable},
        {"EditCopy", selection && readable},
        {"EditPaste", writable && !QApplication::clipboard()->text().isEmpty()},
        {"EditClear", writable && selection},
        {"EditSelectAll", !field->text().isEmpty()},
    };
    for (const auto& [name, available] : offered)
        if (QAction* item = items.value(QString::fromLatin1(name)); item && available) item->setEnabled(true);
}

void EditFocusedField(const QString& name) {
    QLineEdit* field = FocusedField();
    if (!field) return;
    if (name == QLatin1String("EditUndo"))
        field->undo();
    else if (name == QLatin1String("EditRedo"))
        field->redo();
    else if (name == QLatin1String("EditCut"))
        field->cut();
    else if (name == QLatin1String("EditCopy"))
        field->copy();
    else if (name == QLatin1String("EditPaste"))
        field->paste();
    else if (name == QLatin1String("EditClear") && field->hasSelectedText())
        field->del();
    else if (name == QLatin1String("EditSelectAll"))
        field->selectAll();
}

// The window whose menus were prepared last: the one whose bar was clicked, which took a key press,
// or which came to the front. Its handlers receive the items chosen.
QPointer<QWidget> gMenuWindow;

// Qt reports an active window only where a window manager says so; without one, a window whose bar
// the user opens is not active. So the window is taken from the bar in use where there is one.
QWidget* MenuWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const auto* bar =
            window->findChild<QMenuBar*>(QStringLiteral("MenuBar1"), Qt::FindDirectChildrenOnly);
        if (bar && bar->activeAction() && window->isVisible()) return window;
    }
    if (gMenuWindow && gMenuWindow->isVisible()) return gMenuWindow;
    return QApplication::activeWindow();
}

void PrepareMenusFor(QWidget* window) {
    gMenuWindow = window;
    if (gBar0) gBar0->menus.Prepare(window);
    if (gBar1) gBar1->Prepare(window);
}

void PrepareMenus() {
    PrepareMenusFor(MenuWindow());
}

// The window's handler of that name, when it binds one; then what the platform does for the item.
void Chosen(const QString& name, bool windowBar) {
    bool handled = false;
    if (windowBar) {
        if (auto* client = dynamic_cast<MenuClient*>(MenuWindow())) handled = client->HandleMenuItem(name);
        if (!handled && name == QLatin1String("FileNew")) handled = App().FileNew_Action();
    }
    if (name == QLatin1String("FileQuit"))
        App().Event_Close(); // the program quits
    else if (!handled)
        EditFocusedField(name);
}

// Keeps the enabling current: before a shortcut is looked up (a key press is first offered as a
// ShortcutOverride), when a menu bar is clicked, and when a window comes to the front.
class MenuPreparer : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // The key goes to a widget of the window whose shortcuts it may reach; in an open menu, to
            // the menu, which belongs to the window whose bar opened it.
            if (watched->isWidgetType()) {
                QWidget* window = static_cast<QWidget*>(watched)->window();
                PrepareMenusFor(window->windowType() == Qt::Popup ? MenuWindow() : window);
            }
            break;
        case QEvent::MouseButtonPress:
            if (auto* bar = qobject_cast<QMenuBar*>(watched)) PrepareMenusFor(bar->window());
            break;
        case QEvent::WindowActivate:
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
                PrepareMenusFor(static_cast<QWidget*>(watched));
            break;
        default:
            break;
        }
        return false;
    }
};

// ---- The application menu bar ----

void BuildMenuBar0(ApplicationBar& app) {
    Bar& bar = app.menus;
    const Entry tops[] = {
        {"FileMenu", "&File", "", true},      {"EditMenu", "&Edit", "", true},
        {"StyleMenu", "Style", "", true},     {"SystemMenu", "System1", "", true},
        {"System2Menu", "System2", "", true}, {"HelpMenu", "Help", "", true},
    };
    for (const Entry& top : tops)
        app.bar->addMenu(bar.AppendMenu(top, app.bar));

    bar.Append("FileMenu", {"FileQuit", "&Quit", "", true, QAction::QuitRole});

    const Entry edit[] = {
        {"EditUndo", "&Undo", "Cmd+Z", true},   {"UntitledMenu1", "-", "", true},
        {"EditCut", "Cu&t", "Cmd+X", true},     {"EditCopy", "&Copy", "Cmd+C", true},
        {"EditPaste", "&Paste", "Cmd+V", true}, {"EditClear", "&Delete", "", true},
        {"UntitledMenu0", "-", "", true},       {"EditSelectAll", "Select &All", "Cmd+A", true},
    };
    for (const Entry& item : edit)
        bar.Append("EditMenu", item);
}

// ---- The window menu bar ----

void BuildFileEditStyle(Bar& bar) {
    const Entry file[] = {
        {"FileNew", "New", "Cmd+N", true},
        {"FileClose", "Close", "Cmd+W", true},
        {"UntitledSeparator0", "-", "", true},
        {"FileSave", "Save", "Cmd+S", false},
        {"FileSaveAs", "Save As...", "Cmd+Shift+S", true},
        {"UntitledSeparator1", "-", "", true},
        {"FileRun", "Run", "Cmd+R", true},
        {"UntitledSeparator", "-", "", true},
        {"FileQuit", "Quit", "Cmd+Q", true, QAction::QuitRole},
    };
    for (const Entry& item : file)
        bar.Append("FileMenu", item);

    const Entry edit[] = {
        {"EditUndo", "Undo", "Cmd+Z", false}, {"EditRedo", "Redo", "Cmd+Shift+Z", false},
        {"UntitledMenu0", "-", "", false},    {"EditCut", "Cut", "Cmd+X", false},
        {"EditCopy", "Copy", "Cmd+C", false}, {"EditPaste", "Paste", "Cmd+V", false},
        {"EditClear", "Clear", "", false},    {"EditSelectAll", "Select All", "Cmd+A", true},
    };
    for (const Entry& item : edit)
        bar.Append("EditMenu", item);

    bar.Append("StyleMenu", {"StyleBold", "Bold", "Cmd+B", true});
    bar.Append("StyleMenu", {"StyleItalic", "Italic", "Cmd+I", true});
}

#define TREVINDO_MENU_SUBMENU(parent, name, caption) bar.Append({#parent, #name, caption, true});
#define TREVINDO_MENU_ITEM(parent, name, caption, kind, action, argument)                                    \
    bar.Append({#parent, #name, caption, false});

void BuildSystem1(Bar& bar) {
    TREVINDO_SYSTEM1_MENU(TREVINDO_MENU_SUBMENU, TREVINDO_MENU_ITEM)
}

void BuildSystem2(Bar& bar) {
    TREVINDO_SYSTEM2_MENU(TREVINDO_MENU_SUBMENU, TREVINDO_MENU_ITEM)
}

#undef TREVINDO_MENU_SUBMENU
#undef TREVINDO_MENU_ITEM

void BuildHelpAndLists(Bar& bar) {
    const Entry help[] = {
        {"HelpAbout", "About Trevindo", "", true, QAction::AboutRole},
        {"HelpCheckUpdate", "Check Update", "", true, QAction::ApplicationSpecificRole},
        {"HelpDownload", "Download", "", true, QAction::ApplicationSpecificRole},
        {"Separator1", "-", "", true, QAction::ApplicationSpecificRole},
        {"HelpPrefs", "Preferences...", "Cmd+,", true, QAction::PreferencesRole},
        {"HelpWeb", "Trevindo's Website", "", true},
        {"HelpGuide", "User's Guide", "", true},
        {"HelpHistory", "Version History", "", true},
        {"HelpMail", "Suggestions/Requests", "", true},
        {"HelpSupport", "Support", "", true},
    };
    for (const Entry& item : help)
        bar.Append("HelpMenu", item);

    bar.Append("List1Menu", {"List1Open", "Open Folder", "", true});
    bar.Append("List1Menu", {"List1Show", "Show Folder", "", true});
    bar.Append("List2Menu", {"List2Launch", "Launch Application", "", true});
    bar.Append("List2Menu", {"List2Show", "Show Application", "", true});
    bar.Append("List3Menu", {"List3Show", "Show File", "", true});
    bar.Append("List4Menu", {"List4AddURL", "Add URL", "", true});
    bar.Append("List4Menu", {"UntitledSeparator2", "-", "", true});
    bar.Append("List4Menu", {"List4Validate", "Validate URL", "", true});
    bar.Append("List4Menu", {"List4AccessURL", "Access URL", "", true});
}

void BuildMenuBar1(Bar& bar) {
    const Entry tops[] = {
        {"FileMenu", "&File", "", false},     {"EditMenu", "&Edit", "", false},
        {"StyleMenu", "Style", "", false},    {"System1Menu", "System1", "", true},
        {"System2Menu", "System2", "", true}, {"HelpMenu", "Help", "", true},
        {"List1Menu", "List1", "", true},     {"List2Menu", "List2", "", true},
        {"List3Menu", "List3", "", true},     {"List4Menu", "List4", "", true},
    };
    for (const Entry& top : tops)
        bar.AppendMenu(top, nullptr);
    BuildFileEditStyle(bar);
    BuildSystem1(bar);
    BuildSystem2(bar);
    BuildHelpAndLists(bar);
    // The list menus are the lists' contextual menus and never show in a window's bar.
    for (const char* menu : {"List1Menu", "List2Menu", "List3Menu", "List4Menu"})
        bar.items.value(QString::fromLatin1(menu))->setVisible(false);
}

Bar& WindowBar() {
    if (!gBar1) {
        gBar1 = new Bar(true);
        BuildMenuBar1(*gBar1);
        auto* preparer = new MenuPreparer;
        qApp->installEventFilter(preparer);
        Lifetime::AtTeardown([preparer] {
            delete preparer;
            qDeleteAll(gBar1->menus);
            delete gBar1;
            gBar1 = nullptr;
        });
    }
    return *gBar1;
}

} // namespace

QMenuBar* MenuBar0() {
    if (!gBar0) {
        gBar0 = new ApplicationBar;
        gBar0->bar = new QMenuBar(nullptr);
        gBar0->bar->setObjectName(QStringLiteral("MenuBar0"));
        BuildMenuBar0(*gBar0);
        Lifetime::AtTeardown([] {
            delete gBar0->bar;
            delete gBar0;
            gBar0 = nullptr;
        });
    }
    return gBar0->bar;
}

QList<QAction*> MenuBar1() {
    QList<QAction*> menus;
    for (QMenu* menu : WindowBar().menus)
        menus.append(menu->menuAction());
    return menus;
}

void AttachMenuBar1(QWidget* window) {
    if (window->findChild<QMenuBar*>(QStringLiteral("MenuBar1"), Qt::FindDirectChildrenOnly)) return;
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("MenuBar1"));
    for (QMenu* menu : WindowBar().menus)
        bar->addMenu(menu);
    if (auto* main = qobject_cast<QMainWindow*>(window))
        main->setMenuBar(bar);
    else
        bar->setGeometry(0, 0, window->width(), bar->sizeHint().height());
}

QAction* MenuItem(const QString& name) {
    return WindowBar().items.value(name);
}

void DisableMenusOfSecondaryWindow() {
    for (const char* item : {"HelpMenu", "HelpPrefs", "FileMenu", "FileNew", "FileQuit"})
        if (QAction* action = MenuItem(QString::fromLatin1(item))) action->setEnabled(false);
    for (const char* menu : {"List1Menu", "List2Menu", "List3Menu", "List4Menu"})
        if (QAction* action = MenuItem(QString::fromLatin1(menu))) action->setVisible(false);
}

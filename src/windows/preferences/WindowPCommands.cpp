// The Preferences window's commands: the settings folder, the login items, the window-position check
// and Close with its relaunch.

#include "windows/preferences/WindowP.h"

#include "core/App.h"
#include "core/BuildConfig.h"
#include "core/Preferences.h"
#include "platform/DesktopServices.h"
#include "platform/Folders.h"
#include "platform/ListBox.h"
#include "platform/MessageBox.h"
#include "platform/RelaunchHelper.h"
#include "platform/ScriptRunner.h"
#include "windows/main/Window1.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

namespace {

// The main screen's available area: the screen less the panels and docks of the desktop.
QRect AvailableArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

constexpr int kLowestLeft = 0;
constexpr int kLowestTop = 99;
// The main window's laid-out size, from which its default position is computed.
constexpr QSize kMainWindowLaidOut(620, 425);

// Script actions of the login items.
constexpr int kLoginItem = 221;
constexpr int kAccountsStartup = 222;

} // namespace

// ---- Settings folder and login items ----

void WindowP::OpenButton_Action() {
    if (AddressField->text().isEmpty()) return;
    const QString folder = Folders::GetFolderItem(AddressField->text());
    if (!folder.isEmpty()) DesktopServices::Launch(folder);
}

QStringList WindowP::LoginItemRows(const QString& result) {
    QString text = result;
    if (const int open = text.indexOf(u'{'); open >= 0) text.remove(open, 1);
    if (const int close = text.indexOf(u'}'); close >= 0) text.remove(close, 1);
    text.remove(u' ');
    text = text.trimmed();
    // An empty text has no field at all; any other text has one more field than it has commas.
    if (text.isEmpty()) return {};
    return text.split(u',');
}

void WindowP::UpdateButtonA1_Action() {
    ListboxA1->DeleteAllRows();
    for (const QString& row : LoginItemRows(ScriptRunner::RunText(kLoginItem)))
        ListboxA1->AddRow(row);
}

void WindowP::OpenButtonA1_Action() {
    ScriptRunner::Run(kAccountsStartup);
}

// ---- Window position ----

void WindowP::ExFieldA1_Open() {
    ExFieldA1->setToolTip(
        QStringLiteral("The horizontal location must be at least 0 pixels with no more than ") +
        QString::number(AvailableArea().width()));
}

void WindowP::ExFieldA2_Open() {
    ExFieldA2->setToolTip(
        QStringLiteral("The vertical location must be at least 99 pixels with no more than ") +
        QString::number(AvailableArea().height()));
}

bool WindowP::PositionPasses(const QString& text, double lower, double upper) {
    if (text.isEmpty()) return false;
    if (text.contains(u'.') || text.contains(u',')) return false;
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
    if (!number.match(text).hasMatch()) return false;
    const double value = text.toDouble();
    return value >= lower && value <= upper;
}

bool WindowP::PositionFieldsPass() const {
    const QRect available = AvailableArea();
    return PositionPasses(ExFieldA1->text(), kLowestLeft, available.width()) &&
           PositionPasses(ExFieldA2->text(), kLowestTop, available.height());
}

void WindowP::Timer2_Action() {
    OkayField0->setText(PositionFieldsPass() ? QStringLiteral("1") : QStringLiteral("0"));
}

void WindowP::Timer1_Action() {
    const QString verdict = OkayField0->text();
    CloseButton1->setEnabled(!verdict.isEmpty() && verdict != QStringLiteral("0"));
}

void WindowP::EnsurePositionPasses() {
    if (PositionFieldsPass()) return;
    const QRect available = AvailableArea();
    const QPoint centred = DefaultWindowPosition(available, kMainWindowLaidOut, available.topLeft());
    // On a small screen the centred top can lie above the check's lowest top: bring it within.
    const int left = qBound(kLowestLeft, centred.x(), qMax(kLowestLeft, available.width()));
    const int top = qBound(kLowestTop, centred.y(), qMax(kLowestTop, available.height()));
    ExFieldA1->setText(QString::number(left));
    ExFieldA2->setText(QString::number(top));
    // The verdict and the button follow at once, not a tick later.
    Timer2_Action();
    Timer1_Action();
}

void WindowP::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    EnsurePositionPasses();
}

void WindowP::closeEvent(QCloseEvent* event) {
    // The window is never closed, only hidden; the request is the user's way back to the main window.
    event->ignore();
    if (!isVisible()) return;
    EnsurePositionPasses();
    CloseButton1_Action();
}

// ---- Closing ----

bool WindowP::RecordSettings() {
    QStringList lines;
    for (const PreferenceLine& p : kPreferenceLines)
        lines << findChild<QLineEdit*>(QLatin1String(p.mirror))->text();
    SafeFile::Refusal refusal;
    if (WritePreferences(lines, &refusal)) return true;
    // What refused (the settings folder, or the file itself) and the system's reason: a read-only
    // folder, a frozen file and a full disk each ask something else of the user, and a user who finds
    // "Preferences.txt" writable must not be sent to it when its folder is what refused.
    const QString item = !refusal.folder ? QStringLiteral("The file %1")
                         : QFileInfo(refusal.item) == QFileInfo(::App().dFdr)
                             ? QStringLiteral("The settings folder %1")
                             : QStringLiteral("The folder %1");
    MessageBox::Show(
        QStringLiteral("The preferences could not be saved in \"Preferences.txt\".\n\n") +
        item.arg(refusal.item) +
        QStringLiteral(" cannot be written (%1), so the preferences are not kept.").arg(refusal.reason));
    return false;
}

void WindowP::CloseButton1_Action() {
    class Window1& main = ::Window1();
    main.WinFieldP->setText(QStringLiteral("0"));
    const bool written = RecordSettings();
    main.show();
    main.raise();
    main.activateWindow();
    hide();
    // Without the new preferences on disk a restart would only bring the old ones back.
    if (written && EditFieldA2->text() == QStringLiteral("1")) Relaunch();
}

void WindowP::WaitForTheRun() {
    if (::Window1().ProgressField1->text() == QStringLiteral("1")) {
        QTimer::singleShot(100, this, &WindowP::WaitForTheRun);
        return;
    }
    relaunching_ = false;
    // Decided now, from the option as it stands: the user may have turned it off since that Close.
    // While the Preferences window shows, its own Close decides.
    if (EditFieldA2->text() != QStringLiteral("1") || isVisible()) return;
    Relaunch();
}

void WindowP::Relaunch() {
    class Window1& main = ::Window1();
    // A run lets events through between its steps, so Close can come in the middle of one: the
    // program never quits there. It restarts once the run has ended.
    if (main.ProgressField1->text() == QStringLiteral("1")) {
        // A second Close meanwhile joins the restart already waiting: the helper starts once.
        if (!relaunching_) {
            relaunching_ = true;
            WaitForTheRun();
        }
        return;
    }
    // A key given through the environment was taken out of it at start; the new instance needs it again.
    QList<QByteArray> environment;
    if (const auto key = BuildConfig::DatabaseKeyFromEnvironment())
        environment.append(QByteArrayLiteral("TREVINDO_DB_KEY=") + *key);
    QString error;
    if (!RelaunchHelper::Start(::App().dFdr, environment, &error)) {
        MessageBox::Show(::App().AppTitle + QStringLiteral(" could not restart itself.\n\n") + error);
        return;
    }
    // The ordinary quit: the main window's close handler writes the preferences with its position.
    main.close();
}

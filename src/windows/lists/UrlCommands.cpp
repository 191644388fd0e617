// The URLs list's contextual commands "Add URL" and "Validate URL", handlers of the main window.

#include "platform/Beep.h"
#include "platform/ListBox.h"
#include "platform/MessageBox.h"
#include "windows/lists/ItemLists.h"
#include "windows/lists/UrlProbe.h"
#include "windows/lists/Window1b.h"
#include "windows/main/Window1.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

namespace {

// The probe of "Validate URL" while one runs.
QPointer<UrlProbe> gValidation;

QString ValidationMessage(const QString& code) {
    if (code == QLatin1String("1")) return QStringLiteral("The selected URL is accessible.");
    if (code == QLatin1String("0")) return QStringLiteral("The selected URL is not accessible.");
    return QStringLiteral("There is not Internet connection.");
}

} // namespace

bool Window1::List4AddURL_Action() {
    class Window1b& editor = ::Window1b();
    editor.show();
    editor.raise();
    editor.activateWindow();
    return false;
}

bool Window1::List4Validate_Action() {
    if (ListboxG1->ListCount() == 0 || ListboxG1->ListIndex() < 0) return false;
    const QString url = ListboxG1->Cell(ListboxG1->ListIndex(), ListCell::Address);
    if (!LooksLikeURL(url)) {
        Beep();
        return false;
    }
    if (gValidation) return false; // one probe at a time: its message is still to come

    // The probe runs while the window goes on; the busy pointer shows until the message does.
    auto* probe = new UrlProbe(this);
    gValidation = probe;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Should the window go first, the pointer is given back all the same.
    connect(probe, &QObject::destroyed, qApp, [] { QApplication::restoreOverrideCursor(); });
    connect(probe, &UrlProbe::Finished, this, [this, probe](const QString& code) {
        probe->disconnect(qApp);
        QApplication::restoreOverrideCursor();
        ValidFieldG1->setText(code);
        MessageBox::Show(ValidationMessage(ValidFieldG1->text()));
        probe->deleteLater();
    });
    probe->Start(url);
    return false;
}

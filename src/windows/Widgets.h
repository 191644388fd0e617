#pragma once

// Small helpers for building the main window's controls by name.

#include <QCheckBox>
#include <QLineEdit>
#include <QRect>
#include <QTimer>
#include <functional>

namespace Widgets {

template <typename T> inline T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

inline QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const char* caption) {
    return Named(new QCheckBox(QString::fromUtf8(caption), parent), name);
}

inline QLineEdit* MakeHiddenField(QWidget* parent, const char* name) {
    auto* field = Named(new QLineEdit(parent), name);
    field->hide();
    return field;
}

// A fixed-size window offers a close and a minimise button and no maximise or full-screen one, which
// would do nothing.
inline void FixedSizeWindowButtons(QWidget* window) {
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint);
}

inline QTimer* StartTimer(QObject* parent, const char* name, int ms, std::function<void()> action) {
    auto* timer = Named(new QTimer(parent), name);
    timer->setInterval(ms);
    QObject::connect(timer, &QTimer::timeout, parent, std::move(action));
    timer->start();
    return timer;
}

// Tab pages lay their controls out in window coordinates for the tab panel standing at its laid-out
// place (the main window's at 650, 10). RecordLayout records that rectangle; PlacePageControls puts each
// recorded control there relative to its page, whose origin inside the panel is known only once the
// panel is laid out.
inline constexpr QPoint kPanelLaidOut{650, 10};

inline void RecordLayout(QWidget* control, int left, int top, int width, int height) {
    control->setProperty("laidOut", QRect(left, top, width, height));
}

void PlacePageControls(QWidget* page, QWidget* panel, QPoint panelLaidOut = kPanelLaidOut);

// A static text used as a link: underlined, blue and with the pointing hand while the pointer is over
// it; plain, black and with the arrow otherwise.
void ShowLinkLook(QWidget* link, bool underPointer);

// What every window of the program shares in its look, set once at start-up before any window shows:
// - the bundle's icon stands for the program in every title bar and in the task bar;
// - the fields that only show a path (under each list, the settings folder, the desktop pictures) are
//   disabled so that the user cannot edit them, and the style draws disabled text in a grey that
//   cannot be read on the disabled field's grey. The disabled text of every text field is darkened
//   (towards the enabled text) just until it stands at 4.5:1 at least against that background;
//   disabled buttons and check boxes keep their faint look.
void SetApplicationLook();

} // namespace Widgets

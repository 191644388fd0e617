/*
 * Builds Qt check boxes, hidden line edits and running timers, each owned by the given parent and
 * given an object name through Named, which returns its argument so construction and naming fit in
 * one expression.
 */
#pragma once

// Small helpers for building the main window's controls by name.

#include <QCheckBox>
#include <QLineEdit>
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

inline QTimer* StartTimer(QObject* parent, const char* name, int ms, std::function<void()> action) {
    auto* timer = Named(new QTimer(parent), name);
    timer->setInterval(ms);
    // With the parent as context object, the connection is dropped once the parent is destroyed,
    // so the action never runs for a deleted owner.
    QObject::connect(timer, &QTimer::timeout, parent, std::move(action));
    timer->start();
    return timer;
}

} // namespace Widgets

#pragma once

#include <QToolBar>

// The main window's toolbar.
class Toolbar1 : public QToolBar {
public:
    explicit Toolbar1(QWidget* parent = nullptr);
};

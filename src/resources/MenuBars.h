#pragma once

class QMenuBar;

// The application's own menu bar, built on first reference.
QMenuBar* MenuBar0();

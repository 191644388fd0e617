#pragma once

class QWidget;

// Brings the running program to the front. It never starts the program anew: a second instance would
// open the same settings database and write the same preferences file.
namespace ProgramSelf {
// Brings a shown window back from the task bar (un-minimised) and raises it, and with `activate`
// gives it the keyboard; a hidden one stays hidden.
void BringBack(QWidget* window, bool activate);
} // namespace ProgramSelf

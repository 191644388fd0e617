#pragma once

#include "actions/ScriptActions.h"

#include <QList>
#include <functional>

class ListBox;
class QLineEdit;

// A script action as a run calls it.
using ScriptCall = void (*)(const ActionArguments&);

// One action that a settings page asks of a run, with its arguments as the page showed them.
struct RunStep {
    ScriptCall action;
    ActionArguments arguments;
};
using RunSteps = QList<RunStep>;
// Reads a page's controls when the page's turn in the run comes, and gives its steps in order.
using PageReader = std::function<RunSteps()>;

// A live list as a run goes through it: where its rows hold their tick, their path or address and,
// for labels, the label.
struct RunList {
    ListBox* list = nullptr;
    int tickCell = 0;
    int addressCell = 0;
    int labelCell = -1;
};

// What one run works on, handed over by the main window: the run knows no window.
struct RunPlan {
    QLineEdit* busy = nullptr; // "1" while a run is under way, "0" once it has ended
    RunList urls, labels, folders, applications;
    PageReader apps, system2, system1;
    // Started by the auto run: the interface takes its turn after every list row.
    bool onThread = false;
};

// Performs one run in its fixed order: the URLs, the Apps page, the labels, the folders, the
// applications, the System2 page, the System1 page, the chime, and the program back to the front.
// The lists are disabled meanwhile. An action that cannot be started ends the run early with the
// lists back as after a whole run, and tells the user where it stopped. Once the quit has begun, the
// run starts no further task: it ends as an early end does, and says on the standard error what it
// left undone.
void PerformRun(const RunPlan& plan);

// Whether a path as the lists and the desktop-picture fields hold it names an item: an absolute path
// to something that exists.
bool NamesExistingItem(const QString& path);

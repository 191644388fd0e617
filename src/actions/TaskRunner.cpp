// One run of every configured task, in its fixed order.

#include "actions/TaskRunner.h"

#include "core/App.h"
#include "platform/DesktopServices.h"
#include "platform/Folders.h"
#include "platform/ListBox.h"
#include "platform/Sound.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace {

class TaskRun {
public:
    explicit TaskRun(const RunPlan& plan) : plan_(plan) {}

    void Perform() {
        // A missing opener is said once in the run, not at every row it would have opened.
        const DesktopServices::OneReportPerTool reports;
        Start();
        try {
            ListLoop(plan_.urls, false, [](int, const QString& url) { DesktopServices::OpenUrl(url); });
            Page(plan_.apps);
            const RunList& labels = plan_.labels;
            ListLoop(labels, true, [&labels](int row, const QString& path) {
                Actions::FLabeling({path, labels.list->Cell(row, labels.labelCell)});
            });
            ListLoop(plan_.folders, true, [](int, const QString& path) { DesktopServices::Launch(path); });
            ListLoop(plan_.applications, true,
                     [](int, const QString& path) { DesktopServices::LaunchApplication(path); });
            Page(plan_.system2);
            Page(plan_.system1);
            Chime();
            End();
            Actions::LaunchSelf();
        } catch (const std::exception& error) {
            // A run that cannot go on still leaves the window usable: the busy flag and the lists come
            // back as after a whole run, and the user learns where it stopped.
            End();
            ReportProgramError(error, QStringLiteral("The run stopped before its end:"));
        }
    }

private:
    void Start() { SetBusy(true); }
    void End() { SetBusy(false); }

    void SetBusy(bool busy) {
        plan_.busy->setText(busy ? QStringLiteral("1") : QStringLiteral("0"));
        for (const RunList* list : {&plan_.folders, &plan_.applications, &plan_.labels, &plan_.urls})
            list->list->setEnabled(!busy);
    }

    // Goes through the list's rows, reading the row count again before each, so that rows removed
    // meanwhile shorten the loop. Only ticked rows with a path or address are acted on, and with the
    // item test only those whose path names an existing item.
    template <typename Act> void ListLoop(const RunList& run, bool itemTest, Act act) {
        ListBox* list = run.list;
        for (int row = 0; row <= list->ListCount() - 1; ++row) {
            const QString address = list->Cell(row, run.addressCell);
            if (list->CellCheck(row, run.tickCell) && !address.isEmpty() &&
                (!itemTest || NamesExistingItem(address)))
                act(row, address);
            SwitchPoint();
        }
    }

    // A run started by the auto-run thread lets the interface take its turn after every list row.
    void SwitchPoint() {
        if (plan_.onThread) QCoreApplication::processEvents();
    }

    static void Page(const PageReader& read) {
        for (const RunStep& step : read())
            step.action(step.arguments);
    }

    static void Chime() {
        // A chime that could not be loaded at start-up is left out rather than stopping the run.
        if (::App().MyValue10 == 1 && ::App().MySound1) ::App().MySound1->play();
    }

    const RunPlan& plan_;
};

} // namespace

bool NamesExistingItem(const QString& path) {
    return !Folders::GetFolderItem(path).isEmpty();
}

void PerformRun(const RunPlan& plan) {
    TaskRun(plan).Perform();
}

// One run of every configured task, in its fixed order.

#include "actions/TaskRunner.h"

#include "core/App.h"
#include "platform/DesktopServices.h"
#include "platform/Folders.h"
#include "platform/ListBox.h"
#include "platform/QuitState.h"
#include "platform/Sound.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <cstdio>
#include <iterator>

namespace {

// Where a run stands, in its fixed order.
enum class Stage {
    Urls,
    Apps,
    Labels,
    Folders,
    Applications,
    System2,
    System1,
    Chime,
    Front,
    Count // not a stage: how many there are
};

// What each stage works on: a list of the plan, a page reader of the plan, or neither (the chime and
// the program back to the front), and its name in the line that says what a quit left undone.
struct StageInfo {
    Stage stage;
    const char* name;
    RunList RunPlan::*list;
    PageReader RunPlan::*page;
};

constexpr StageInfo kStages[] = {
    {Stage::Urls, "URLs list", &RunPlan::urls, nullptr},
    {Stage::Apps, "Apps page", nullptr, &RunPlan::apps},
    {Stage::Labels, "Labels list", &RunPlan::labels, nullptr},
    {Stage::Folders, "Open list", &RunPlan::folders, nullptr},
    {Stage::Applications, "Launch list", &RunPlan::applications, nullptr},
    {Stage::System2, "System2 page", nullptr, &RunPlan::system2},
    {Stage::System1, "System1 page", nullptr, &RunPlan::system1},
    {Stage::Chime, nullptr, nullptr, nullptr},
    {Stage::Front, nullptr, nullptr, nullptr},
};

// The table is read by stage: one entry per stage, each in its stage's place, and a name for exactly
// the stages that go through a list or a page, which work on one of the two.
static_assert(std::size(kStages) == std::size_t(Stage::Count), "one entry per stage");
constexpr bool StagesInOrder() {
    for (int s = 0; s < int(Stage::Count); ++s) {
        const StageInfo& info = kStages[s];
        const bool works = info.list != nullptr || info.page != nullptr;
        if (info.stage != Stage(s) || (info.list != nullptr && info.page != nullptr) ||
            works != (info.name != nullptr))
            return false;
    }
    return true;
}
static_assert(StagesInOrder(), "each stage's entry in its place, named if it works on a list or page");

constexpr const StageInfo& Info(Stage stage) {
    return kStages[int(stage)];
}

// Thrown before a task once the quit has begun: the run goes no further.
struct QuitBegun {};

class TaskRun {
public:
    explicit TaskRun(const RunPlan& plan) : plan_(plan) {}

    void Perform() {
        // A missing opener is said once in the run, not at every row it would have opened.
        const DesktopServices::OneReportPerTool reports;
        Start();
        try {
            ListLoop(Stage::Urls, [](int, const QString& url) { DesktopServices::OpenUrl(url); });
            Page(Stage::Apps);
            const RunList& labels = plan_.labels;
            ListLoop(Stage::Labels, [&labels](int row, const QString& path) {
                Actions::FLabeling({path, labels.list->Cell(row, labels.labelCell)});
            });
            ListLoop(Stage::Folders, [](int, const QString& path) { DesktopServices::Launch(path); });
            ListLoop(Stage::Applications,
                     [](int, const QString& path) { DesktopServices::LaunchApplication(path); });
            Page(Stage::System2);
            Page(Stage::System1);
            Next(Stage::Chime, 0);
            Chime();
            End();
            Next(Stage::Front, 0);
            Actions::LaunchSelf();
        } catch (const QuitBegun&) {
            // The step under way has ended within its own limit; the program now quits as it would
            // have, and the lists come back as after a whole run meanwhile.
            End();
            SayLeftUndone();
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

    // Before each task: once the quit has begun (a signal, which sets it at once even while the run
    // keeps the event loop waiting, or the main window closed at a switch point), no further task
    // starts. `index` is the row or page step about to begin in its stage.
    void Next(Stage stage, int index) {
        stage_ = stage;
        next_ = index;
        if (QuitState::Begun()) throw QuitBegun{};
    }

    const RunList& List(Stage stage) const {
        Q_ASSERT(Info(stage).list);
        return plan_.*Info(stage).list;
    }

    // Only ticked rows with a path or address are acted on, and, except on the URLs list, only those
    // whose path names an existing item.
    bool Qualifies(Stage stage, int row) const {
        const RunList& run = List(stage);
        const QString address = run.list->Cell(row, run.addressCell);
        return run.list->CellCheck(row, run.tickCell) && !address.isEmpty() &&
               (stage == Stage::Urls || NamesExistingItem(address));
    }

    // Goes through the list's rows, reading the row count again before each, so that rows removed
    // meanwhile shorten the loop.
    template <typename Act> void ListLoop(Stage stage, Act act) {
        const RunList& run = List(stage);
        for (int row = 0; row <= run.list->ListCount() - 1; ++row) {
            Next(stage, row);
            if (Qualifies(stage, row)) act(row, run.list->Cell(row, run.addressCell));
            SwitchPoint();
        }
    }

    // A run started by the auto-run thread lets the interface take its turn after every list row.
    void SwitchPoint() {
        if (plan_.onThread) QCoreApplication::processEvents();
    }

    const PageReader& Reader(Stage stage) const {
        Q_ASSERT(Info(stage).page);
        return plan_.*Info(stage).page;
    }

    void Page(Stage stage) {
        const RunSteps steps = Reader(stage)();
        for (int i = 0; i < steps.size(); ++i) {
            Next(stage, i);
            steps[i].action(steps[i].arguments);
        }
    }

    static bool ChimeAsked() { return ::App().MyValue10 == 1 && ::App().MySound1; }

    static void Chime() {
        // A chime that could not be loaded at start-up is left out rather than stopping the run.
        if (ChimeAsked()) ::App().MySound1->play();
    }

    // One line on the standard error, as the program's other words to whoever started it: the rows,
    // pages and chime that the run would still have acted on, counted from the lists and pages as
    // they stand now. Bringing the program to the front is no task of the user's, and is not named.
    void SayLeftUndone() const {
        QStringList undone;
        bool plural = false;
        for (int s = int(stage_); s < int(Stage::Count); ++s) {
            const Stage stage = Stage(s);
            const StageInfo& info = Info(stage);
            const QLatin1String name(info.name);
            const int from = stage == stage_ ? next_ : 0;
            if (info.list) {
                int rows = 0;
                for (int row = from; row < List(stage).list->ListCount(); ++row)
                    rows += Qualifies(stage, row);
                if (rows == 1) undone << QStringLiteral("1 row of the %1").arg(name);
                if (rows > 1) undone << QStringLiteral("%1 rows of the %2").arg(rows).arg(name);
                plural = plural || rows > 1;
            } else if (info.page) {
                if (from > 0)
                    undone << QStringLiteral("the rest of the %1").arg(name);
                else if (!Reader(stage)().isEmpty())
                    undone << QStringLiteral("the %1").arg(name);
            } else if (stage == Stage::Chime && ChimeAsked()) {
                undone << QStringLiteral("the chime");
            }
        }
        if (undone.isEmpty()) return;
        QString what = undone.takeLast();
        if (!undone.isEmpty()) what = undone.join(QStringLiteral(", ")) + QStringLiteral(" and ") + what;
        plural = plural || !undone.isEmpty();
        std::fprintf(stderr, "%s: the quit stopped the run: %s %s left undone\n",
                     qPrintable(QCoreApplication::applicationName()), qPrintable(what),
                     plural ? "were" : "was");
        std::fflush(stderr);
    }

    const RunPlan& plan_;
    Stage stage_ = Stage::Urls;
    int next_ = 0;
};

} // namespace

bool NamesExistingItem(const QString& path) {
    return !Folders::GetFolderItem(path).isEmpty();
}

void PerformRun(const RunPlan& plan) {
    TaskRun(plan).Perform();
}

// Idle CPU of the main window: the program (started in a child process of its own, on the offscreen
// platform, with a real settings database in a temporary home) showing its Open list, left alone for
// 30 s, once with 1,000 rows in each of the four lists and once with empty lists. Both run at the same
// time; each one's CPU time is read from its own process statistics, after it has settled. Prints
// each as a share of one core and the difference the rows make.
// Run by hand: build/bench/bench_idle [seconds]

#include "../tests/TestKit.h"
#include "BenchKit.h"

#include <QMainWindow>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace BenchKit;

namespace {

QMainWindow* MainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QMainWindow*>(widget); window && window->isVisible()) return window;
    return nullptr;
}

// The child: the program with `rows` rows per list, its settings pages shown on the Open list, then
// idle until it is ended.
int Child(int argc, char** argv, int rows) {
    TestKit::PrepareProcess();
    qputenv("TREVINDO_DB_KEY", kKey);
    qputenv("TREVINDO_UPDATE_URL", "http://127.0.0.1:9/version.txt");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevindo"));
    TestKit::Home home;
    TestKit::Dialogs dialogs;
    if (TestKit::Launch()) return 1;
    TestKit::Quit();
    if (rows > 0 && !FillLists(home.DatabaseFile(), kKey, rows, home.Path(QStringLiteral("items"))).isEmpty())
        return 1;
    if (TestKit::Launch()) return 1;
    QMainWindow* window = MainWindow();
    auto* settings = window ? window->findChild<QAction*>(QStringLiteral("ToolItem0")) : nullptr;
    auto* toolbar = settings ? qobject_cast<QToolBar*>(settings->parent()) : nullptr;
    auto* pages = window ? window->findChild<QTabWidget*>(QStringLiteral("TabPanel1")) : nullptr;
    if (!toolbar || !pages) return 1;
    QTest::mouseClick(toolbar->widgetForAction(settings), Qt::LeftButton);
    pages->setCurrentIndex(3); // "Open"
    long long shown = 0;
    for (const QTreeWidget* list : window->findChildren<QTreeWidget*>())
        shown += list->topLevelItemCount();
    std::printf("ready %lld\n", shown);
    std::fflush(stdout);
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0) return Child(argc, argv, std::atoi(argv[2]));
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const int rows = 1000;

    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    struct Subject {
        const char* name;
        int rows;
        pid_t pid = -1;
        int out = -1;
        long long shown = 0;
        double cpu0 = 0, cpu1 = 0;
    };
    Subject subjects[] = {{"1,000 rows per list", rows}, {"empty lists", 0}};
    bool ok = true;
    for (Subject& s : subjects)
        s.pid = Start("/proc/self/exe", {"--child", std::to_string(s.rows)}, environment, &s.out);
    for (Subject& s : subjects) {
        std::string line;
        ok = ok && s.pid > 0 && ReadLine(s.out, line, 120) && line.rfind("ready ", 0) == 0;
        if (ok) s.shown = std::atoll(line.c_str() + 6);
    }
    ok = ok && subjects[0].shown >= 4 * rows && subjects[1].shown < rows;
    if (ok) {
        std::this_thread::sleep_for(std::chrono::seconds(2)); // let the start-up's last work finish
        const long long start = MonotonicNs();
        for (Subject& s : subjects)
            s.cpu0 = CpuSeconds(s.pid);
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const double wall = (MonotonicNs() - start) / 1e9;
        for (Subject& s : subjects) {
            s.cpu1 = CpuSeconds(s.pid);
            ok = ok && s.cpu0 >= 0 && s.cpu1 >= 0;
        }
        if (ok) {
            const double full = 100 * (subjects[0].cpu1 - subjects[0].cpu0) / wall;
            const double empty = 100 * (subjects[1].cpu1 - subjects[1].cpu0) / wall;
            std::printf("Idle CPU of the main window showing its Open list, over %.0f s (offscreen, "
                        "both at once, CPU time in steps of %.0f ms):\n",
                        wall, 1000.0 / double(sysconf(_SC_CLK_TCK)));
            std::printf("  %-22s %6.2f %% of one core\n", subjects[0].name, full);
            std::printf("  %-22s %6.2f %% of one core\n", subjects[1].name, empty);
            std::printf("  the rows add %.2f %% of one core\n", full - empty);
            TableRow(QStringLiteral("idle CPU, 4 x 1,000 rows"), QStringLiteral("%1 %").arg(full, 0, 'f', 2),
                     QStringLiteral("%1 % (empty lists)").arg(empty, 0, 'f', 2),
                     QString::asprintf("%+.2f %% of a core", full - empty),
                     QStringLiteral("< +1 % of a core"));
        }
    }
    for (Subject& s : subjects) {
        if (s.pid <= 0) continue;
        kill(s.pid, SIGTERM);
        waitpid(s.pid, nullptr, 0);
        close(s.out);
    }
    if (!ok) std::fprintf(stderr, "the idle program did not start with its lists as expected\n");
    return ok ? 0 : 1;
}

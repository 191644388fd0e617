// Start-up to the event loop with 1,000 rows in each list table, on the offscreen platform.
// Run by hand: build/bench/bench_startup [rounds]

#include "../tests/TestKit.h"

#include "platform/Clock.h"
#include "platform/ListBox.h"
#include "windows/main/Window1.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    TestKit::PrepareProcess();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    TestKit::Home home;
    TestKit::Launch();
    TestKit::Quit();
    {
        auto db = TestKit::OpenDatabase(home);
        const ClockTexts now = Now();
        db->SQLExecute("BEGIN");
        const std::pair<const char*, const char*> tables[] = {
            {"xFolders", "f"}, {"xApps", "a"}, {"xLabels", "l"}, {"xURLs", "u"}};
        for (const auto& [table, p] : tables) {
            for (int i = 0; i < 1000; ++i) {
                QList<QPair<QString, QString>> record = {
                    {QString(p) + "Name", QStringLiteral("Item %1").arg(i)},
                    {QString(p) + "Address", QStringLiteral("/no/item/%1").arg(i)},
                    {QString(p) + "Enable", i % 2 ? "1" : "0"},
                    {"theDate", now.date},
                    {"theTime", now.time}};
                db->InsertRecord(table, record);
            }
        }
        db->SQLExecute("COMMIT");
    }

    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        TestKit::Launch();
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (Window1().ListboxB1->ListCount() != 1000) {
            std::fprintf(stderr, "expected 1000 rows\n");
            return 1;
        }
        TestKit::Quit();
    }
    std::sort(times.begin(), times.end());
    std::printf("start-up with 4 x 1000 list rows: median %.1f ms, min %.1f ms, max %.1f ms over %d rounds "
                "(goal: well under 200 ms)\n",
                times[times.size() / 2], times.front(), times.back(), rounds);
    return 0;
}

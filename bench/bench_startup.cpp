// Whole-process start-up: from exec to the end of the main window's first paint, with 1,000 rows in
// each of the four lists in a real settings database of a temporary home, then quit. Beside it, in
// the same invocation and run alternately with it, the anchors of bench/anchors, built alike: a bare
// window that shows what the program shows at its start (menu bar, toolbar, start picture, seven tabs
// behind it, three of check boxes and four empty lists); that window filled from the same database,
// which it first opens, keys and reads (the plain way, and the anchor of the goal); and the same with
// the database read on a thread beside the building of the window, as the program arranges it. Prints
// the medians, their ratios and the peak resident memory of each.
// Run by hand: build/bench/bench_startup [rounds]

#include "BenchKit.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>

using namespace BenchKit;

namespace {

struct Subject {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    long long expectedRows; // list rows it must hold at its first paint
    std::vector<double> paintMs, exitMs, rssMiB;
};

// One start; false (with the reason printed) when it failed or its data were not loaded.
bool Measure(Subject& s, const std::vector<std::string>& environment) {
    const Finished f = Run(s.program, s.args, environment);
    long long paintNs = 0, rows = -1;
    std::istringstream line(f.output.substr(std::min(f.output.find("first-paint-ns"), f.output.size())));
    std::string word;
    line >> word >> paintNs >> word >> rows;
    if (!f.ok || paintNs == 0) {
        std::fprintf(stderr, "%s failed:\n%s%s\n", s.name, f.output.c_str(), f.errors.c_str());
        return false;
    }
    if (rows < s.expectedRows) {
        std::fprintf(stderr, "%s showed %lld list rows at its first paint, expected %lld\n", s.name, rows,
                     s.expectedRows);
        return false;
    }
    s.paintMs.push_back((paintNs - f.spawnedNs) / 1e6);
    s.exitMs.push_back((f.exitedNs - f.spawnedNs) / 1e6);
    s.rssMiB.push_back(f.maxRssKiB / 1024.0);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication core(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const int rows = 1000;

    Home home;
    const std::vector<std::string> environment = home.Environment({"TREVINDO_QUIT_AFTER_PAINT=1"});
    Subject program{"program", TREVINDO_PROGRAM, {}, 4 * rows, {}, {}, {}};
    const std::vector<std::string> withDatabase = {START_PICTURE, home.DatabaseFile().toStdString()};
    Subject bare{"bare window", ANCHOR_WINDOW, {START_PICTURE}, 0, {}, {}, {}};
    Subject keyed{"window + SQLCipher", ANCHOR_WINDOW_SQLCIPHER, withDatabase, 4 * rows, {}, {}, {}};
    Subject threaded{
        "  keyed on a thread", ANCHOR_WINDOW_SQLCIPHER_THREAD, withDatabase, 4 * rows, {}, {}, {}};

    // The program makes its settings database at its first start; the rows go in after that.
    program.expectedRows = 0;
    if (!Measure(program, environment)) return 1;
    program.expectedRows = 4 * rows;
    if (const QString error = FillLists(home.DatabaseFile(), kKey, rows, home.Path(QStringLiteral("items")));
        !error.isEmpty()) {
        std::fprintf(stderr, "cannot fill the lists: %s\n", qPrintable(error));
        return 1;
    }

    Subject* subjects[] = {&program, &bare, &keyed, &threaded};
    const int count = int(std::size(subjects));
    for (int round = -2; round < rounds; ++round) { // two rounds to warm the caches, not counted
        for (int i = 0; i < count; ++i) {
            // Each round starts with another of them, so none always follows the same one.
            Subject& s = *subjects[(i + std::max(round, 0)) % count];
            if (!Measure(s, environment)) return 1;
        }
        if (round == -1)
            for (Subject* s : subjects)
                s->paintMs.clear(), s->exitMs.clear(), s->rssMiB.clear();
    }

    std::printf("Start-up, whole process from exec to the end of the first paint, %d x %d list rows, "
                "median of %d alternating runs (%s, database on %s):\n",
                4, rows, rounds,
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM").constData(),
                qPrintable(FileSystemOf(home.Path())));
    for (const Subject* s : subjects)
        std::printf("  %-20s first paint %7.1f ms (min %.1f)   to exit %7.1f ms   peak RSS %6.1f MiB\n",
                    s->name, Median(s->paintMs), *std::min_element(s->paintMs.begin(), s->paintMs.end()),
                    Median(s->exitMs), Median(s->rssMiB));
    const double p = Median(program.paintMs), b = Median(bare.paintMs), k = Median(keyed.paintMs),
                 t = Median(threaded.paintMs);
    const double pm = Median(program.rssMiB), km = Median(keyed.rssMiB);
    std::printf("  program / bare window %.2fx   program / window + SQLCipher %.2fx (keyed on a thread "
                "%.2fx)   peak RSS program / window + SQLCipher %.2fx\n",
                p / b, p / k, p / t, pm / km);
    // On a busy machine the load drifts between the rounds; each round's own ratio is less moved by it.
    auto roundRatios = [&program](const Subject& anchor) {
        std::vector<double> ratios;
        for (size_t i = 0; i < program.paintMs.size() && i < anchor.paintMs.size(); ++i)
            ratios.push_back(program.paintMs[i] / anchor.paintMs[i]);
        return ratios;
    };
    std::printf("  round by round: program / window + SQLCipher %.2fx (%s), keyed on a thread %.2fx\n",
                Median(roundRatios(keyed)), qPrintable(Spread(roundRatios(keyed), 2)),
                Median(roundRatios(threaded)));
    TableRow(QStringLiteral("start-up to first paint"), QStringLiteral("%1 ms").arg(p, 0, 'f', 1),
             QStringLiteral("%1 ms (window + SQLCipher)").arg(k, 0, 'f', 1),
             QStringLiteral("%1x").arg(p / k, 0, 'f', 2), QStringLiteral("<= 0.8x"));
    TableRow(QStringLiteral("start-up vs anchor keyed on a thread"),
             QStringLiteral("%1 ms").arg(p, 0, 'f', 1),
             QStringLiteral("%1 ms (window + SQLCipher, thread)").arg(t, 0, 'f', 1),
             QStringLiteral("%1x").arg(p / t, 0, 'f', 2), QStringLiteral("-"));
    TableRow(QStringLiteral("start-up vs bare window"), QStringLiteral("%1 ms").arg(p, 0, 'f', 1),
             QStringLiteral("%1 ms (bare window)").arg(b, 0, 'f', 1),
             QStringLiteral("%1x").arg(p / b, 0, 'f', 2), QStringLiteral("-"));
    TableRow(QStringLiteral("peak memory at start"), QStringLiteral("%1 MiB").arg(pm, 0, 'f', 1),
             QStringLiteral("%1 MiB (window + SQLCipher)").arg(km, 0, 'f', 1),
             QStringLiteral("%1x").arg(pm / km, 0, 'f', 2), QStringLiteral("<= 1.3x"));
    return 0;
}

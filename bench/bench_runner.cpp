// What a run costs per list row as the lists grow, against a shell script that starts the same stubs
// one after the other. Each of the four lists holds N rows (a web address, a labelled file, a folder,
// an application), all ticked, so a run starts 4 × N stubs besides the switch-off scripts of the
// System1 page: the opener for three rows of four, the label script for the fourth. Stubs only log
// their argv. At 10,000 rows per list only every 40th row is ticked by default: the program holds
// all the rows (what made each start dearer as the heap grew), and the run stays within minutes on a
// machine where a start takes several milliseconds.
// The anchor is a shell script of the very starts the run made, in the same order, the openers put in
// the background as the run does; both are timed whole, as the user waits for them, alternately in the
// same invocation. On the offscreen platform; run by hand:
//   build/bench/bench_runner [rounds] [largest rows per list] [ticked: every Nth row at 10,000]
// (rounds: default 3 at 1,000 and 10,000 rows, three times as many at 0 and 10).

#include "../tests/TestKit.h"

#include "platform/ListBox.h"
#include "windows/main/Window1.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <algorithm>
#include <cstdio>

namespace {

void WriteExecutable(const QString& path, const QByteArray& text) {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A stub: one log line of its name and argv, tab-separated.
QByteArray Stub(const QString& name, const QString& log) {
    return "#!/bin/sh\nline=\"" + name.toUtf8() + "\"\nfor a in \"$@\"; do line=\"$line\t$a\"; done\n" +
           "printf '%s\\n' \"$line\" >> " + TestKit::ShellQuoted(log).toUtf8() + "\n";
}

QStringList ReadLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Size {
    int rows;
    int tickEvery;
    int rounds;
    double runner = 0, shell = 0;
    int starts = 0;
};

int Ticked(const Size& size) {
    return (size.rows + size.tickEvery - 1) / size.tickEvery;
}

} // namespace

int main(int argc, char** argv) {
    TestKit::PrepareProcess();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int largest = argc > 2 ? atoi(argv[2]) : 10000;
    const int sparse = argc > 3 ? std::max(1, atoi(argv[3])) : 40;

    TestKit::Home home;
    const QString resources = home.Path("Resources");
    const QString log = home.Path("log.txt");
    QDir().mkpath(resources + "/Scripts");
    QDir().mkpath(home.Path("bin"));
    for (int number = 168; number <= 228; ++number)
        WriteExecutable(resources + "/Scripts/" + QString::number(number),
                        Stub(QString::number(number), log));
    WriteExecutable(resources + "/MBR", Stub("MBR", log));
    WriteExecutable(home.Path("bin/xdg-open"), Stub("xdg-open", log));
    qputenv("TREVINDO_RESOURCES", resources.toUtf8());
    qputenv("PATH", home.Path("bin").toUtf8() + ":" + qgetenv("PATH"));
    const QString file = home.Path("Items/a file.txt");
    const QString folder = home.Path("Items/A Folder");
    const QString application = home.Path("Items/Thing.app");
    QDir().mkpath(folder);
    QDir().mkpath(application);
    WriteExecutable(file, "text");

    TestKit::Launch();
    class Window1& w = Window1();
    auto fill = [&w, &file, &folder, &application](int rows, int tickEvery) {
        const std::pair<ListBox*, QString> lists[] = {
            {w.ListboxG1, QString()}, {w.ListboxE1, file}, {w.ListboxB1, folder}, {w.ListboxD1, application}};
        for (const auto& [list, item] : lists) {
            list->DeleteAllRows();
            for (int i = 0; i < rows; ++i) {
                const int row = list->AddRow(QString());
                list->SetCell(row, 3, item.isEmpty() ? "http://example.invalid/" + QString::number(i) : item);
                list->SetCell(row, 5, "4");
                list->SetCellCheckBox(row, 1);
                list->SetCellCheck(row, 1, i % tickEvery == 0);
            }
        }
    };

    std::vector<Size> sizes;
    for (const Size& size : {Size{0, 1, 3 * rounds}, Size{10, 1, 3 * rounds}, Size{1000, 1, rounds},
                             Size{10000, sparse, rounds}})
        if (size.rows <= largest) sizes.push_back(size);

    for (Size& size : sizes) {
        fill(size.rows, size.tickEvery);
        // A first run tells which stubs a run starts; the same starts make the shell script.
        QFile::remove(log);
        w.RunButton1->click();
        for (qsizetype logged = -1; logged != ReadLines(log).size();) { // the openers' last lines
            logged = ReadLines(log).size();
            QTest::qWait(300);
        }
        const QStringList sequence = ReadLines(log);
        size.starts = int(sequence.size());
        QByteArray script = "#!/bin/sh\n";
        for (const QString& line : sequence) {
            QStringList fields = line.split('\t');
            const QString name = fields.takeFirst();
            QString program = name == "MBR"        ? resources + "/MBR"
                              : name == "xdg-open" ? home.Path("bin/xdg-open")
                                                   : resources + "/Scripts/" + name;
            QString command = TestKit::ShellQuoted(program);
            for (const QString& a : fields)
                command += " " + TestKit::ShellQuoted(a);
            if (name == "xdg-open") command += " &";
            script += command.toUtf8() + "\n";
        }
        const QString anchor = home.Path(QString("same%1.sh").arg(size.rows));
        WriteExecutable(anchor, script);

        std::vector<double> runner, shell;
        int zombiesAfterRun = 0;
        for (int r = 0; r < size.rounds; ++r) {
            QFile::remove(log);
            QElapsedTimer timer;
            timer.start();
            w.RunButton1->click();
            runner.push_back(timer.nsecsElapsed() / 1e6);
            zombiesAfterRun = std::max(zombiesAfterRun, TestKit::ZombieChildren());
            QTest::qWait(100);

            QFile::remove(log);
            timer.restart();
            QProcess::execute("/bin/sh", {anchor});
            shell.push_back(timer.nsecsElapsed() / 1e6);
            QTest::qWait(100);
        }
        size.runner = Median(runner);
        size.shell = Median(shell);
        QTest::qWait(300);
        std::printf("%6d rows per list, %5d ticked: %5d starts, %d rounds; zombies right after a run: %d, "
                    "a moment later: %d\n",
                    size.rows, Ticked(size), size.starts, size.rounds, zombiesAfterRun,
                    TestKit::ZombieChildren());
        std::fflush(stdout);
    }

    std::printf("\nwhole run as the user waits for it (medians), and per ticked row beyond the empty run\n");
    std::printf("%10s %8s %12s %12s %7s %16s %16s\n", "rows/list", "ticked", "runner ms", "shell ms", "ratio",
                "runner ms/row", "shell ms/row");
    const Size& empty = sizes.front();
    for (const Size& size : sizes) {
        const int rows = 4 * Ticked(size);
        if (rows == 0)
            std::printf("%10d %8d %12.1f %12.1f %7.2f %16s %16s\n", size.rows, 0, size.runner, size.shell,
                        size.runner / size.shell, "-", "-");
        else
            std::printf("%10d %8d %12.1f %12.1f %7.2f %16.3f %16.3f\n", size.rows, Ticked(size), size.runner,
                        size.shell, size.runner / size.shell, (size.runner - empty.runner) / rows,
                        (size.shell - empty.shell) / rows);
    }
    std::printf("goals: runner ms/row flat from 10 to 10,000 rows per list; ratio at 1,000 at most 1.10\n");
    TestKit::Quit();
    return 0;
}

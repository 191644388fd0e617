// What a run costs as the lists grow, against a shell script that starts the same stubs one after the
// other. Each of the four lists holds N rows (a web address, a labelled file, a folder, an application),
// every one ticked, so a run starts 4 × N stubs besides the switch-off scripts of the System1 page: the
// opener for three rows of four, the label script for the fourth. Stubs only log their argv.
// The anchor is a shell script of the very starts the run made, in the order they logged themselves
// (openers running side by side may log a little out of turn), the openers put in the background as
// the run does, and the shell told now and then to forget its ended jobs (`jobs`); it is started by
// posix_spawn and waited for, so that nothing but the shell stands between it and its starts. Both are
// timed whole, as the user waits for them, alternately (the program first in one round, the script
// first in the next) in the same invocation, each once the stubs of the one before have all ended. On
// the offscreen platform; run by hand:
//   build/bench/bench_runner [rounds] [largest rows per list]
// (rounds: default 3 at 1,000 and 10,000 rows, three times as many below). The machine's load average
// is printed beside each size: a loaded machine makes both sides slower and the ratio less certain.

#include "../tests/TestKit.h"
#include "BenchKit.h"

#include "platform/ListBox.h"
#include "windows/main/Window1.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

QStringList ReadLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Waits until the log holds `lines` lines (every stub of a run has written its own), or, with no
// count given, until it stops growing.
void AwaitLog(const QString& log, qsizetype lines = -1) {
    QElapsedTimer waited;
    waited.start();
    for (qsizetype logged = -1; waited.elapsed() < 600000;) {
        const qsizetype now = ReadLines(log).size();
        if (lines >= 0 ? now >= lines : now == logged) return;
        logged = now;
        QTest::qWait(lines >= 0 ? 20 : 300);
    }
}

// Milliseconds that `sh script` takes, started and waited for as a shell starts a program.
double TimeShell(const QString& script) {
    const QByteArray path = QFile::encodeName(script);
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>(path.constData()), nullptr};
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return timer.nsecsElapsed() / 1e6;
}

QString LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

struct Size {
    int rows;
    int rounds;
    double program = 0, shell = 0;
    int starts = 0;
};

// Milliseconds per start beyond the empty run, which starts only the System1 page's scripts.
double PerStart(double whole, double empty, int starts, int emptyStarts) {
    return starts > emptyStarts ? (whole - empty) / (starts - emptyStarts) : 0;
}

} // namespace

int main(int argc, char** argv) {
    TestKit::PrepareProcess();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int largest = argc > 2 ? atoi(argv[2]) : 10000;

    TestKit::Home home;
    const QString resources = home.Path("Resources");
    const QString log = home.Path("log.txt");
    for (int number = 168; number <= 228; ++number)
        TestKit::WriteLoggingStub(resources + "/Scripts/" + QString::number(number), QString::number(number),
                                  log);
    TestKit::WriteLoggingStub(resources + "/MBR", "MBR", log);
    TestKit::WriteLoggingStub(home.Path("bin/xdg-open"), "xdg-open", log);
    qputenv("TREVINDO_RESOURCES", resources.toUtf8());
    qputenv("PATH", home.Path("bin").toUtf8() + ":" + qgetenv("PATH"));
    const QString file = home.Path("Items/a file.txt");
    const QString folder = home.Path("Items/A Folder");
    const QString application = home.Path("Items/Thing.app");
    QDir().mkpath(folder);
    QDir().mkpath(application);
    QFile(file).open(QIODevice::WriteOnly);

    TestKit::Launch();
    class Window1& w = Window1();
    auto fill = [&w, &file, &folder, &application](int rows) {
        const std::pair<ListBox*, QString> lists[] = {
            {w.ListboxG1, QString()}, {w.ListboxE1, file}, {w.ListboxB1, folder}, {w.ListboxD1, application}};
        for (const auto& [list, item] : lists) {
            list->DeleteAllRows();
            for (int i = 0; i < rows; ++i) {
                const int row = list->AddRow(QString());
                list->SetCell(row, 3, item.isEmpty() ? "http://example.invalid/" + QString::number(i) : item);
                list->SetCell(row, 5, "4");
                list->SetCellCheckBox(row, 1);
                list->SetCellCheck(row, 1, true);
            }
        }
    };

    std::vector<Size> sizes;
    for (const Size& size : {Size{0, 3 * rounds}, Size{10, 3 * rounds}, Size{100, 3 * rounds},
                             Size{1000, rounds}, Size{10000, rounds}})
        if (size.rows <= largest) sizes.push_back(size);

    int status = 0;
    for (Size& size : sizes) {
        const QString loadBefore = LoadAverage();
        fill(size.rows);
        // A first run tells which stubs a run starts; the same starts make the shell script.
        QFile::remove(log);
        w.RunButton1->click();
        AwaitLog(log);
        const QStringList sequence = ReadLines(log);
        size.starts = int(sequence.size());
        QByteArray script = "#!/bin/sh\n";
        int lines = 0;
        for (const QString& line : sequence) {
            QStringList fields = line.split('\t').mid(1); // after the stub's process id
            const QString name = fields.takeFirst();
            const QString program = name == "MBR"        ? resources + "/MBR"
                                    : name == "xdg-open" ? home.Path("bin/xdg-open")
                                                         : resources + "/Scripts/" + name;
            QString command = TestKit::ShellQuoted(program);
            for (const QString& a : fields)
                command += " " + TestKit::ShellQuoted(a);
            if (name == "xdg-open") command += " &";
            script += command.toUtf8() + "\n";
            // The shell keeps every job it put in the background until it has reported it, and looks
            // through all it keeps at each new one; `jobs` lets it forget the ended ones, so that its
            // cost per start stays flat however long the script grows.
            if (++lines % 100 == 0) script += "jobs >/dev/null\n";
        }
        const QString anchor = home.Path(QString("same%1.sh").arg(size.rows));
        QFile anchorFile(anchor);
        anchorFile.open(QIODevice::WriteOnly);
        anchorFile.write(script);
        anchorFile.close();

        std::vector<double> program, shell;
        int zombiesAfterRun = 0;
        auto timeProgram = [&] {
            QFile::remove(log);
            QElapsedTimer timer;
            timer.start();
            w.RunButton1->click();
            program.push_back(timer.nsecsElapsed() / 1e6);
            zombiesAfterRun = std::max(zombiesAfterRun, TestKit::ZombieChildren());
            AwaitLog(log, size.starts);
        };
        auto timeShell = [&] {
            QFile::remove(log);
            shell.push_back(TimeShell(anchor));
            AwaitLog(log, size.starts);
        };
        for (int r = 0; r < size.rounds; ++r) {
            if (r % 2 == 0) {
                timeProgram();
                timeShell();
            } else {
                timeShell();
                timeProgram();
            }
        }
        size.program = BenchKit::Median(program);
        size.shell = BenchKit::Median(shell);
        QTest::qWait(300);
        std::printf(
            "%6d rows per list, all ticked: %5d starts, %2d rounds, load average %s before, %s after; "
            "zombies right after a run: %d, a moment later: %d\n",
            size.rows, size.starts, size.rounds, qPrintable(loadBefore), qPrintable(LoadAverage()),
            zombiesAfterRun, TestKit::ZombieChildren());
        std::fflush(stdout);
    }

    const Size& empty = sizes.front();
    for (const Size& size : sizes)
        if (size.starts != empty.starts + 4 * size.rows) {
            std::printf("at %d rows per list the run made %d starts, not %d\n", size.rows, size.starts,
                        empty.starts + 4 * size.rows);
            status = 1;
        }

    std::printf("\nwhole run as the user waits for it (medians), and per start beyond the empty run\n");
    std::printf("%10s %8s %12s %12s %7s %16s %16s\n", "rows/list", "starts", "program ms", "shell ms",
                "ratio", "program ms/start", "shell ms/start");
    for (const Size& size : sizes) {
        std::printf("%10d %8d %12.1f %12.1f %7.2f", size.rows, size.starts, size.program, size.shell,
                    size.program / size.shell);
        if (size.rows == 0)
            std::printf(" %16s %16s\n", "-", "-");
        else
            std::printf(" %16.3f %16.3f\n", PerStart(size.program, empty.program, size.starts, empty.starts),
                        PerStart(size.shell, empty.shell, size.starts, empty.starts));
    }
    std::printf(
        "goals: a run at most 1.10x the script at every size; program ms/start flat from 10 to 10,000 "
        "rows per list\n");

    const QLocale locale(QLocale::English);
    for (const Size& size : sizes) {
        if (size.rows == 0) continue;
        BenchKit::TableRow(QStringLiteral("run, 4 x %1 ticked rows").arg(locale.toString(size.rows)),
                           QStringLiteral("%1 ms, %2 starts").arg(size.program, 0, 'f', 1).arg(size.starts),
                           QStringLiteral("%1 ms (sh script)").arg(size.shell, 0, 'f', 1),
                           QStringLiteral("%1x").arg(size.program / size.shell, 0, 'f', 2),
                           QStringLiteral("<= 1.1x"));
    }
    if (sizes.size() > 2) {
        const Size& first = sizes[1];
        const Size& last = sizes.back();
        const double low = PerStart(first.program, empty.program, first.starts, empty.starts);
        const double high = PerStart(last.program, empty.program, last.starts, empty.starts);
        BenchKit::TableRow(
            QStringLiteral("run, cost per start at 4 x %1 rows").arg(locale.toString(last.rows)),
            QStringLiteral("%1 ms").arg(high, 0, 'f', 3),
            QStringLiteral("%1 ms (at 4 x %2 rows)").arg(low, 0, 'f', 3).arg(first.rows),
            QStringLiteral("%1x").arg(high / low, 0, 'f', 2), QStringLiteral("flat (about 1.0x)"));
    }
    TestKit::Quit();
    return status;
}

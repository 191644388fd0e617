// The task runner's own cost: runs that perform every one of the 46 actions a run can call, against
// stub scripts that only log their argv, compared with a shell script that starts the same stubs with
// the same arguments in the same order. The difference is what the runner adds to the scripts' own
// start-up. On the offscreen platform; run by hand: build/bench/bench_runner [rounds]

#include "../tests/TestKit.h"

#include "platform/ListBox.h"
#include "windows/main/Window1.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSlider>
#include <algorithm>
#include <cstdio>

namespace {

QString Quoted(const QString& text) {
    QString quoted = text;
    quoted.replace("'", "'\\''");
    return "'" + quoted + "'";
}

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
           "printf '%s\\n' \"$line\" >> " + Quoted(log).toUtf8() + "\n";
}

QStringList ReadLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Every box of the pages the same way (page rules held back, so that the one-shots that exclude each
// other in the window's hands are all on), with the Dock on one side.
void SetPages(class Window1& w, bool on, int side) {
    for (QCheckBox* box : w.findChildren<QCheckBox*>()) {
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
    w.CheckBoxA21->setChecked(true); // VoiceOver is managed in every run
    w.CheckBoxC07->setChecked(true);
    w.RadioButtonC07[size_t(side)]->setChecked(true);
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    TestKit::PrepareProcess();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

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
    const QString item = home.Path("Item");
    QDir().mkpath(item);

    TestKit::Launch();
    class Window1& w = Window1();
    w.TextFieldC02->setText("5");
    w.TextFieldC06->setText("5");
    w.PopupMenuF03->setCurrentIndex(3);
    w.TextFieldC04->setText(item);
    w.TextFieldC05->setText(item);
    for (ListBox* list : {w.ListboxG1, w.ListboxE1, w.ListboxB1, w.ListboxD1}) {
        const int row = list->AddRow(QString());
        list->SetCell(row, 3, item);
        list->SetCell(row, 5, "2");
        list->SetCellCheckBox(row, 1);
        list->SetCellCheck(row, 1, true);
    }

    // One round: everything on with the Dock on the left, then everything off with the Dock at the
    // bottom, then on the right. Together they call each of the 46 actions at least once.
    auto round = [&w] {
        SetPages(w, true, 0);
        w.RunButton1->click();
        SetPages(w, false, 1);
        w.RunButton1->click();
        SetPages(w, false, 2);
        w.RunButton1->click();
    };

    QFile::remove(log);
    round();
    QTest::qWait(200); // the detached openers' lines
    const QStringList sequence = ReadLines(log);
    QSet<QString> actions;
    for (const QString& line : sequence)
        actions.insert(line.section('\t', 0, 0));
    // Besides the scripts: the brightness tool, the opener, and LaunchSelf, which raises the window
    // instead of starting a script at the end of each run.
    const bool tools = actions.contains("MBR") && actions.contains("xdg-open");
    std::printf("one round: 3 runs, %lld stub starts: %lld script actions + LaunchSelf, %s\n",
                qlonglong(sequence.size()), qlonglong(actions.size()) - (tools ? 2 : 0),
                tools ? "the brightness tool and the opener" : "TOOLS MISSING");

    // The same starts from a shell script, in the same order; the openers detached as the runner's are.
    QByteArray script = "#!/bin/sh\n";
    for (const QString& line : sequence) {
        QStringList fields = line.split('\t');
        const QString name = fields.takeFirst();
        QString program = name == "MBR"        ? resources + "/MBR"
                          : name == "xdg-open" ? home.Path("bin/xdg-open")
                                               : resources + "/Scripts/" + name;
        QString command = Quoted(program);
        for (const QString& a : fields)
            command += " " + Quoted(a);
        if (name == "xdg-open") command += " &";
        script += command.toUtf8() + "\n";
    }
    script += "wait\n";
    WriteExecutable(home.Path("same.sh"), script);

    std::vector<double> runner, shell;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        round();
        runner.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        QProcess::execute("/bin/sh", {home.Path("same.sh")});
        shell.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("task runner:  median %.1f ms per round (min %.1f, max %.1f) over %d rounds\n",
                Median(runner), *std::min_element(runner.begin(), runner.end()),
                *std::max_element(runner.begin(), runner.end()), rounds);
    std::printf("shell script: median %.1f ms per round (min %.1f, max %.1f)\n", Median(shell),
                *std::min_element(shell.begin(), shell.end()), *std::max_element(shell.begin(), shell.end()));
    std::printf("the runner's own share: %.1f ms per round (goal: a small part of the scripts' time)\n",
                Median(runner) - Median(shell));
    TestKit::Quit();
    return 0;
}

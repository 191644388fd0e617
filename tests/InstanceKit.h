#pragma once

// What the tests that start real copies of the program share: where the built bundle is, what the
// copies log, and a bundle of the test's whose one action the test holds.

#include "TestKit.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <csignal>

namespace InstanceKit {

inline const QString kBundle = QStringLiteral(TREVINDO_BUNDLE);
inline const QString kProgram = kBundle + "/Contents/MacOS/Trevindo";
inline const QString kHelper = kBundle + "/Contents/Resources/Relaunch.app/Contents/MacOS/Relaunch";

// The lines that the instances started in the home log (TREVINDO_TEST_LOG) about their windows.
inline const QString kInstanceLog = QStringLiteral("instance.txt");
inline QStringList LoggedLines(const TestKit::Home& home) {
    return QString::fromUtf8(home.ReadFile(home.Path(kInstanceLog))).split('\n', Qt::SkipEmptyParts);
}

// The signal that a quit's way names ("SIGTERM", "SIGTERM, Preferences window"...).
inline int SignalNamed(const QString& way) {
    if (way.startsWith("SIGTERM")) return SIGTERM;
    if (way.startsWith("SIGHUP")) return SIGHUP;
    return SIGINT;
}

// A bundle of the test's whose output volume's action (the only task of the "--run" life's run) is the
// shell text given; the program finds it there while this lives.
class TestAction {
public:
    TestAction(const TestKit::Home& home, const QByteArray& script)
        : resources_(home.Path("Resources")), bundle_("TREVINDO_RESOURCES", resources_.toUtf8()) {
        QDir().mkpath(resources_ + "/Scripts");
        QFile action(resources_ + "/Scripts/169");
        action.open(QIODevice::WriteOnly);
        action.write("#!/bin/sh\n" + script);
        action.close();
        action.setPermissions(action.permissions() | QFile::ExeOwner);
    }

private:
    QString resources_;
    TestKit::ScopedVariable bundle_;
};

// That action, saying when it starts, and going on until the test lets it end (or its time limit
// does), at the latest when the home is gone.
class HeldAction {
public:
    explicit HeldAction(const TestKit::Home& home)
        : marks_(home.Path("action.txt")), go_(home.Path("go")),
          action_(home, "echo $$ > " + Quoted(marks_ + ".pid") + "\necho started >> " + Quoted(marks_) +
                            "\nwhile [ ! -e " + Quoted(go_) + " ] && [ -e " + Quoted(marks_) +
                            " ]; do sleep 0.1; done\necho ended >> " + Quoted(marks_) + "\n") {}
    // "started\n" once it runs, "started\nended\n" once it has ended.
    QByteArray Marks() const { return Read(marks_); }
    // Its process.
    qint64 Pid() const { return Read(marks_ + ".pid").trimmed().toLongLong(); }
    void LetGo() const { QFile(go_).open(QIODevice::WriteOnly); }

private:
    static QByteArray Quoted(const QString& path) { return TestKit::ShellQuoted(path).toUtf8(); }
    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString marks_, go_;
    TestAction action_;
};

} // namespace InstanceKit

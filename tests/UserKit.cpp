/*
 * Copies the program and the call-refusing helper where the unprivileged user can run them, builds
 * that user's home, and starts, checks and ends the user's copies of the program. UserHome::Start
 * runs each copy through setpriv as the user, with an environment pointing into the user's home.
 * Up then waits until the copy catches SIGTERM, and Terminated sends it and returns the exit
 * status. FirstRun chains these to check that the lock file appears.
 */
#include "UserKit.h"

#include "InstancePeers.h"

#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestKit;

namespace UserKit {

Programs::Programs() {
    QDir().mkpath(QFileInfo(program).absolutePath());
    QFile::copy(QStringLiteral(TREVINDO_BUNDLE "/Contents/MacOS/Trevindo"), program);
    QFile::copy(QStringLiteral(TREVINDO_REFUSE_CALLS), refuseCalls);
    // Each folder from the program's own up to the temporary folder gets 0755, since the user
    // needs the search bit on every one of them to reach the program.
    for (QString path = program; path.startsWith(dir.path()); path = QFileInfo(path).absolutePath())
        ::chmod(QFile::encodeName(path).constData(), 0755);
    ::chmod(QFile::encodeName(refuseCalls).constData(), 0755);
}

UserHome::UserHome() {
    ::chmod(QFile::encodeName(home_.Path()).constData(), 0755);
    // The home, its config and run folders are the user's own, with mode 0700.
    for (const QString& folder : {Path(), Path("config"), Path("run")}) {
        QDir().mkpath(folder);
        QVERIFY(::chown(QFile::encodeName(folder).constData(), kUser, kUser) == 0);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
}

UserHome::~UserHome() {
    ::chmod(QFile::encodeName(Settings()).constData(), 0700);
}

void UserHome::Start(QProcess& copy, const Programs& programs, bool noLocks, bool display,
                     const QStringList& through, const QStringList& within) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without a display, all three variables go, so the copy finds no display at all.
    if (!display)
        for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(variable);
    environment.insert("HOME", Path());
    environment.insert("XDG_CONFIG_HOME", Path("config"));
    environment.insert("XDG_RUNTIME_DIR", Path("run"));
    // The copy must not take this test's overrides of modules and resources.
    environment.remove("TREVINDO_MODULES");
    environment.remove("TREVINDO_RESOURCES");
    copy.setProcessEnvironment(environment);
    QStringList command = {"--reuid=" + QString::number(kUser), "--regid=" + QString::number(kUser),
                           "--clear-groups"};
    // The order is setpriv's options, then refuse-calls with its options, then `within`, then the
    // program; `through` goes before setpriv and so keeps root's rights.
    if (noLocks) command += {programs.refuseCalls, "--flock=ENOLCK", "--"};
    command << within << programs.program;
    if (through.isEmpty())
        copy.start("setpriv", command);
    else
        copy.start(through[0], through.mid(1) + QStringList{"setpriv"} + command);
    // The result is not checked; Up reports a copy that never started.
    copy.waitForStarted();
}

bool Up(const QProcess& copy, const Programs& programs) {
    return CatchesSignal(copy.processId(), programs.program, SIGTERM, kWaitMs);
}

int Terminated(QProcess& copy) {
    ::kill(pid_t(copy.processId()), SIGTERM);
    // Gives -1 when the copy did not end within kWaitMs or was ended by a signal, as when it does
    // not handle SIGTERM.
    if (!copy.waitForFinished(kWaitMs) || copy.exitStatus() != QProcess::NormalExit) return -1;
    return copy.exitCode();
}

bool FirstRun(const UserHome& home, const Programs& programs) {
    ChildProcess copy;
    home.Start(copy, programs, false);
    return Up(copy, programs) && Terminated(copy) == 0 &&
           QFile::exists(SingleInstance::LockPathIn(home.Settings()));
}

QByteArray NotHandedOver(QProcess& later) {
    if (!later.waitForFinished(kWaitMs)) return "it did not end";
    if (later.exitStatus() == QProcess::NormalExit && later.exitCode() == 0) return {};
    return "status " + QByteArray::number(later.exitCode()) + ": " + later.readAllStandardError();
}

QStringList Said(QProcess& copy) {
    return QString::fromLocal8Bit(copy.readAllStandardError())
        .split('\n')
        .filter(QRegularExpression("^Trevindo: "));
}

QString OpenToOthers(const QString& folder, const QString& mode) {
    // Clears the group and other write bits, e.g. "0777" gives 0755 and is shown as "0755"; "775"
    // also gives "0755" after padding.
    const QString now = QString::number(mode.toUInt(nullptr, 8) & ~022u, 8).rightJustified(4, u'0');
    return "Trevindo: the settings folder " + folder + " could be written by other users (mode " + mode +
           "), who could change or remove its settings and start a second copy beside this one: their "
           "write permission is taken away (mode now " +
           now + ")";
}

Descriptors::~Descriptors() {
    for (int fd : *this)
        if (fd >= 0) ::close(fd);
}

QString Standing(const QString& path) {
    struct stat item;
    // lstat describes a link itself, not its target; any failure reads as "missing".
    if (::lstat(QFile::encodeName(path).constData(), &item) != 0) return QStringLiteral("missing");
    const QString kind = S_ISREG(item.st_mode)    ? "file"
                         : S_ISDIR(item.st_mode)  ? "folder"
                         : S_ISFIFO(item.st_mode) ? "pipe"
                         : S_ISLNK(item.st_mode)  ? "link to " + QFile::symLinkTarget(path)
                                                  : "other";
    // The mode is octal and unpadded, e.g. 0700 shows as "700".
    return QStringLiteral("%1, user %2, mode %3, %4 names")
        .arg(kind)
        .arg(item.st_uid)
        .arg(item.st_mode & 07777, 0, 8)
        .arg(item.st_nlink);
}

} // namespace UserKit

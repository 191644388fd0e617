#pragma once

// What the tests that run the program as a user who is not root share: the program copied where that
// user may run it, a home of the user's own, the user's copies started there and ended, and what they
// say. This test (root) is the other user, or makes things of a third user's.

#include "TestKit.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <sys/types.h>
#include <vector>

namespace UserKit {

constexpr uid_t kUser = 65534; // nobody

// The program and the helper that runs a program with some calls refused, copied where the user may
// run them.
struct Programs {
    QTemporaryDir dir;
    QString program = dir.path() + "/Trevindo.app/Contents/MacOS/Trevindo";
    QString refuseCalls = dir.path() + "/refuse-calls";
    Programs();
};

// A home of the user's own in the test's home, and the user's copies of the program started there.
class UserHome {
public:
    UserHome();
    // The settings folder is the user's to write again, whatever a row made of it.
    ~UserHome();
    QString Path(const QString& relative = {}) const { return home_.Path("user/" + relative); }
    QString Settings() const { return Path("config/Trevindo"); }

    // Starts the program as the user, on a file system without locks where asked, with the offscreen
    // display or none, and through the command `through` where one is given (root's, before the user's)
    // and the command `within` (the user's).
    void Start(QProcess& copy, const Programs& programs, bool noLocks, bool display = true,
               const QStringList& through = {}, const QStringList& within = {}) const;

private:
    TestKit::Home home_;
};

// The user's copy, once it is the program and handles SIGTERM: it has claimed the settings folder or
// gone on without.
bool Up(const QProcess& copy, const Programs& programs);
// Ends a copy as the session's end would, and gives its exit status, or -1.
int Terminated(QProcess& copy);
// A first run of the user's: it makes the settings, and the lock file. Whether it did.
bool FirstRun(const UserHome& home, const Programs& programs);
// Why the later launch did not hand over to the running copy and end with status 0; empty when it did.
QByteArray NotHandedOver(QProcess& later);
// The lines that the copy said on its standard error ("Trevindo: ...").
QStringList Said(QProcess& copy);
// What a copy says at its start where other users could write its settings folder (`mode`): it takes
// their write permission away.
QString OpenToOthers(const QString& folder, const QString& mode);

// What the other user holds open in a row (sockets, locked files), closed when the row ends.
struct Descriptors : std::vector<int> {
    Descriptors() = default;
    Descriptors(const Descriptors&) = delete;
    Descriptors& operator=(const Descriptors&) = delete;
    ~Descriptors();
};

// How an item stands, not following a link: its kind, owner, mode and number of names, and for a link
// what it leads to.
QString Standing(const QString& path);

} // namespace UserKit

// The settings folder against another user. The program runs as a user (nobody) in a home of its own;
// a third user, who has no name on this system, plants what they can where others may write: in the
// settings folder, or on the way to it. Whatever they plant, the program writes nothing outside the
// folder, reads nothing of theirs, deletes nothing, and says what it did. This test (root) makes things
// of theirs, and is trusted, as the program trusts root.

#include "TestKit.h"

#include "InstancePeers.h"
#include "UserKit.h"

#include "core/BuildConfig.h"
#include "core/Schema.h"
#include "platform/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <cerrno>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestKit;
using namespace UserKit;

namespace {

constexpr uid_t kOther = 4242; // said by its number

QByteArray Encoded(const QString& path) {
    return QFile::encodeName(path);
}

// Makes the item at the path itself (not what a link leads to) the owner's.
bool Own(const QString& path, uid_t owner) {
    return ::lchown(Encoded(path).constData(), owner, owner) == 0;
}

// A file with the content, of the owner, with the mode.
bool MakeFile(const QString& path, const QByteArray& content, uid_t owner, mode_t mode) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() &&
           ::fchown(file.handle(), owner, owner) == 0 && ::fchmod(file.handle(), mode) == 0;
}

// A folder of the owner's, with the mode.
bool MakeFolder(const QString& path, uid_t owner, mode_t mode) {
    return QDir().mkdir(path) && Own(path, owner) && ::chmod(Encoded(path).constData(), mode) == 0;
}

// How an item stands, and for a file what it holds.
QString State(const QString& path) {
    QString state = Standing(path);
    QFileInfo info(path);
    if (!info.isSymLink() && info.isFile()) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        state += ": " + QString::fromLatin1(file.readAll().toHex());
    }
    return state;
}

// Watches items while it lives for anything done to them but a rename: opened, read, written, their
// attributes changed. A link is watched itself, not what it leads to.
class Untouched {
public:
    Untouched() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~Untouched() { ::close(fd_); }
    void Watch(const QString& path) {
        const int watch = ::inotify_add_watch(fd_, Encoded(path).constData(), kEvents | IN_DONT_FOLLOW);
        QVERIFY2(watch >= 0, qPrintable(path));
        paths_[watch] << path;
    }
    // What was done to them so far: "<path>: opened", ...
    QStringList Done() {
        QStringList done;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof *event + event->len);
                if (!(event->mask & kEvents)) continue;
                const char* what = event->mask & IN_OPEN     ? "opened"
                                   : event->mask & IN_ACCESS ? "read"
                                   : event->mask & IN_ATTRIB ? "changed"
                                                             : "written";
                done << paths_.value(event->wd).join(" or ") + ": " + what;
            }
        }
        return done;
    }

private:
    static constexpr uint32_t kEvents = IN_OPEN | IN_ACCESS | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE;
    int fd_;
    QHash<int, QStringList> paths_;
};

// A settings database of the other user's (or of the owner given), made with the program's key (the same
// in every copy), whose URLs list opens a page of theirs when a run, or the auto run, reads it.
bool MakeTheirDatabase(const QString& path, uid_t owner = kOther) {
    Database db;
    if (!db.CreateDatabaseFile(path, BuildConfig::DatabaseKey())) return false;
    for (const char* statement : Schema::kCreateStatements)
        if (!db.SQLExecute(QString::fromUtf8(statement))) return false;
    return db.InsertRecord(
               "xURLs", {{"uName", "theirs"}, {"uAddress", "http://127.0.0.1:9/theirs"}, {"uEnable", "1"}}) &&
           Own(path, owner);
}

// The tables of the database file and its URLs, opened with the program's key, or what went wrong.
QString Tables(const QString& path) {
    Database db;
    if (!db.Connect(path, BuildConfig::DatabaseKey())) return db.ErrorMessage();
    const auto tables = db.SQLSelect("SELECT count(*) FROM sqlite_master WHERE type='table'");
    const auto urls = db.SQLSelect("SELECT count(*) FROM xURLs");
    return tables && urls ? tables->Field(0) + " tables, " + urls->Field(0) + " URLs" : db.ErrorMessage();
}

// The other user at work while it lives: a shell text of theirs, with arguments.
void StartAsOther(QProcess& process, const QString& script, const QStringList& arguments) {
    process.start("setpriv",
                  QStringList{"--reuid=" + QString::number(kOther), "--regid=" + QString::number(kOther),
                              "--clear-groups", "sh", "-c", script, "sh"} +
                      arguments);
    QVERIFY(process.waitForStarted());
}

// Root's command that runs the command after it in a mount namespace of its own, once the shell text
// `script` has run there with `arguments` as $1...: the script shifts them off and execs "$@". What it
// mounts is seen there alone.
QStringList InMountsOfItsOwn(const QString& script, const QStringList& arguments) {
    return QStringList{"unshare", "--mount", "--propagation=private", "sh", "-c", script, "sh"} + arguments;
}

} // namespace

class TestSettingsUsers : public QObject {
    Q_OBJECT

    std::unique_ptr<Programs> programs_;

private slots:
    void initTestCase() {
        if (::geteuid() != 0) QSKIP("only root can be another user here");
        programs_ = std::make_unique<Programs>();
        QVERIFY(QFile::exists(programs_->program) && QFile::exists(programs_->refuseCalls));
    }

    // What another user left at a name that the program or its database engine uses, in a settings
    // folder that others could write (or in one that the user made 0700 since), is set aside at start:
    // renamed to a name that says whose it was, never opened, never deleted, and said. The folder is
    // taken back from them first (every write permission but the user's), so nothing can be planted
    // again. The user's own settings take its place, and nothing else is touched: not the file of the
    // user's that their link leads to, nor the one that their hard link names, nor their file that a
    // link of the user's leads to, nor what they had set aside before. `aside` lists what the start
    // says it set aside, in order: "name|what it was|its name now" (<folder> the settings folder).
    void whatAnotherUserLeftIsSetAside_data() {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("mode"); // the settings folder's at start
        QTest::addColumn<QStringList>("aside");
        const QString database = "Trevindo|a file of user 4242|Trevindo.from-4242";
        const QString preferences = "Preferences.txt|a file of user 4242|Preferences.txt.from-4242";
        QTest::newRow("their link at the journal's name, planted again and again while the database is made")
            << "journal link"
            << "0777" << QStringList{"Trevindo-journal|a link of user 4242|Trevindo-journal.from-4242"};
        QTest::newRow("their link at the database's name")
            << "database link"
            << "0777" << QStringList{"Trevindo|a link of user 4242|Trevindo.from-4242"};
        // To a file of the user's that others may write: anyone may have made that name, the system's
        // protection of hard links or not.
        QTest::newRow("their hard link at the database's name")
            << "database hard link"
            << "0777" << QStringList{"Trevindo|a file with 2 names|Trevindo.set-aside"};
        QTest::newRow("their file that others may write at the database's name")
            << "database file"
            << "0777" << QStringList{database};
        QTest::newRow("their database and preferences with auto run on")
            << "their settings"
            << "0777" << QStringList{database, preferences};
        QTest::newRow("their database and preferences, in a folder made 0700 since")
            << "their settings"
            << "0700" << QStringList{database, preferences};
        QTest::newRow("the user's own link through their link to a folder of the user's")
            << "through their link"
            << "0777"
            << QStringList{"Preferences.txt|a link that leads through <folder>/sub is a link of user "
                           "4242|Preferences.txt.set-aside"};
        // The user's own link that leads to their file, in a folder that everyone may write (as /tmp):
        // the user's way, but to what is theirs.
        QTest::newRow("the user's own link to their file in a shared folder")
            << "link to their file"
            << "0700"
            << QStringList{"Preferences.txt|a link to a file of user 4242|Preferences.txt.set-aside"};
        // Their earlier file already has the name that says whose it was: the next number, and the
        // earlier one stays as it was.
        QTest::newRow("their preferences, where the name to set them aside as is taken by theirs")
            << "name taken"
            << "0777" << QStringList{"Preferences.txt|a file of user 4242|Preferences.txt.from-4242.2"};
        // Every numbered name taken too (a hundred files are soon made): a name that nobody can guess,
        // six letters or digits (<random>), and every earlier one stays as it was.
        QTest::newRow("their preferences, where every numbered name to set them aside as is taken by theirs")
            << "names taken"
            << "0777"
            << QStringList{"Preferences.txt|a file of user 4242|Preferences.txt.from-4242.<random>"};
        // On a file system that cannot rename without replacing, a name is looked at before the rename:
        // only a name that nobody can guess, so that nothing can be put there between the two.
        QTest::newRow("their preferences, on a file system that cannot rename without replacing")
            << "no rename without replacing"
            << "0777"
            << QStringList{"Preferences.txt|a file of user 4242|Preferences.txt.from-4242.<random>"};
        // Every name that the program or its database engine uses.
        for (const char* name : {"More.txt", "Trevindo-wal", "Trevindo-shm"})
            QTest::addRow("their file at %s", name)
                << "file " + QString::fromLatin1(name) << "0777"
                << QStringList{QString::fromLatin1(name) + "|a file of user 4242|" + name + ".from-4242"};
        // A folder that its group may write is as open as one that everyone may: every write bit but
        // the user's goes, and the rest of the mode (setgid, sticky) stays.
        for (const char* mode : {"0775", "0770", "2777", "1777"})
            QTest::addRow("their preferences, in a folder of mode %s", mode)
                << "file Preferences.txt" << QString::fromLatin1(mode) << QStringList{preferences};
    }
    void whatAnotherUserLeftIsSetAside() {
        QFETCH(QString, planted);
        QFETCH(QString, mode);
        QFETCH(QStringList, aside);
        UserHome home;
        const QString settings = home.Settings(), notes = home.Path("notes"),
                      dotfiles = home.Path("dotfiles");
        const auto at = [&settings](const QString& name) { return settings + '/' + name; };
        // The user's own, outside the settings folder: what the other user's links lead to.
        QVERIFY(MakeFile(notes, "the user's notes\n", kUser, 0644));
        QVERIFY(MakeFolder(dotfiles, kUser, 0755));
        QVERIFY(MakeFile(dotfiles + "/Preferences.txt", "10\n20\n", kUser, 0644));
        // The user's settings folder, which others may write.
        QVERIFY(MakeFolder(settings, kUser, 0777));

        // What else of theirs must stay as it was.
        QStringList kept;
        ChildProcess planter;
        if (planted == "journal link") {
            // Put back as soon as it is gone, for as long as the folder lets them; they can reach it.
            for (const QString& way : {home.Path(), home.Path("config")})
                QCOMPARE(::chmod(Encoded(way).constData(), 0755), 0);
            StartAsOther(planter, "while :; do ln -s \"$1\" \"$2\" 2>/dev/null; done",
                         {notes, at("Trevindo-journal")});
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(at("Trevindo-journal")).isSymLink(), kWaitMs);
        } else if (planted == "database link") {
            QVERIFY(QFile::link(notes, at("Trevindo")) && Own(at("Trevindo"), kOther));
        } else if (planted == "database hard link") {
            QCOMPARE(::chmod(Encoded(notes).constData(), 0666), 0);
            QCOMPARE(::link(Encoded(notes).constData(), Encoded(at("Trevindo")).constData()), 0);
        } else if (planted == "database file") {
            QVERIFY(MakeFile(at("Trevindo"), {}, kOther, 0666));
        } else if (planted == "their settings") {
            QVERIFY(MakeTheirDatabase(at("Trevindo")));
            QVERIFY(MakeFile(at("Preferences.txt"), "\n\n\n\n\n\n\n\n1\n", kOther, 0644)); // auto run
        } else if (planted.startsWith("file ") || planted == "no rename without replacing") {
            QVERIFY(MakeFile(at(planted.startsWith("file ") ? planted.mid(5) : "Preferences.txt"),
                             "\n\n\n\n\n\n\n\n1\n", kOther, 0644));
        } else if (planted == "name taken" || planted == "names taken") {
            QVERIFY(MakeFile(at("Preferences.txt"), "\n\n\n\n\n\n\n\n1\n", kOther, 0644));
            const int taken = planted == "name taken" ? 1 : 100;
            for (int number = 1; number <= taken; ++number) {
                const QString name = at("Preferences.txt.from-4242") +
                                     (number == 1 ? QString() : '.' + QString::number(number));
                QVERIFY(
                    MakeFile(name, "set aside before " + QByteArray::number(number) + '\n', kOther, 0644));
                kept << name;
            }
        } else if (planted == "link to their file") {
            // A folder of root's that everyone may write (each only their own items), their file in it.
            const QString shared = home.Path("shared");
            QVERIFY(MakeFolder(shared, 0, 01777));
            QVERIFY(MakeFile(shared + "/Preferences.txt", "\n\n\n\n\n\n\n\n1\n", kOther, 0666));
            QCOMPARE(::symlink(Encoded(shared + "/Preferences.txt").constData(),
                               Encoded(at("Preferences.txt")).constData()),
                     0);
            QVERIFY(Own(at("Preferences.txt"), kUser));
            kept << shared + "/Preferences.txt";
        } else {
            QCOMPARE(::symlink("sub/Preferences.txt", Encoded(at("Preferences.txt")).constData()), 0);
            QVERIFY(Own(at("Preferences.txt"), kUser));
            QVERIFY(QFile::link(dotfiles, at("sub")) && Own(at("sub"), kOther));
        }
        QCOMPARE(::chmod(Encoded(settings).constData(), mode.toUInt(nullptr, 8)), 0);
        QHash<QString, QString> before;
        for (const QString& entry : aside)
            before[entry.section('|', 0, 0)] = State(at(entry.section('|', 0, 0)));
        const QStringList stay = QStringList{notes, dotfiles + "/Preferences.txt"} + kept;
        for (const QString& path : stay)
            before[path] = State(path);
        Untouched untouched;
        for (const QString& entry : aside)
            untouched.Watch(at(entry.section('|', 0, 0)));
        for (const QString& path : stay)
            untouched.Watch(path);

        ChildProcess copy;
        home.Start(copy, *programs_, false, true,
                   planted == "no rename without replacing"
                       ? QStringList{programs_->refuseCalls, "--noreplace=EINVAL", "--"}
                       : QStringList());
        QVERIFY2(Up(copy, *programs_), copy.readAllStandardError().constData());
        planter.kill();
        planter.waitForFinished();
        QCOMPARE(Terminated(copy), 0);

        // A name that nobody can guess is the one name of that form in the folder.
        for (QString& entry : aside) {
            const QString now = entry.section('|', 2, 2);
            if (!now.endsWith("<random>")) continue;
            const QRegularExpression unguessable('^' + QRegularExpression::escape(now.chopped(8)) +
                                                 "[A-Za-z0-9]{6}$");
            const QStringList found =
                QDir(settings).entryList(QDir::AllEntries | QDir::Hidden | QDir::System).filter(unguessable);
            QCOMPARE(found.size(), 1);
            entry = entry.section('|', 0, 1) + '|' + found.first();
        }
        QStringList said;
        const uint modeBefore = mode.toUInt(nullptr, 8);
        if (modeBefore & 022) said << OpenToOthers(settings, mode);
        for (const QString& entry : aside)
            said << "Trevindo: " + entry.section('|', 0, 0) + " in the settings folder " + settings +
                        " was " + entry.section('|', 1, 1).replace("<folder>", settings) +
                        ": it is set aside, unread, as " + entry.section('|', 2, 2);
        QCOMPARE(Said(copy), said);
        QCOMPARE(untouched.Done(), QStringList());
        for (const QString& entry : aside)
            QCOMPARE(State(at(entry.section('|', 2, 2))), before[entry.section('|', 0, 0)]);
        for (const QString& path : stay)
            QCOMPARE(State(path), before[path]);
        // Taken back from the others, and nothing else of its mode changed.
        QCOMPARE(ModeOf(settings), QString::number(modeBefore & ~022u, 8));
        // The user's own settings in their place.
        for (const char* name : {"Trevindo", "Preferences.txt", "More.txt"})
            QCOMPARE(Standing(at(name)), QStringLiteral("file, user 65534, mode 600, 1 names"));
        QCOMPARE(Tables(at("Trevindo")), QStringLiteral("7 tables, 0 URLs"));
        QVERIFY(!QFileInfo::exists(at("Trevindo-journal")));
    }

    // A settings folder that another user could have put in place, or that is reached through a link or
    // folder of theirs, or that holds something of theirs that cannot be set aside, is not used: the
    // start says what stands there and whose it is, and ends with status 1, writing nothing there or
    // anywhere else. The launches run without a display: they show no
    // box that waits.
    void aSettingsFolderOfAnotherUsersIsNotUsed_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>(
            "why"); // after "is not used: "; <config> the Preferences folder, <folder> the settings
        QTest::newRow("their link at the settings folder's name, in a Preferences folder others may write")
            << "link at the name"
            << "<folder> is a link of user 4242, and the way to it must be yours or root's: move that link "
               "away (or remove it), then start Trevindo again";
        QTest::newRow("their folder at the settings folder's name")
            << "folder at the name"
            << "it is a folder of user 4242, and it must be yours or root's: move that folder away (or "
               "remove it), then start Trevindo again";
        QTest::newRow("their folder on the way")
            << "folder on the way"
            << "<config> is a folder of user 4242, and the way to it must be yours or root's: move that "
               "folder away (or remove it), then start Trevindo again";
        QTest::newRow("their link on the way")
            << "link on the way"
            << "<config> is a link of user 4242, and the way to it must be yours or root's: move that link "
               "away (or remove it), then start Trevindo again";
        QTest::newRow("their file in a folder that the user made read-only since")
            << "file that stays"
            << "Preferences.txt in it is a file of user 4242, which another user may have left there, and it "
               "cannot be set aside (Permission denied): make the folder writable for you again (chmod u+w "
               "<folder>) so that it can be set aside, then start Trevindo again";
    }
    void aSettingsFolderOfAnotherUsersIsNotUsed() {
        QFETCH(QString, what);
        QFETCH(QString, why);
        UserHome home;
        const QString settings = home.Settings(), config = home.Path("config");
        // Where the way leads: a folder of the user's, or of theirs.
        QString reached = settings;
        if (what == "link at the name") {
            reached = home.Path("elsewhere");
            QVERIFY(MakeFolder(reached, kUser, 0700));
            QCOMPARE(::chmod(Encoded(config).constData(), 0777), 0);
            QVERIFY(QFile::link(reached, settings) && Own(settings, kOther));
        } else if (what == "folder at the name") {
            QVERIFY(MakeFolder(settings, kOther, 0777));
        } else if (what == "folder on the way") {
            QVERIFY(Own(config, kOther));
            QCOMPARE(::chmod(Encoded(config).constData(), 0777), 0);
            QVERIFY(MakeFolder(settings, kUser, 0700));
        } else if (what == "file that stays") {
            QVERIFY(MakeFolder(settings, kUser, 0777));
            QVERIFY(MakeFile(settings + "/Preferences.txt", "\n\n\n\n\n\n\n\n1\n", kOther, 0644));
            QCOMPARE(::chmod(Encoded(settings).constData(), 0555), 0);
        } else {
            const QString real = home.Path("real");
            QVERIFY(QDir().rename(config, real));
            QVERIFY(MakeFolder(real + "/Trevindo", kUser, 0700));
            QVERIFY(QFile::link(real, config) && Own(config, kOther));
            reached = real + "/Trevindo";
        }
        const QString entries =
            Standing(reached) + ' ' +
            QDir(reached).entryList(QDir::AllEntries | QDir::Hidden | QDir::System).join(',');

        ChildProcess copy;
        home.Start(copy, *programs_, false, false);
        QVERIFY(copy.waitForFinished(kWaitMs));
        QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy.exitCode(), 1);
        QCOMPARE(QString::fromLocal8Bit(copy.readAllStandardError()).trimmed(),
                 "Trevindo cannot start: the settings folder " + settings + " is not used: " +
                     QString(why).replace("<config>", config).replace("<folder>", settings) + ".");
        QCOMPARE(Standing(reached) + ' ' +
                     QDir(reached).entryList(QDir::AllEntries | QDir::Hidden | QDir::System).join(','),
                 entries);
    }

    // The folder held at start is where everything goes until the end: one that is renamed while the
    // program runs, with a link to another folder of the user's put in its place, gets the preferences
    // that the quit writes, and the other folder nothing.
    void laterWritesStayInTheFolderHeld() {
        UserHome home;
        QVERIFY(FirstRun(home, *programs_));
        const QString settings = home.Settings(), moved = settings + ".moved",
                      elsewhere = home.Path("elsewhere");
        QVERIFY(MakeFolder(elsewhere, kUser, 0700));
        QVERIFY(QFile::remove(settings + "/Preferences.txt"));
        ChildProcess copy;
        home.Start(copy, *programs_, false);
        QVERIFY2(Up(copy, *programs_), copy.readAllStandardError().constData());
        QVERIFY(QDir().rename(settings, moved));
        QVERIFY(QFile::link(elsewhere, settings));
        QCOMPARE(Terminated(copy), 0);
        QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(Standing(moved + "/Preferences.txt"), QStringLiteral("file, user 65534, mode 600, 1 names"));
        QFile written(moved + "/Preferences.txt");
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll().count('\n'), 13);
    }

    // In a settings folder of root's that others may write (the start cannot take that back), another
    // user keeps putting an empty file of theirs at the journal's name, each as soon as the name is
    // free, a few dozen times (each one kept under a second name in a folder of theirs, so that what is
    // done to it shows after the engine removed the name): while the start makes the tables of the
    // user's database (a file without tables, as a first start cut short leaves it), every one that the
    // engine meets is set aside and the engine makes its journal itself. The start works, none of
    // theirs is written, and the database has its tables. So that the engine's write surely meets one
    // of theirs, the test holds the database's write lock until it has put one there itself, once the
    // start is past its own look at the names (it makes More.txt next).
    void theirFilesPutAtTheJournalNameWhileTheTablesAreMade() {
        UserHome home;
        QVERIFY(FirstRun(home, *programs_));
        const QString settings = home.Settings(), database = settings + "/Trevindo",
                      journal = settings + "/Trevindo-journal", theirs = home.Path("theirs");
        {
            Database db;
            QVERIFY(db.Connect(database, BuildConfig::DatabaseKey()));
            for (const Schema::Table& table : Schema::Tables())
                QVERIFY(db.SQLExecute("DROP TABLE " + table.name));
        }
        QVERIFY(QFile::remove(settings + "/More.txt"));
        QVERIFY(Own(settings, 0));
        QCOMPARE(::chmod(Encoded(settings).constData(), 0777), 0);
        for (const QString& way : {home.Path(), home.Path("config")})
            QCOMPARE(::chmod(Encoded(way).constData(), 0755), 0);
        QVERIFY(MakeFolder(theirs, kOther, 0755));

        Database holder;
        QVERIFY(holder.Connect(database, BuildConfig::DatabaseKey()));
        QVERIFY(holder.SQLExecute("BEGIN IMMEDIATE"));
        ChildProcess planter;
        StartAsOther(planter,
                     "umask 0; n=0\n"
                     "while [ \"$n\" -lt 30 ]; do\n"
                     "  if [ ! -e \"$1\" ] && [ ! -L \"$1\" ]; then\n"
                     "    n=$((n + 1)); : >\"$2/$n\" && ln \"$2/$n\" \"$1\" 2>/dev/null\n"
                     "  fi\n"
                     "done",
                     {journal, theirs});
        ChildProcess copy;
        home.Start(copy, *programs_, false);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(settings + "/More.txt"), kWaitMs);
        // Theirs, at the name unless one of the planter's stands there already.
        const QString put = theirs + "/put while locked";
        QVERIFY(MakeFile(put, {}, kOther, 0666));
        const bool linked = ::link(Encoded(put).constData(), Encoded(journal).constData()) == 0;
        QVERIFY(linked || errno == EEXIST);
        QVERIFY(holder.SQLExecute("ROLLBACK"));
        QVERIFY2(Up(copy, *programs_), copy.readAllStandardError().constData());
        QTRY_COMPARE_WITH_TIMEOUT(Tables(database), QStringLiteral("7 tables, 0 URLs"), kWaitMs);
        planter.kill();
        planter.waitForFinished();
        QCOMPARE(Terminated(copy), 0);

        QStringList written;
        const auto look = [&written](const QString& folder, const QStringList& names) {
            for (const QFileInfo& item :
                 QDir(folder).entryInfoList(names, QDir::Files | QDir::Hidden | QDir::System))
                if (item.ownerId() == kOther && item.size() != 0) written << item.absoluteFilePath();
        };
        look(settings, {"Trevindo-journal*"});
        look(theirs, {});
        QVERIFY2(written.isEmpty(), qPrintable("written: " + written.join(", ")));
        // The one put while the lock was held was set aside, not removed: it still has its two names.
        struct stat kept {
        }, named{};
        QCOMPARE(::stat(Encoded(put).constData(), &kept), 0);
        if (linked) {
            QCOMPARE(kept.st_nlink, nlink_t(2));
            QVERIFY(::lstat(Encoded(journal).constData(), &named) != 0 || named.st_ino != kept.st_ino);
        }
        QCOMPARE(Standing(database), QStringLiteral("file, user 65534, mode 600, 1 names"));
        QCOMPARE(Tables(database), QStringLiteral("7 tables, 0 URLs"));
    }

    // Where the system shows no /proc (a container that mounts none; here an empty one in a mount
    // namespace of the copy's own), the settings folder is still reached only through the descriptor
    // held since the start: the database engine's files by the descriptor itself, and the socket not
    // at all (the lock's name outside the file system stands in for it). No call of the copy's names a
    // path in the settings folder, which a link put in the folder's place meanwhile would lead
    // elsewhere; the start makes the database and ends as any other.
    void aStartWithoutProc() {
#ifdef __SANITIZE_ADDRESS__
        QSKIP("a sanitized build's runtime reads its options from /proc, and its leak checker needs it");
#endif
        UserHome home;
        const QString settings = home.Settings();
        QTemporaryDir traced;
        const QString trace = traced.filePath("trace");
        // Traced by root, from apart, so that the copy keeps its process id; the user's command after it.
        const auto through = [](const QString& traceFile) {
            return InMountsOfItsOwn("mount -t tmpfs none /proc && trace=$1 && shift && "
                                    "exec strace -D -f -q -e trace=%file -o \"$trace\" \"$@\"",
                                    {traceFile});
        };
        const QStringList probing = through(traced.filePath("probe"));
        QProcess probe;
        probe.start(probing[0], probing.mid(1) + QStringList{"sh", "-c", "test ! -e /proc/self"});
        if (!probe.waitForFinished(kWaitMs) || probe.exitStatus() != QProcess::NormalExit ||
            probe.exitCode() != 0)
            QSKIP(qPrintable("no mount namespace with an empty /proc and strace in it here: " +
                             QString::fromLocal8Bit(probe.readAllStandardError())));

        ChildProcess copy;
        home.Start(copy, *programs_, false, true, through(trace));
        const QByteArray pid = QByteArray::number(copy.processId());
        QVERIFY(Up(copy, *programs_));
        QVERIFY(!QFileInfo::exists(settings + "/.socket"));
        QCOMPARE(Terminated(copy), 0);
        QCOMPARE(Tables(settings + "/Trevindo"), QStringLiteral("7 tables, 0 URLs"));
        // The tracer, apart from the copy, ends once it has written the copy's end.
        const auto written = [&trace] {
            QFile file(trace);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QList<QByteArray> calls;
        const auto ended = [&] {
            calls = written().split('\n');
            for (const QByteArray& line : std::as_const(calls))
                if (line.startsWith(pid + ' ') && line.contains("+++ exited with 0 +++")) return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(ended(), kWaitMs);
        QStringList inFolder;
        for (const QByteArray& line : std::as_const(calls))
            if (line.contains(Encoded(settings + '/'))) inFolder << QString::fromLocal8Bit(line);
        QVERIFY2(inFolder.isEmpty(), qPrintable(inFolder.join('\n')));
        // It did see the copy's calls on the folder's items, by their names in it.
        const QByteArray all = calls.join('\n');
        QVERIFY(all.contains("openat(") && all.contains("\"Trevindo-journal\""));
    }

    // Where the folder's mode does not change (a file system that keeps no modes says that it did), the
    // start says plainly that other users can still change its settings, and goes on; what they left
    // is still set aside.
    void aFolderWhoseModeDoesNotChange() {
        UserHome home;
        const QString settings = home.Settings();
        QVERIFY(MakeFolder(settings, kUser, 0777));
        QVERIFY(MakeFile(settings + "/Preferences.txt", "\n\n\n\n\n\n\n\n1\n", kOther, 0644));
        ChildProcess copy;
        home.Start(copy, *programs_, false, true, {programs_->refuseCalls, "--fchmod=0", "--"});
        QVERIFY2(Up(copy, *programs_), copy.readAllStandardError().constData());
        QCOMPARE(Terminated(copy), 0);
        QCOMPARE(Said(copy),
                 QStringList({"Trevindo: the settings folder " + settings +
                                  " can be written by other users (mode 0777), and their write permission "
                                  "cannot be taken away (its file system keeps no modes): they can still "
                                  "change or remove its settings, and start a second copy beside this one",
                              "Trevindo: Preferences.txt in the settings folder " + settings +
                                  " was a file of user 4242: it is set aside, unread, as "
                                  "Preferences.txt.from-4242"}));
        QCOMPARE(ModeOf(settings), QStringLiteral("777"));
        QCOMPARE(Standing(settings + "/Preferences.txt.from-4242"),
                 QStringLiteral("file, user 4242, mode 644, 1 names"));
    }

    // A file of the user's own at the database's, the preferences' or More.txt's name that also has a
    // name elsewhere (a backup made with `ln`, a dotfiles manager's hard link), and that neither group
    // nor others may write, is the user's where the system lets nobody give a file a name that they
    // could not write anyway (its hard-link protection, /proc/sys/fs/protected_hardlinks 1): nothing is
    // set aside or said, the preferences are read and, at the quit, replaced by a new file (the other
    // name keeps what it held), and the database is the same file still, with the user's URL. Where the
    // protection is off, or its setting cannot be read, or the file's group may write it, or it is at a
    // name of the engine's journals, it is set aside as any file with more names is, never opened, and
    // its other name stays as it was. `setting` is what the copy finds as the system's setting, in a
    // mount namespace of its own (empty: the system's own, which must be 1); `aside` what the start
    // says it set aside ("what it was|its name now"), empty for nothing.
    void theUsersOwnHardLinks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("aside");
        const auto aside = [](const char* name) {
            return "a file with 2 names|" + QString::fromLatin1(name) + ".set-aside";
        };
        for (const char* name : {"Trevindo", "Preferences.txt", "More.txt"})
            QTest::addRow("the user's own %s with a second name", name)
                << name << "600" << QString() << QString();
        QTest::newRow("the user's own database with a second name, that its group may write")
            << "Trevindo"
            << "620" << QString() << aside("Trevindo");
        QTest::newRow("the user's own journal with a second name")
            << "Trevindo-journal"
            << "600" << QString() << aside("Trevindo-journal");
        for (const char* name : {"Trevindo", "Preferences.txt"})
            QTest::addRow("the user's own %s with a second name, where hard links are not protected", name)
                << name << "600"
                << "0" << aside(name);
        QTest::newRow("the user's own database with a second name, where the protection's setting cannot be "
                      "read")
            << "Trevindo"
            << "600"
            << "unreadable" << aside("Trevindo");
    }
    void theUsersOwnHardLinks() {
        QFETCH(QString, name);
        QFETCH(QString, mode);
        QFETCH(QString, setting);
        QFETCH(QString, aside);
        UserHome home;
        QStringList through;
        if (setting.isEmpty()) {
            QFile system(QStringLiteral("/proc/sys/fs/protected_hardlinks"));
            if (!system.open(QIODevice::ReadOnly) || system.readAll().trimmed() != "1")
                QSKIP("this system does not protect hard links");
        } else {
            // Put over the system's setting where the copy runs: "0", or "1" in a file that the user may
            // not read.
            const QString file = QDir::cleanPath(home.Path("../protected_hardlinks"));
            const QByteArray content = setting == "0" ? "0\n" : "1\n";
            QVERIFY(MakeFile(file, content, 0, setting == "0" ? 0644 : 0600));
            through = InMountsOfItsOwn(
                "mount --bind \"$1\" /proc/sys/fs/protected_hardlinks && shift && exec \"$@\"", {file});
            QProcess probe;
            probe.start(through[0], through.mid(1) + QStringList{"cat", "/proc/sys/fs/protected_hardlinks"});
            if (!probe.waitForFinished(kWaitMs) || probe.exitCode() != 0 ||
                probe.readAllStandardOutput() != content)
                QSKIP("a mount namespace with the setting put over cannot be made here");
        }
        const QString settings = home.Settings(), backup = home.Path("backup");
        const auto at = [&settings](const QString& item) { return settings + '/' + item; };
        const auto content = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
        };
        const auto same = [](const QString& one, const QString& other) {
            struct stat first {};
            struct stat second {};
            return ::lstat(Encoded(one).constData(), &first) == 0 &&
                   ::lstat(Encoded(other).constData(), &second) == 0 && first.st_dev == second.st_dev &&
                   first.st_ino == second.st_ino;
        };
        // The user's settings: a URL in the database, the chime and the confirmation for URLs on.
        QVERIFY(MakeFolder(settings, kUser, 0700));
        QVERIFY(MakeFolder(backup, kUser, 0700));
        QVERIFY(MakeTheirDatabase(at("Trevindo"), kUser));
        QCOMPARE(::chmod(Encoded(at("Trevindo")).constData(), 0600), 0);
        const QByteArray preferences = "\n\n\n\n\n\n\n\n\n1\n1\n\n\n";
        QVERIFY(MakeFile(at("Preferences.txt"), preferences, kUser, 0600));
        QVERIFY(MakeFile(at("More.txt"), "kept\n", kUser, 0600));
        if (name == "Trevindo-journal") QVERIFY(MakeFile(at(name), "not a journal\n", kUser, 0600));
        QCOMPARE(::chmod(Encoded(at(name)).constData(), mode.toUInt(nullptr, 8)), 0);
        const QString other = backup + '/' + name;
        QCOMPARE(::link(Encoded(at(name)).constData(), Encoded(other).constData()), 0);
        const QString before = State(other);
        Untouched untouched;
        if (!aside.isEmpty()) untouched.Watch(other);

        ChildProcess copy;
        home.Start(copy, *programs_, false, true, through);
        QVERIFY2(Up(copy, *programs_), copy.readAllStandardError().constData());
        QCOMPARE(Terminated(copy), 0);
        QCOMPARE(untouched.Done(), QStringList());
        QStringList said;
        if (!aside.isEmpty())
            said << "Trevindo: " + name + " in the settings folder " + settings + " was " +
                        aside.section('|', 0, 0) + ": it is set aside, unread, as " +
                        aside.section('|', 1, 1);
        QCOMPARE(Said(copy), said);

        // The other name: the file set aside, as it was; the preferences that the quit replaced, as they
        // were read; or the file that the program used.
        if (!aside.isEmpty()) {
            QVERIFY(same(at(aside.section('|', 1, 1)), other));
            QCOMPARE(State(other), before);
        } else if (name == "Preferences.txt") {
            QCOMPARE(content(other), preferences);
            QCOMPARE(Standing(other), QStringLiteral("file, user 65534, mode 600, 1 names"));
        } else {
            QVERIFY(same(at(name), other));
        }
        // The settings in the folder: the user's where they were theirs to use, new ones where they
        // were set aside. The database has its URL still, and the preferences were read and written
        // back.
        for (const char* item : {"Trevindo", "Preferences.txt", "More.txt"}) {
            const int names = item == name && aside.isEmpty() && name != "Preferences.txt" ? 2 : 1;
            QCOMPARE(Standing(at(item)), QStringLiteral("file, user 65534, mode 600, %1 names").arg(names));
        }
        QVERIFY(!QFileInfo::exists(at("Trevindo-journal")));
        const bool databaseUsed = name != "Trevindo" || aside.isEmpty();
        QCOMPARE(Tables(at("Trevindo")),
                 databaseUsed ? QStringLiteral("7 tables, 1 URLs") : QStringLiteral("7 tables, 0 URLs"));
        const QList<QByteArray> written = content(at("Preferences.txt")).split('\n');
        QCOMPARE(written.size(), 14);
        const bool preferencesRead = name != "Preferences.txt" || aside.isEmpty();
        QCOMPARE(written[9] == "1" && written[10] == "1", preferencesRead);
    }

    // On a file system that refuses to change a file's mode (a FAT mount: ENOSYS through FUSE, EPERM in
    // the kernel's own, EACCES on a network share), the quit still keeps the preferences: the new file
    // goes in with the mode that it was made with (the user's alone), which lets nobody do more than
    // the old file did. One that would let the user do more (the old file was made write-only) is not
    // written: the quit says why and ends with status 1, and the old file stays as it was. Nothing is
    // left beside it either way.
    void preferencesWhereModesCannotChange_data() {
        QTest::addColumn<QString>("refused"); // what fchmod() answers
        QTest::addColumn<QString>("mode");    // the user's preferences file's, before the start
        QTest::addColumn<QString>("reason");  // why the quit does not keep them; empty where it does
        QTest::newRow("fchmod not implemented, a file that others may read") << "ENOSYS"
                                                                             << "644"
                                                                             << "";
        QTest::newRow("fchmod not permitted, a file that others may read") << "EPERM"
                                                                           << "644"
                                                                           << "";
        QTest::newRow("fchmod denied, a file that its group may read") << "EACCES"
                                                                       << "640"
                                                                       << "";
        QTest::newRow("fchmod not implemented, a write-only file") << "ENOSYS"
                                                                   << "200"
                                                                   << "Function not implemented";
    }
    void preferencesWhereModesCannotChange() {
        QFETCH(QString, refused);
        QFETCH(QString, mode);
        QFETCH(QString, reason);
        UserHome home;
        const QString settings = home.Settings(), preferences = settings + "/Preferences.txt";
        QVERIFY(MakeFolder(settings, kUser, 0700));
        // Nine lines, where the program writes thirteen.
        QVERIFY(MakeFile(preferences, "\n\n\n\n\n\n\n\n\n", kUser, mode.toUInt(nullptr, 8)));
        const QString before = State(preferences);
        ChildProcess copy;
        home.Start(copy, *programs_, false, true, {programs_->refuseCalls, "--fchmod=" + refused, "--"});
        QVERIFY2(Up(copy, *programs_), copy.readAllStandardError().constData());
        if (reason.isEmpty()) {
            QCOMPARE(Terminated(copy), 0);
            QCOMPARE(Said(copy), QStringList());
            QCOMPARE(Standing(preferences), QStringLiteral("file, user 65534, mode 600, 1 names"));
            QFile written(preferences);
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll().count('\n'), 13);
        } else {
            QCOMPARE(Terminated(copy), 1);
            QCOMPARE(Said(copy), QStringList{PreferencesNotSavedLine("The file " + preferences, reason)});
            QCOMPARE(State(preferences), before);
        }
        QCOMPARE(
            QDir(settings).entryList({"Preferences.txt*"}, QDir::AllEntries | QDir::Hidden | QDir::System),
            QStringList{"Preferences.txt"});
    }

    // In a user namespace that maps the user alone (here to root), the system shows root's items and
    // every other user's alike, as the overflow id (nobody). Such an item passes for root's only where no
    // other user could have put it: in a folder of root's that neither its group nor others may write
    // (the root folder, or /mnt standing for /home), never in /tmp, never in a folder of the user's own,
    // and never as the settings folder or at a settings name. So the program starts from a home of the
    // user's own made right in /tmp or from one on root's folders, and there sets aside another user's
    // settings as it does outside; but it does not use a settings folder that shows as nobody's, nor
    // one reached through something of nobody's in /tmp or in a folder of the user's. `said` is what the
    // copy says (<folder> the settings folder, <config> the Preferences folder, <top> the folder that
    // holds the home); a start that fails ends with status 1.
    void inAUserNamespace_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("said");
        const QString ns = "in this user namespace, user nobody stands for root and for every user that the "
                           "namespace does not map, so it may be another user's; start Trevindo outside the "
                           "namespace, or with a settings folder whose way is yours, or root's folders that "
                           "nobody else may write.";
        const QString notUsed = "Trevindo cannot start: the settings folder <folder> is not used: ";
        QTest::newRow("a home in a folder of the user's own right in /tmp")
            << "own folder in /tmp" << QStringList();
        QTest::newRow("a home on root's folders that nobody else may write")
            << "root's folders" << QStringList();
        QTest::newRow("their database and preferences with auto run on, in a folder of the user's that "
                      "others may write")
            << "their settings"
            << QStringList{UserKit::OpenToOthers("<folder>", "0777"),
                           "Trevindo: Trevindo in the settings folder <folder> was a file of user nobody: it "
                           "is set aside, unread, as Trevindo.from-nobody",
                           "Trevindo: Preferences.txt in the settings folder <folder> was a file of user "
                           "nobody: it is set aside, unread, as Preferences.txt.from-nobody"};
        QTest::newRow("their folder at the settings folder's name")
            << "their folder at the name"
            << QStringList{notUsed + "it is a folder of user nobody, and it must be yours or root's: " + ns};
        QTest::newRow("their link at the settings folder's name, in a Preferences folder made 0700 since")
            << "their link at the name"
            << QStringList{notUsed +
                           "<folder> is a link of user nobody, and the way to it must be yours or "
                           "root's: " +
                           ns};
        QTest::newRow("their folder in /tmp on the way")
            << "their folder in /tmp"
            << QStringList{notUsed +
                           "<top> is a folder of user nobody, and the way to it must be yours or "
                           "root's: " +
                           ns};
        QTest::newRow("a read-only folder that root prepared")
            << "root's folder"
            << QStringList{notUsed + "it is a folder of user nobody, and it must be yours or root's: " + ns};
        // The way to it passes, as root's folders that nobody else may write; the folder itself may not
        // stand for root's.
        QTest::newRow("a read-only folder that root prepared, on root's folders")
            << "root's folder on root's folders"
            << QStringList{notUsed + "it is a folder of user nobody, and it must be yours or root's: " + ns};
    }
    void inAUserNamespace() {
        QFETCH(QString, what);
        QFETCH(QStringList, said);
        QProcess probe;
        probe.start("setpriv", {"--reuid=" + QString::number(kUser), "--regid=" + QString::number(kUser),
                                "--clear-groups", "unshare", "--user", "--map-root-user", "true"});
        if (!probe.waitForFinished(kWaitMs) || probe.exitCode() != 0)
            QSKIP("a user cannot make a user namespace here");
        UserHome home;
        QString top = QDir::cleanPath(home.Path("..")), settings = home.Settings(),
                config = home.Path("config");
        if (!top.startsWith("/tmp/")) QSKIP("the test's temporary folders are not right in /tmp");
        // The folder of the user's own right in /tmp, except where it stands for theirs.
        QVERIFY(Own(top, what == "their folder in /tmp" ? kOther : kUser));
        QStringList through;
        const bool onRootsFolders = what.endsWith("root's folders");
        // Where the copy finds its Preferences folder.
        const QString configThere = what == "root's folder on root's folders" ? "/mnt/config"
                                    : onRootsFolders                          ? "/mnt/user/config"
                                                                              : config;
        if (onRootsFolders) {
            // /mnt is root's and nobody else may write it: the home's folder put there, root's too, in
            // a mount namespace of the copy's own.
            if (!QFileInfo(QStringLiteral("/mnt")).isDir()) QSKIP("no /mnt to stand for /home");
            QVERIFY(Own(top, 0));
            through = InMountsOfItsOwn("mount --bind \"$1\" /mnt && shift && exec env HOME=/mnt/user "
                                       "XDG_CONFIG_HOME=" +
                                           configThere + " XDG_RUNTIME_DIR=/mnt/user/run \"$@\"",
                                       {top});
        }
        QStringList stay;
        if (what == "their settings") {
            QVERIFY(MakeFolder(settings, kUser, 0777));
            QVERIFY(MakeTheirDatabase(settings + "/Trevindo"));
            QVERIFY(MakeFile(settings + "/Preferences.txt", "\n\n\n\n\n\n\n\n1\n", kOther, 0644));
            stay << settings + "/Trevindo" << settings + "/Preferences.txt";
        } else if (what == "their folder at the name") {
            QVERIFY(MakeFolder(settings, kOther, 0755));
            stay << settings;
        } else if (what == "their link at the name") {
            // Planted while the Preferences folder was open to everyone, which it is no more.
            const QString elsewhere = home.Path("elsewhere");
            QVERIFY(MakeFolder(elsewhere, kUser, 0700));
            QVERIFY(QFile::link(elsewhere, settings) && Own(settings, kOther));
            QCOMPARE(::chmod(Encoded(config).constData(), 0700), 0);
            stay << elsewhere;
        } else if (what.startsWith("root's folder ") || what == "root's folder") {
            QVERIFY(FirstRun(home, *programs_));
            if (what != "root's folder") {
                // Prepared in a Preferences folder of root's beside the home (the test's own).
                QVERIFY(Own(top + "/config", 0));
                QCOMPARE(::chmod(Encoded(top + "/config").constData(), 0755), 0);
                QVERIFY(QDir().rename(settings, top + "/config/Trevindo"));
                settings = top + "/config/Trevindo";
            }
            QVERIFY(QFile::remove(settings + "/.lock"));
            for (const QString& name : QDir(settings).entryList(QDir::Files))
                QVERIFY(Own(settings + '/' + name, 0));
            QVERIFY(Own(settings, 0));
            QCOMPARE(::chmod(Encoded(settings).constData(), 0555), 0);
            stay << settings;
        }
        const auto look = [](const QString& path) {
            return State(path) + ' ' +
                   QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(',');
        };
        QHash<QString, QString> before;
        for (const QString& path : stay)
            before[path] = look(path);
        Untouched untouched;
        for (const QString& path : stay)
            untouched.Watch(path);

        const bool starts = said.isEmpty() || said.first().startsWith("Trevindo: the settings folder");
        ChildProcess copy;
        home.Start(copy, *programs_, false, starts, through, {"unshare", "--user", "--map-root-user"});
        const QString shownSettings = configThere + "/Trevindo";
        for (QString& line : said)
            line.replace("<folder>", shownSettings).replace("<config>", config).replace("<top>", top);
        if (starts) {
            QVERIFY2(Up(copy, *programs_), copy.readAllStandardError().constData());
            QCOMPARE(Terminated(copy), 0);
            QCOMPARE(Said(copy), said);
            QCOMPARE(Standing(settings + "/Trevindo"), QStringLiteral("file, user 65534, mode 600, 1 names"));
            QCOMPARE(Tables(settings + "/Trevindo"), QStringLiteral("7 tables, 0 URLs"));
        } else {
            QVERIFY(copy.waitForFinished(kWaitMs));
            QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
            QCOMPARE(copy.exitCode(), 1);
            QCOMPARE(QString::fromLocal8Bit(copy.readAllStandardError()).trimmed(), said.join('\n'));
        }
        QCOMPARE(untouched.Done(), QStringList());
        // What was theirs, or root's, is as it was: where it was, or set aside.
        for (const QString& path : stay)
            QCOMPARE(look(what == "their settings" ? path + ".from-nobody" : path), before[path]);
    }

    // A read-only settings folder that root prepared (its files root's) starts, runs and hands over as
    // any read-only folder does: nothing of root's is set aside, and the quit says that the preferences
    // cannot be kept there. A lock file there of root's is not the user's to lock: the start says so,
    // and what the lock is instead.
    void aFolderThatRootPreparedStarts_data() {
        QTest::addColumn<bool>("lockFile");
        QTest::newRow("without a lock file") << false;
        QTest::newRow("with a lock file of root's") << true;
    }
    void aFolderThatRootPreparedStarts() {
        QFETCH(bool, lockFile);
        UserHome home;
        QVERIFY(FirstRun(home, *programs_));
        const QString settings = home.Settings();
        if (!lockFile) QVERIFY(QFile::remove(settings + "/.lock"));
        for (const QString& name : QDir(settings).entryList(QDir::Files | QDir::Hidden)) {
            QVERIFY(Own(settings + '/' + name, 0));
            QCOMPARE(::chmod(Encoded(settings + '/' + name).constData(), 0644), 0);
        }
        QVERIFY(Own(settings, 0));
        QCOMPARE(::chmod(Encoded(settings).constData(), 0555), 0);
        ChildProcess first, later;
        home.Start(first, *programs_, false);
        QVERIFY2(Up(first, *programs_), first.readAllStandardError().constData());
        home.Start(later, *programs_, false);
        const QByteArray why = NotHandedOver(later);
        QVERIFY2(why.isEmpty(), why.constData());
        QCOMPARE(Terminated(first), 1);
        QStringList said;
        if (lockFile)
            said
                << "Trevindo: the lock file " + settings +
                       "/.lock is a file of user root, not yours: a name outside the file system is the lock "
                       "instead";
        said << PreferencesNotSavedLine("The file " + settings + "/Preferences.txt", "Permission denied");
        QCOMPARE(Said(first), said);
        QStringList names{"More.txt", "Preferences.txt", "Trevindo"};
        if (lockFile) names.prepend(".lock");
        QCOMPARE(QDir(settings).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), names);
    }
};

TREVINDO_TEST_MAIN(TestSettingsUsers)
#include "test_settings_users.moc"

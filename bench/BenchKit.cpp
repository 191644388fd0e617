/*
 * Supplies the shared machinery of the benchmarks: temporary homes with their own environment, a
 * settings database filled with list rows whose items exist on disk, timed child processes, and
 * text summaries of the figures. A Home gives the paths and the environment that Run or Start pass
 * to a child, and FillLists writes into the database at Home::DatabaseFile before the program is
 * started on it. Run times a child from just before posix_spawn until it is reaped. Start and
 * ReadLine let a caller talk with a child that stays alive, sampled meanwhile by CpuSeconds.
 * Median, Spread and TableRow turn the collected numbers into printed lines.
 */
#include "BenchKit.h"

#include <sqlcipher/sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, read by Home::Environment to build a child's environment from the
// current one.
extern char** environ;

namespace BenchKit {

// The run folder gets owner-only permissions because the XDG base directory rules require that of
// XDG_RUNTIME_DIR. The whole tree goes away with dir_ when the Home is destroyed.
Home::Home() {
    for (const char* folder : {"config", "cache", "data", "Desktop", "items", "run"})
        QDir(dir_.path()).mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(Path(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// An empty relative path gives the home folder itself, which is what the HOME entry of Environment
// uses.
QString Home::Path(const QString& relative) const {
    return relative.isEmpty() ? dir_.path() : QDir(dir_.path()).filePath(relative);
}

QString Home::DatabaseFile() const {
    return Path(QStringLiteral("config/Trevindo/Trevindo"));
}

// Variables of the set win over inherited ones of the same name, and the set goes last. For
// example, an inherited HOME is dropped and replaced by this home's path.
std::vector<std::string> Home::Environment(const std::vector<std::string>& extra) const {
    std::vector<std::string> set = {
        "HOME=" + Path().toStdString(),
        "XDG_CONFIG_HOME=" + Path(QStringLiteral("config")).toStdString(),
        "XDG_CACHE_HOME=" + Path(QStringLiteral("cache")).toStdString(),
        "XDG_DATA_HOME=" + Path(QStringLiteral("data")).toStdString(),
        "XDG_RUNTIME_DIR=" + Path(QStringLiteral("run")).toStdString(),
        std::string("TREVINDO_DB_KEY=") + kKey,
        "TREVINDO_UPDATE_URL=http://127.0.0.1:9/version.txt",
    };
    // A platform the caller already chose is kept. Otherwise children run without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) set.push_back("QT_QPA_PLATFORM=offscreen");
    set.insert(set.end(), extra.begin(), extra.end());
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // The name keeps its '=' so that "HOME=" does not match "HOMEDIR=...". An entry without
        // '=' gives an empty name, which matches every entry of the set, so it is dropped.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        const bool replaced = std::any_of(set.begin(), set.end(), [&](const std::string& s) {
            return s.compare(0, name.size(), name) == 0;
        });
        // An inherited TREVINDO_QUIT_AFTER_PAINT never reaches the child; only `extra` can pass it
        // on.
        if (!replaced && name != "TREVINDO_QUIT_AFTER_PAINT=") environment.push_back(entry);
    }
    environment.insert(environment.end(), set.begin(), set.end());
    return environment;
}

namespace {

// Makes a folder, or an empty file with its parent folders. An existing file is truncated.
bool MakeItem(const QString& path, bool folder) {
    if (folder) return QDir().mkpath(path);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

QString Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return {};
    // Prefers the message sqlite3_exec filled in, falling back to the connection's last error.
    // sqlite3_free accepts a null message.
    const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return text;
}

} // namespace

// Items are made on disk as the rows are inserted, so every address of the Open, Launch and Labels
// lists names something that exists.
QString FillLists(const QString& databaseFile, const QByteArray& key, int rows, const QString& itemsFolder) {
    struct List {
        const char* table;
        char prefix;
        const char* folder; // where its items are made, or null for addresses
        bool folders;
        const char* nameFormat;
    };
    // The prefix letter starts each table's column names, such as fName or aAddress. Only the
    // Labels table ('l') gets the extra lColor column.
    const List lists[] = {{"xFolders", 'f', "Open", true, "Folder %1"},
                          {"xApps", 'a', "Launch", true, "App %1.app"},
                          {"xLabels", 'l', "Labels", false, "File %1.txt"},
                          {"xURLs", 'u', nullptr, false, "Page %1"}};
    // Rows added over time, as a user adds them: ten minutes apart, so every row key differs and a
    // date repeats down a day's rows.
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();

    sqlite3* db = nullptr;
    // The database must already exist, since it is opened without SQLITE_OPEN_CREATE. Creating it
    // falls to the program's first launch.
    if (sqlite3_open_v2(databaseFile.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("cannot open ") + databaseFile;
    }
    // The key has to be set before the first statement, or SQLCipher cannot read the encrypted
    // pages.
    sqlite3_key(db, key.constData(), int(key.size()));
    // One transaction for all four tables. After an error no COMMIT is sent, and closing the
    // connection with the transaction still open leaves the tables as they were.
    QString error = Exec(db, "BEGIN");
    for (const List& list : lists) {
        if (!error.isEmpty()) break;
        error =
            Exec(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(list.table)).toUtf8().constData());
        const QString p(QChar::fromLatin1(list.prefix));
        const QString sql =
            QStringLiteral(
                "INSERT INTO %1 (%2Name, %2Address, %2Enable, theDate, theTime%3) VALUES (?,?,?,?,?%4)")
                .arg(QLatin1String(list.table), p,
                     list.prefix == 'l' ? QStringLiteral(", lColor") : QString(),
                     list.prefix == 'l' ? QStringLiteral(",?") : QString());
        sqlite3_stmt* insert = nullptr;
        if (error.isEmpty() &&
            sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &insert, nullptr) != SQLITE_OK)
            error = QString::fromUtf8(sqlite3_errmsg(db));
        for (int i = 0; i < rows && error.isEmpty(); ++i) {
            const QString name = QString::fromLatin1(list.nameFormat).arg(i);
            QString address = QStringLiteral("http://127.0.0.1:9/page/%1").arg(i);
            if (list.folder) {
                // For example, the Launch list with row 3 gives itemsFolder/Launch/App 3.app, made
                // as a folder.
                address = QDir(itemsFolder).filePath(QString::fromLatin1(list.folder) + u'/' + name);
                if (!MakeItem(address, list.folders)) error = QStringLiteral("cannot make ") + address;
            }
            // With rows = 3, row 0 is dated 1,800 s before now and row 2 600 s before, so the last
            // row comes 10 minutes before the present.
            const QDateTime added = now.addSecs(-qint64(rows - i) * 600);
            const QByteArray date = locale.toString(added.date(), QLocale::ShortFormat).toUtf8();
            const QByteArray time = locale.toString(added.time(), QLocale::LongFormat).toUtf8();
            // The enabled flag alternates from "0" on row 0. The sixth value, a colour from 0 to
            // 7, is bound only for the Labels list.
            const QByteArray texts[] = {name.toUtf8(), address.toUtf8(),         i % 2 ? "1" : "0", date,
                                        time,          QByteArray::number(i % 8)};
            for (int c = 0; c < (list.prefix == 'l' ? 6 : 5); ++c)
                sqlite3_bind_text(insert, c + 1, texts[c].constData(), int(texts[c].size()),
                                  SQLITE_TRANSIENT);
            if (sqlite3_step(insert) != SQLITE_DONE) error = QString::fromUtf8(sqlite3_errmsg(db));
            // Reset lets the same prepared statement take the next row's bindings.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
    }
    if (error.isEmpty()) error = Exec(db, "COMMIT");
    sqlite3_close(db);
    return error;
}

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Monotonic time is not moved by clock changes, so the differences between readings are real
    // durations.
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

namespace {

// The pointers point into `texts`, so it must outlive the returned vector and not change size. The
// trailing null ends an argv or envp array.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The program is taken as a path, because posix_spawn does not search PATH. The child's standard
// output and error become `out` and `err`; -1 is returned if the start fails.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& environment, int out, int err) {
    std::vector<std::string> argvTexts = {program};
    argvTexts.insert(argvTexts.end(), args.begin(), args.end());
    // The environment is copied because Pointers needs writable strings.
    std::vector<std::string> envTexts = environment;
    std::vector<char*> argv = Pointers(argvTexts), envp = Pointers(envTexts);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A pipe whose ends are not inherited by children (posix_spawn's dup2 clears that flag on 1 and 2).
bool Pipe(int fds[2]) {
    return pipe2(fds, O_CLOEXEC) == 0;
}

} // namespace

pid_t Start(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& environment, int* out) {
    int fds[2];
    if (!Pipe(fds)) return -1;
    const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Standard error goes to /dev/null so that a child writing much to it never blocks on a pipe
    // nobody reads.
    const pid_t pid = Spawn(program, args, environment, fds[1], devnull);
    // The parent closes its write end, so that the reader sees end of file once the child has
    // exited.
    close(fds[1]);
    close(devnull);
    *out = fds[0];
    return pid;
}

bool ReadLine(int fd, std::string& line, int limitSeconds) {
    line.clear();
    // The limit covers the whole line, not each character.
    const long long deadline = MonotonicNs() + limitSeconds * 1000000000LL;
    char c;
    while (true) {
        pollfd p{fd, POLLIN, 0};
        // Milliseconds left, rounded down and never negative. Past the deadline poll gets 0 and
        // returns at once, so only output already waiting is still read.
        const int left = int(std::max(0LL, (deadline - MonotonicNs()) / 1000000));
        if (poll(&p, 1, left) <= 0) return false;
        const ssize_t n = read(fd, &c, 1);
        if (n <= 0) return false;
        if (c == '\n') return true;
        line += c;
    }
}

Finished Run(const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::string>& environment, int limitSeconds) {
    Finished result;
    int out[2], err[2];
    if (!Pipe(out)) return result;
    if (!Pipe(err)) {
        close(out[0]);
        close(out[1]);
        return result;
    }
    result.spawnedNs = MonotonicNs();
    const pid_t pid = Spawn(program, args, environment, out[1], err[1]);
    close(out[1]);
    close(err[1]);
    // The limit counts from the spawn, covering start-up and all output.
    const long long deadline = result.spawnedNs + limitSeconds * 1000000000LL;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    // A failed spawn skips reading, returning a result with ok false and spawnedNs set.
    int open = pid > 0 ? 2 : 0;
    bool killed = false;
    while (open > 0) {
        const int left = int(std::max(0LL, (deadline - MonotonicNs()) / 1000000));
        // Both pipes are drained together, so a child filling one of them while the other is
        // waited on cannot stall.
        if (poll(fds, 2, left) <= 0) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !fds[i].revents) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? result.output : result.errors).append(buffer, size_t(n));
            } else {
                // poll ignores a negative descriptor, so a pipe at its end or in error drops out
                // of later rounds.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    close(out[0]);
    close(err[0]);
    if (pid <= 0) return result;
    int status = 0;
    rusage usage{};
    // Reaping also fills in the child's resource usage. EINTR only means the wait was interrupted,
    // so it is retried.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.exitedNs = MonotonicNs();
    // On Linux ru_maxrss is in KiB.
    result.maxRssKiB = usage.ru_maxrss;
    result.ok = !killed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

double CpuSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name may hold spaces; the fields counted here come after its closing parenthesis.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    // Skips ") " so that the first field read is field 3 of the stat line. The count reaches utime
    // at 14 and stime at 15.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    // The times are in clock ticks. For example, 250 ticks at 100 ticks per second give 2.5 s. A
    // process that has gone yields an empty text and -1.
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // For example, {1, 3, 5, 7} gives (3 + 5) / 2 = 4, and {1, 3, 5} gives 3.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString Spread(std::vector<double> values, int decimals) {
    if (values.empty()) return QStringLiteral("no values");
    std::sort(values.begin(), values.end());
    // The quartiles as the medians of the lower and upper halves.
    const auto half = std::max<std::ptrdiff_t>(std::ptrdiff_t(values.size()) / 2, 1);
    const double lower = Median(std::vector<double>(values.begin(), values.begin() + half));
    const double upper = Median(std::vector<double>(values.end() - half, values.end()));
    return QStringLiteral("min %1, quartiles %2-%3, max %4")
        .arg(values.front(), 0, 'f', decimals)
        .arg(lower, 0, 'f', decimals)
        .arg(upper, 0, 'f', decimals)
        .arg(values.back(), 0, 'f', decimals);
}

QString FileSystemOf(const QString& path) {
    const std::string target = QFileInfo(path).canonicalFilePath().toStdString();
    std::ifstream mounts("/proc/self/mounts");
    std::string device, point, type, rest, best = "?";
    size_t bestLength = 0;
    while (mounts >> device >> point >> type && std::getline(mounts, rest)) {
        // A mount point counts only when it ends at a path boundary, so /home covers /home/x but
        // not /homework.
        const bool under = target.compare(0, point.size(), point) == 0 &&
                           (point == "/" || target.size() == point.size() || target[point.size()] == '/');
        // The longest matching mount point wins. On a tie the later line wins, the mount made over
        // the earlier one. Without any match the result is "?".
        if (under && point.size() >= bestLength) {
            best = type;
            bestLength = point.size();
        }
    }
    return QString::fromStdString(best);
}

// The fields are tab-separated after "TABLE", so none of them may hold a tab or a line break.
void TableRow(const QString& what, const QString& figure, const QString& anchor, const QString& ratio,
              const QString& goal) {
    std::printf("TABLE\t%s\t%s\t%s\t%s\t%s\n", qPrintable(what), qPrintable(figure), qPrintable(anchor),
                qPrintable(ratio), qPrintable(goal));
    // Flushed at once so that the line is out before any later output or crash, even when stdout
    // is a pipe.
    std::fflush(stdout);
}

} // namespace BenchKit

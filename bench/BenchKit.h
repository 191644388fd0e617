#pragma once

// What the benchmarks share: temporary homes for the program, a settings database filled with list
// rows whose items exist, child processes timed from exec with their peak memory and CPU time, and
// the summary lines that bench/run.sh gathers into its table.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <string>
#include <sys/types.h>
#include <vector>

namespace BenchKit {

// The key every benchmark gives the program (through TREVINDO_DB_KEY) and uses for its own reads.
inline constexpr char kKey[] = "bench-key: not the build's key";

// A temporary home for a child process: its own config, cache, data, runtime and Desktop folders.
class Home {
public:
    Home();
    QString Path(const QString& relative = {}) const;
    // The program's settings database in this home's Preferences folder.
    QString DatabaseFile() const;
    // The current environment with this home's folders, the benchmark key, an update address that
    // nobody answers, the offscreen platform unless another is set, and the given extra variables.
    std::vector<std::string> Environment(const std::vector<std::string>& extra = {}) const;

private:
    QTemporaryDir dir_;
};

// Replaces the rows of the four list tables with `rows` rows each, in one transaction. The items exist
// under `itemsFolder`: folders for the Open list, ".app" folders for the Launch list, files for the
// Labels list; the URLs list holds loopback addresses. Returns the error text, empty on success.
QString FillLists(const QString& databaseFile, const QByteArray& key, int rows, const QString& itemsFolder);

long long MonotonicNs();

struct Finished {
    bool ok = false;         // exited with status 0 within the time limit
    long long spawnedNs = 0; // monotonic time just before the child was started
    long long exitedNs = 0;  // monotonic time at which it was reaped
    long maxRssKiB = 0;      // peak resident memory of the child
    std::string output;      // what it wrote to standard output
    std::string errors;      // what it wrote to standard error
};

// Starts the program with argv and the environment (posix_spawn, nothing of this process copied),
// reads its output to the end and reaps it with its resource usage. A child still running after
// `limitSeconds` is killed.
Finished Run(const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::string>& environment, int limitSeconds = 30);

// Starts a child whose standard output comes to *out (read end, to close by the caller).
pid_t Start(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& environment, int* out);
// Reads one line of a child's output; false at its end or after `limitSeconds`.
bool ReadLine(int fd, std::string& line, int limitSeconds);
// User and system CPU time that the running process has used so far, all its threads.
double CpuSeconds(pid_t pid);

double Median(std::vector<double> values);
// How far the values spread around their median, as "min A, quartiles B-C, max D".
QString Spread(std::vector<double> values, int decimals = 1);
// The type of file system that holds the path ("ext4", "tmpfs", ...), to print beside disk figures.
QString FileSystemOf(const QString& path);
// One row of the summary table: what was measured, its figure, the anchor's, their ratio and the goal.
void TableRow(const QString& what, const QString& figure, const QString& anchor, const QString& ratio,
              const QString& goal);

} // namespace BenchKit

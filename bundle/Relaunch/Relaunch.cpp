// The bundle's relaunch helper ("Relaunch.app" in the Resources folder).
//
//   Relaunch <process id> <settings folder> <program> [argument ...]
//
// The running program starts it just before it quits. It waits until that instance has ended (its
// process is gone, or the one-instance lock file in the settings folder is free), for at most about
// ten seconds, and then becomes the program: the program is started exactly once, in place of this helper,
// with the arguments given and the environment inherited. No shell is involved.
//
// Plain C++ and POSIX only: it must start fast and must not load the program's libraries.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// True while the process runs. A process that has ended but was not yet collected by its parent
// (a zombie) counts as ended: it can no longer touch the preferences.
bool Running(pid_t pid) {
    if (kill(pid, 0) != 0 && errno == ESRCH) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!stat || !std::getline(stat, line)) return true;
    // The state follows the command name, which is in parentheses and may itself hold blanks.
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

// Whether nobody holds the one-instance lock file any more. Taken and let go at once: the program
// started next takes it for itself.
bool Free(int lock) {
    if (flock(lock, LOCK_EX | LOCK_NB) != 0) return false;
    flock(lock, LOCK_UN);
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <process id> <settings folder> <program> [argument ...]\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    const long pid = std::strtol(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0' || pid <= 0) {
        std::fprintf(stderr, "Relaunch: not a process id: %s\n", argv[1]);
        return 2;
    }
    // A lock file that cannot be opened (an instance that locked otherwise), or that is not the user's
    // own file, leaves the process alone to wait for. Open for writing, as a network file system needs
    // for the lock the instance takes, and without waiting: a file of another user's there may carry a
    // lease, which would hold the open for as long as the system lets its holder take to give it up.
    const std::string lockFile = std::string(argv[2]) + "/.lock";
    int lock = open(lockFile.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat opened;
    if (lock >= 0 && (fstat(lock, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != geteuid())) {
        close(lock);
        lock = -1;
    }

    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(10);
    while (steady_clock::now() < deadline) {
        if (!Running(static_cast<pid_t>(pid))) break;
        if (lock >= 0 && Free(lock)) break;
        std::this_thread::sleep_for(milliseconds(50));
    }

    if (lock >= 0) close(lock);
    execv(argv[3], argv + 3);
    std::fprintf(stderr, "Relaunch: cannot start %s: %s\n", argv[3], std::strerror(errno));
    return 127;
}

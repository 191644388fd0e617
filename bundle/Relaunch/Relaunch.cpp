// The bundle's relaunch helper ("Relaunch.app" in the Resources folder).
//
//   Relaunch <process id> <lock file> <program> [argument ...]
//
// The running program starts it just before it quits. It waits until that instance has ended (its
// process is gone, or its one-instance lock file has been removed), for at most about ten seconds, and
// then becomes the program: the program is started exactly once, in place of this helper, with the
// arguments given and the environment inherited. No shell is involved.
//
// Plain C++ and POSIX only: it must start fast and must not load the program's libraries.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <signal.h>
#include <string>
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

bool Exists(const char* path) {
    struct stat info;
    return path[0] != '\0' && stat(path, &info) == 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <process id> <lock file> <program> [argument ...]\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    const long pid = std::strtol(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0' || pid <= 0) {
        std::fprintf(stderr, "Relaunch: not a process id: %s\n", argv[1]);
        return 2;
    }
    const char* lock = argv[2];
    const bool watchLock = Exists(lock);

    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(10);
    while (steady_clock::now() < deadline) {
        if (!Running(static_cast<pid_t>(pid))) break;
        if (watchLock && !Exists(lock)) break;
        std::this_thread::sleep_for(milliseconds(50));
    }

    execv(argv[3], argv + 3);
    std::fprintf(stderr, "Relaunch: cannot start %s: %s\n", argv[3], std::strerror(errno));
    return 127;
}

#include "platform/Spawn.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TREVINDO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TREVINDO_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef TREVINDO_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

// The code that the child runs before its program starts. It runs on a stack of its own inside our
// frame, in our memory: AddressSanitizer's instrumentation would mark its frames in the sanitizer's
// books (which it shares with us) as it enters them and unmark them only on returning, which it never
// does (it ends in exec or _exit), and our next calls there would be reported as overflows. So no
// sanitizer instruments it; the C library calls it makes only read those books.
#define CHILD_CODE __attribute__((no_sanitize("address", "undefined")))

extern char** environ;

namespace {

using Spawning::Kind;

// The program and its arguments as the C library takes them; the texts live as long as the object.
class Argv {
public:
    Argv(const QString& program, const QStringList& arguments) {
        texts_.reserve(size_t(arguments.size()) + 1);
        texts_.push_back(QFile::encodeName(program));
        for (const QString& argument : arguments)
            texts_.push_back(QFile::encodeName(argument));
        for (QByteArray& text : texts_)
            pointers_.push_back(text.data());
        pointers_.push_back(nullptr);
    }
    const char* Program() const { return pointers_.front(); }
    char* const* Pointers() const { return pointers_.data(); }

private:
    std::vector<QByteArray> texts_;
    std::vector<char*> pointers_;
};

// Where the program may be, in the order tried: the path itself when it has a slash, otherwise each
// folder of PATH (an empty entry being the current folder), as a shell looks.
std::vector<QByteArray> Candidates(const QByteArray& program, bool* searched) {
    *searched = !program.contains('/');
    if (!*searched) return {program};
    if (program.isEmpty()) return {};
    const QByteArray path = qEnvironmentVariableIsSet("PATH") ? qgetenv("PATH") : QByteArray("/bin:/usr/bin");
    std::vector<QByteArray> candidates;
    for (const QByteArray& folder : path.split(':'))
        candidates.push_back(folder.isEmpty() ? program : folder + '/' + program);
    return candidates;
}

// What the child does between its creation and its program's start. It shares this process's memory
// while the thread that made it waits (see ChildSharesMemory), so it only makes system calls and
// writes nothing but `error`.
struct ChildPlan {
    const char* const* candidates;
    size_t candidateCount;
    bool searched;
    char* const* argv;
    char* const* environment;
    Kind kind;
    int output;
    int error;
    int report; // where a child that is a copy of this process tells its error, -1 for one that shares it
};

// Reads the 64 signal bits that follow `field` in the kernel's status text.
CHILD_CODE bool SignalBits(const char* text, const char* field, uint64_t* bits) {
    const size_t length = strlen(field);
    for (const char* line = text; line; line = strchr(line, '\n')) {
        if (*line == '\n') ++line;
        if (strncmp(line, field, length) != 0) continue;
        uint64_t value = 0;
        int digits = 0;
        for (const char* c = line + length; digits < 16; ++c, ++digits) {
            const int digit = *c >= '0' && *c <= '9' ? *c - '0' : *c >= 'a' && *c <= 'f' ? *c - 'a' + 10 : -1;
            if (digit < 0) break;
            value = value << 4 | uint64_t(digit);
        }
        *bits |= value;
        return digits == 16;
    }
    return false;
}

// The signals that the child sets back to their default action: those with a handler of ours (which
// must never run in the child, on memory it shares with us) and those we ignore (which the program
// started must not inherit). Read from the kernel's account of the child itself, three system calls
// where asking about every signal takes sixty-four; every signal where that account cannot be read.
CHILD_CODE uint64_t SignalsToReset() {
    char text[4096];
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ~uint64_t(0);
    const ssize_t size = read(fd, text, sizeof text - 1);
    close(fd);
    if (size <= 0) return ~uint64_t(0);
    text[size] = '\0';
    uint64_t bits = 0;
    if (!SignalBits(text, "SigIgn:\t", &bits) || !SignalBits(text, "SigCgt:\t", &bits)) return ~uint64_t(0);
    return bits;
}

[[noreturn]] CHILD_CODE void ChildFailed(ChildPlan& plan, int error) {
    plan.error = error;
    if (plan.report >= 0)
        while (write(plan.report, &error, sizeof error) < 0 && errno == EINTR) {
        }
    _exit(127);
}

CHILD_CODE int ChildMain(void* data) {
    ChildPlan& plan = *static_cast<ChildPlan*>(data);
    const uint64_t reset = SignalsToReset();
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG && signal <= 64; ++signal)
        if ((reset >> (signal - 1) & 1) && signal != SIGKILL && signal != SIGSTOP)
            sigaction(signal, &byDefault, nullptr); // refused for the two the C library keeps to itself
    if ((plan.kind == Kind::Waited ? setpgid(0, 0) : setsid()) < 0) ChildFailed(plan, errno);
    if (plan.output == STDOUT_FILENO) {
        if (fcntl(STDOUT_FILENO, F_SETFD, 0) < 0) ChildFailed(plan, errno);
    } else if (plan.output >= 0 && dup2(plan.output, STDOUT_FILENO) < 0) {
        ChildFailed(plan, errno);
    }
    close(STDIN_FILENO); // the lowest free descriptor: /dev/null opens as the input
    const int input = open("/dev/null", O_RDONLY);
    if (input < 0 || (input != STDIN_FILENO && dup2(input, STDIN_FILENO) < 0)) ChildFailed(plan, errno);
#ifdef __GLIBC__
#if __GLIBC_PREREQ(2, 34)
    // Descriptors opened without close-on-exec by a library (a database, a socket) stay ours; the
    // report closes itself when the program starts.
    if (plan.report > STDERR_FILENO + 1) close_range(STDERR_FILENO + 1, plan.report - 1, 0);
    closefrom((plan.report > STDERR_FILENO ? plan.report : STDERR_FILENO) + 1);
#endif
#endif
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // As a shell searches PATH: a folder where the program is missing or may not be run is passed
    // over; a program that was found but cannot run (not a program at all) ends the search.
    int error = ENOENT;
    bool denied = false;
    for (size_t i = 0; i < plan.candidateCount; ++i) {
        execve(plan.candidates[i], plan.argv, plan.environment);
        error = errno;
        if (!plan.searched) break;
        if (error == EACCES) {
            denied = true;
        } else if (error != ENOENT && error != ENOTDIR && error != ESTALE && error != ENODEV &&
                   error != ETIMEDOUT) {
            denied = false;
            break;
        }
    }
    ChildFailed(plan, denied ? EACCES : error);
}

// Whether the child may share this process's memory until its program starts. Valgrind makes such a
// child a copy of this process, where the error that the child writes never reaches us: under valgrind
// the child is a copy from the start, which tells its error through a pipe.
bool ChildSharesMemory() {
#ifdef RUNNING_ON_VALGRIND
    return !RUNNING_ON_VALGRIND;
#else
    return true;
#endif
}

// Starts the child as a copy of this process (fork). It tells a start that failed through a pipe that
// the start of its program closes. Returns its process id, or -1; `error` is the start's error number.
pid_t StartCopy(ChildPlan& plan, int* error) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        *error = errno;
        return -1;
    }
    plan.report = report[1];
    const pid_t child = fork();
    if (child == 0) ChildMain(&plan);
    *error = child < 0 ? errno : 0;
    close(report[1]);
    if (child > 0) {
        int told = 0;
        ssize_t size;
        do
            size = read(report[0], &told, sizeof told);
        while (size < 0 && errno == EINTR);
        if (size == sizeof told) *error = told;
    }
    close(report[0]);
    return child;
}

// Room for the child's few calls, with a wide margin (a first call through the dynamic linker saves
// every register on the stack); it lives in the spawning thread's frame, which waits meanwhile.
constexpr size_t kChildStack = 64 * 1024;

} // namespace

namespace Spawning {

int Spawn(const QString& program, const QStringList& arguments, Kind kind, int output, pid_t* pid,
          const QList<QByteArray>& added) {
    const Argv argv(program, arguments);
    // This process's environment, and what the caller adds for this child alone.
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.push_back(*entry);
    std::vector<QByteArray> addedTexts(added.begin(), added.end());
    for (QByteArray& text : addedTexts)
        environment.push_back(text.data());
    environment.push_back(nullptr);
    bool searched = false;
    const std::vector<QByteArray> candidates = Candidates(QByteArray(argv.Program()), &searched);
    std::vector<const char*> paths;
    for (const QByteArray& candidate : candidates)
        paths.push_back(candidate.constData());
    ChildPlan plan{
        paths.data(), paths.size(), searched, argv.Pointers(), environment.data(), kind, output, 0, -1};

    // No handler of ours may run in the child before it has set them all back.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pid_t child;
    int error;
    if (ChildSharesMemory()) {
        alignas(16) char stack[kChildStack];
        child = clone(ChildMain, stack + sizeof stack, CLONE_VM | CLONE_VFORK | SIGCHLD, &plan);
        error = child < 0 ? errno : plan.error;
#ifdef TREVINDO_ADDRESS_SANITIZER
        ASAN_UNPOISON_MEMORY_REGION(stack, sizeof stack); // should a call of the child's have marked it
#endif
    } else {
        child = StartCopy(plan, &error);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (child > 0 && error) // it has ended, having started nothing
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    if (error) return error;
    *pid = child;
    return 0;
}

} // namespace Spawning

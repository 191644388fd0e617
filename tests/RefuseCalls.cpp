// Runs a program with some of its system calls refused, as a system where they fail would: each
// option names a call and what it returns instead, an error (its name, or its number) or 0, a success
// that does nothing. What the program starts inherits the same; the program is found as a shell
// finds it.
//
//   refuse-calls [--flock=<error>] [--netlink=<error>] [--fchmod=<error>] [--noreplace=<error>] --
//                <program> [argument ...]
//
//   --flock    flock(), as on a network file system without a lock service (ENOLCK)
//   --netlink  socket() of the netlink family, as where the kernel's socket listing is not allowed
//              (EACCES): its sockets cannot be listed, nor their owners named
//   --fchmod   fchmod(), as on a file system that keeps no modes: one that refuses the change (a FAT
//              mount: ENOSYS through FUSE, EPERM in the kernel's own), or one that says it made it (0:
//              it succeeds, and nothing changes)
//   --noreplace  a rename that must not replace what is at the new name (renameat2() with
//              RENAME_NOREPLACE), as on a file system that cannot do it (EINVAL); other renames run
//
// Exits with 2 on a wrong command line, 3 where this system cannot filter a process's calls.

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#if defined(__x86_64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "no call filter for this architecture"
#endif

namespace {

int Usage(const char* self) {
    std::fprintf(stderr,
                 "usage: %s [--flock=<error>] [--netlink=<error>] [--fchmod=<error>] "
                 "[--noreplace=<error>] -- <program> [argument ...]\n",
                 self);
    return 2;
}

// An error's number from its name or its number ("0" for a success); -1 for anything else.
int ErrorNumber(const char* text) {
    static const struct {
        const char* name;
        int number;
    } kNamed[] = {{"ENOLCK", ENOLCK}, {"EACCES", EACCES}, {"EPERM", EPERM},   {"EROFS", EROFS},
                  {"ENOSYS", ENOSYS}, {"EIO", EIO},       {"ENOMEM", ENOMEM}, {"EAFNOSUPPORT", EAFNOSUPPORT},
                  {"EINVAL", EINVAL}};
    for (const auto& named : kNamed)
        if (std::strcmp(text, named.name) == 0) return named.number;
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    return *text && !*end && number >= 0 && number <= SECCOMP_RET_DATA ? int(number) : -1;
}

} // namespace

int main(int argc, char* argv[]) {
    // What each call returns instead of running; -1 where it runs.
    int flock = -1, netlink = -1, fchmod = -1, noreplace = -1;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const char* option = argv[i];
        const char* value = std::strchr(option, '=');
        if (!value) return Usage(argv[0]);
        const std::size_t length = std::size_t(value - option);
        int* refused = length == 7 && std::strncmp(option, "--flock", length) == 0        ? &flock
                       : length == 9 && std::strncmp(option, "--netlink", length) == 0    ? &netlink
                       : length == 8 && std::strncmp(option, "--fchmod", length) == 0     ? &fchmod
                       : length == 11 && std::strncmp(option, "--noreplace", length) == 0 ? &noreplace
                                                                                          : nullptr;
        if (!refused || (*refused = ErrorNumber(value + 1)) < 0) return Usage(argv[0]);
    }
    if (i + 1 >= argc) return Usage(argv[0]);

    // Calls of another architecture than this one's run: the program is of this one.
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    const auto refuse = [&filter](unsigned call, int returned) {
        if (returned < 0) return;
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | unsigned(returned)));
    };
    refuse(SYS_flock, flock);
    refuse(SYS_fchmod, fchmod);
    if (netlink >= 0) {
        // socket()'s first argument, the family: an int, the low half of the argument on these
        // little-endian architectures. Other calls, and sockets of other families, go on to the end.
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_socket, 0, 3));
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])));
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AF_NETLINK, 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | unsigned(netlink)));
    }
    if (noreplace >= 0) {
        // renameat2()'s fifth argument, its flags: RENAME_NOREPLACE is their lowest bit.
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 3));
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])));
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, 1, 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | unsigned(noreplace)));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));

    sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        std::perror("refuse-calls: the calls cannot be filtered");
        return 3;
    }
    execvp(argv[i + 1], argv + i + 1);
    std::perror("refuse-calls: the program cannot be started");
    return 127;
}

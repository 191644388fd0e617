#include "platform/EngineFiles.h"

#include "platform/HeldFolder.h"
#include "platform/SafeFile.h"

#include <sqlcipher/sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace EngineFiles {

namespace {

// How often a call judges again what someone keeps putting at a name before it gives up.
constexpr int kAttempts = 8;

// A path in the held folder: the folder, and the item's name in it (or a path below it).
struct Routed {
    std::shared_ptr<HeldFolder> held;
    QByteArray rest;
    int Folder() const { return held->Descriptor(); }
    // Where it is, for an *at call on the folder.
    const char* At() const { return rest.isEmpty() ? "." : rest.constData(); }
    // An item right in the folder, which the rule judges; the folder itself and what lies below it are
    // reached as they are.
    bool Named() const { return !rest.isEmpty() && !rest.contains('/'); }
    SafeFile::Item Item() const {
        return {Folder(), rest, held->Path() + u'/' + QString::fromLocal8Bit(rest)};
    }
};

Routed Route(const char* path) {
    Routed routed;
    routed.held = HeldFolder::Holding(QByteArray(path), &routed.rest);
    return routed;
}

// What stands at the name, judged by the start's rule.
enum class Judged { Usable, SetAside, Failed };
Judged Judge(const Routed& routed) {
    if (!routed.Named()) return Judged::Usable;
    const SafeFile::Item item = routed.Item();
    const std::optional<SafeFile::SetAside> set = SafeFile::SetAsideUnusable(item, NamesAt(routed.rest));
    if (!set) return Judged::Usable;
    if (set->error) {
        errno = set->error;
        return Judged::Failed;
    }
    SafeFile::SayAside(item, *set);
    return Judged::SetAside;
}

int OpenNamed(const Routed& routed, int flags, mode_t mode) {
    const int folder = routed.Folder();
    const char* name = routed.rest.constData();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        struct stat there {};
        if (::fstatat(folder, name, &there, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !(flags & O_CREAT)) return -1;
            // Made by this call, or not at all: never opened where someone put something meanwhile.
            const int fd = ::openat(folder, name, flags | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd >= 0 || errno != EEXIST) return fd;
            continue;
        }
        // Judged before it is opened, so that nothing of another user's is ever opened.
        if (Judge(routed) == Judged::Failed) return -1;
        struct stat now {};
        if (::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) != 0 || !SafePath::Same(now, there))
            continue; // set aside
        if (S_ISLNK(there.st_mode)) {
            errno = ELOOP; // the user's own link: the engine writes through none
            return -1;
        }
        if (!S_ISREG(there.st_mode)) {
            errno = S_ISDIR(there.st_mode) ? EISDIR : ENXIO;
            return -1;
        }
        // Never waiting on a lease, and never anything but what was judged.
        const int fd =
            ::openat(folder, name, (flags & ~(O_CREAT | O_EXCL)) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT || errno == ELOOP || errno == EWOULDBLOCK) continue;
            return -1;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && SafePath::Same(opened, there) && S_ISREG(opened.st_mode) &&
            !SafeFile::Unusable(opened, NamesAt(routed.rest))) {
            if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// The system's own open, but through no link at the name: a folder, which the engine opens only to
// sync it, is still reached through one.
int OpenWithoutLinks(const char* path, int flags, mode_t mode) {
    const int fd = ::open(path, flags | O_NOFOLLOW, mode);
    if (fd >= 0 || errno != ELOOP || (flags & (O_ACCMODE | O_CREAT)) != O_RDONLY) return fd;
    return ::open(path, flags | O_DIRECTORY, mode);
}

int OpenCall(const char* path, int flags, int mode) {
    return Open(path, flags, mode_t(mode));
}

int StatCall(const char* path, struct stat* st) {
    return Stat(path, st);
}

int LstatCall(const char* path, struct stat* st) {
    const Routed routed = Route(path);
    if (!routed.held) return ::lstat(path, st);
    if (Judge(routed) == Judged::Failed) return -1;
    return ::fstatat(routed.Folder(), routed.At(), st, AT_SYMLINK_NOFOLLOW);
}

int AccessCall(const char* path, int mode) {
    const Routed routed = Route(path);
    if (!routed.held) return ::access(path, mode);
    if (Judge(routed) == Judged::Failed) return -1;
    return ::faccessat(routed.Folder(), routed.At(), mode, 0);
}

ssize_t ReadlinkCall(const char* path, char* buffer, size_t size) {
    const Routed routed = Route(path);
    if (!routed.held) return ::readlink(path, buffer, size);
    return ::readlinkat(routed.Folder(), routed.At(), buffer, size);
}

// Removes what the engine means to remove: its own file at the name, the user's or root's with one name.
// Anything else that stands there now (another user's, put there since) is set aside rather than
// deleted, and the name is free as the engine expects.
int UnlinkCall(const char* path) {
    const Routed routed = Route(path);
    if (!routed.held) return ::unlink(path);
    switch (Judge(routed)) {
    case Judged::Failed:
        return -1;
    case Judged::SetAside:
        return 0;
    case Judged::Usable:
        break;
    }
    return ::unlinkat(routed.Folder(), routed.At(), 0);
}

} // namespace

int Open(const char* path, int flags, mode_t mode) {
    const Routed routed = Route(path);
    if (!routed.held) return OpenWithoutLinks(path, flags, mode);
    if (routed.Named()) return OpenNamed(routed, flags, mode);
    if (routed.rest.isEmpty())
        return ::openat(routed.Folder(), ".", (flags & ~(O_CREAT | O_EXCL)) | O_DIRECTORY | O_CLOEXEC);
    return ::openat(routed.Folder(), routed.rest.constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

int Stat(const char* path, struct stat* st) {
    const Routed routed = Route(path);
    if (!routed.held) return ::stat(path, st);
    if (Judge(routed) == Judged::Failed) return -1;
    return ::fstatat(routed.Folder(), routed.At(), st, 0);
}

SafeFile::Names NamesAt(const QByteArray& name) {
    return name.endsWith("-journal") || name.endsWith("-wal") || name.endsWith("-shm")
               ? SafeFile::Names::One
               : SafeFile::Names::OwnMay;
}

void Install() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        if (!vfs || vfs->iVersion < 3 || !vfs->xSetSystemCall) return;
        const auto set = [vfs](const char* name, auto call) {
            vfs->xSetSystemCall(vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(call));
        };
        set("open", &OpenCall);
        set("stat", &StatCall);
        set("lstat", &LstatCall);
        set("access", &AccessCall);
        set("readlink", &ReadlinkCall);
        set("unlink", &UnlinkCall);
    });
}

} // namespace EngineFiles

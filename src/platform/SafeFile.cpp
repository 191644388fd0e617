#include "platform/SafeFile.h"

#include "platform/LockHolders.h"
#include "platform/SafePath.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

namespace {

using SafePath::Descriptor;

// The folder part of an item's path as the user knows it.
QString FolderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Walks from the item's folder to what its name leads to, by SafePath's rule.
SafePath::Place Follow(const Item& item) {
    return SafePath::Walk(item.folder, FolderOf(item.shown), item.name);
}

// Six letters or digits that nobody can guess.
QByteArray RandomLetters() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray text;
    for (int i = 0; i < 6; ++i)
        text += letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)];
    return text;
}

// Whether the system lets a user give a file a new name only where they may read and write it anyway
// (its hard-link protection), so that another user cannot have linked a file of the user's to where a
// write of the program's would reach it. Unknown counts as off.
bool HardLinksProtected() {
    static const bool protectedLinks = [] {
        QFile setting(QStringLiteral("/proc/sys/fs/protected_hardlinks"));
        return setting.open(QIODevice::ReadOnly) && setting.readAll().trimmed() == "1";
    }();
    return protectedLinks;
}

// Where the text goes: the file itself, or the file that a link leads to.
struct Target {
    Descriptor folder;
    QByteArray name;
    QString shown;
    mode_t mode = 0600;   // that of the user's own file replaced; the user's alone for any other
    bool mayWrite = true; // false for a file there that the user may not write
};

Target Resolve(const Item& item) {
    Target target{Descriptor(::fcntl(item.folder, F_DUPFD_CLOEXEC, 0)), item.name, item.shown};
    struct stat st {};
    SafePath::Place place = Follow(item);
    if (place.Reached() && place.exists && S_ISREG(place.item.st_mode)) {
        st = place.item;
        // A link followed to its file: that file is written, and named by its real folder.
        struct stat folder {
        }, reached{};
        const bool itself = place.name == item.name && ::fstat(item.folder, &folder) == 0 &&
                            ::fstat(place.folder.get(), &reached) == 0 && SafePath::Same(folder, reached);
        if (!itself) {
            target.shown = SafePath::RealPath(place.folder.get()) + u'/' + QFile::decodeName(place.name);
            target.folder = std::move(place.folder);
            target.name = place.name;
        }
    } else if (::fstatat(item.folder, item.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return target; // nothing there: a new file
    }
    if (S_ISREG(st.st_mode)) {
        // Another user's file (in a folder that others may write) gives nothing of its own to the
        // user's: what replaces it is the user's alone.
        if (st.st_uid == ::geteuid()) target.mode = st.st_mode & 0777;
        // The rename needs only the folder's permission: a file that the user may not write (another
        // user's, or one made read-only to keep it as it is) would otherwise be replaced behind its
        // back. One without its owner's write permission is left alone even by the superuser, whom
        // the system lets write anything.
        target.mayWrite = (st.st_mode & S_IWUSR) &&
                          ::faccessat(target.folder.get(), target.name.constData(), W_OK, AT_EACCESS) == 0;
    }
    return target;
}

// A new file beside the target, opened for writing: created by this call (never an existing item, never
// through a link) and, whatever the umask, readable by the user alone from its first byte.
int OpenTemporary(const Target& target, QByteArray* name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = target.name + '.' + RandomLetters();
        const int fd = ::openat(target.folder.get(), candidate.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) *name = candidate;
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR) continue;
        if (written == 0) errno = ENOSPC; // nothing taken: the disk is full
        if (written <= 0) return false;
        data += written;
        left -= written;
    }
    return true;
}

// Gives the new file the old one's permissions. A file system that keeps no modes of its own (a FAT
// mount, a network share) refuses the change, each in its own words (ENOSYS, EPERM, EACCES): the file
// then keeps the mode that it was given, which does as well where it lets nobody do more than the old
// one let them (no bit that the old mode lacks). False, with the refusal's error, otherwise.
bool TakeMode(int fd, mode_t mode) {
    if (::fchmod(fd, mode) == 0) return true;
    const int refused = errno;
    struct stat made {};
    if (::fstat(fd, &made) == 0 && (made.st_mode & 07777 & ~mode) == 0) return true;
    errno = refused;
    return false;
}

// The rename is on the disk only once the folder is: done where the system allows, never required.
void SyncFolder(int folder) {
    const Descriptor open(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (open.valid()) ::fsync(open.get());
}

QString OfUser(uid_t owner) {
    return QStringLiteral(" of user %1").arg(LockHolders::UserName(owner));
}

} // namespace

bool Replace(const Item& item, const QByteArray& bytes, Refusal* refusal) {
    const Target target = Resolve(item);
    // What refused, and the system's reason; the error number is taken before anything else can
    // change it.
    const auto refused = [refusal, &target](bool folder, int error) {
        if (refusal)
            *refusal = {folder ? FolderOf(target.shown) : target.shown, folder,
                        QString::fromLocal8Bit(std::strerror(error))};
        return false;
    };
    if (!target.folder.valid()) return refused(true, errno);
    if (!target.mayWrite) return refused(false, EACCES);
    QByteArray temporary;
    const int fd = OpenTemporary(target, &temporary);
    if (fd < 0) return refused(true, errno);
    // Every step is checked: the old file is replaced only by one that is whole on the disk, and that has
    // the old one's permissions, or none that it lacks.
    bool written =
        WriteAll(fd, bytes) && (target.mode == 0600 || TakeMode(fd, target.mode)) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    const int folder = target.folder.get();
    if (written && ::renameat(folder, temporary.constData(), folder, target.name.constData()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlinkat(folder, temporary.constData(), 0);
        return refused(false, error);
    }
    SyncFolder(folder);
    return true;
}

std::optional<QByteArray> Read(const Item& item, qint64 limit) {
    const SafePath::Place place = Follow(item);
    const struct stat& found = place.item;
    if (!place.Reached() || !place.exists || !S_ISREG(found.st_mode) ||
        !SafePath::Trusted(found.st_uid, place.in) || found.st_size > limit)
        return std::nullopt;
    // Never waiting: a lease would hold a plain open for as long as the system lets its holder take to
    // give it up.
    const Descriptor fd(::openat(place.folder.get(), place.name.constData(),
                                 O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || !SafePath::Same(opened, found)) return std::nullopt;
    QByteArray bytes(limit + 1, '\0');
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t taken = ::read(fd.get(), bytes.data() + got, size_t(bytes.size() - got));
        if (taken < 0 && errno == EINTR) continue;
        if (taken < 0) return std::nullopt;
        if (taken == 0) break;
        got += taken;
    }
    if (got > limit) return std::nullopt; // it grew since
    bytes.truncate(got);
    return bytes;
}

std::optional<QString> Unusable(const struct stat& found, Names names) {
    if (!SafePath::OwnOrRoot(found.st_uid)) return SafePath::KindOf(found.st_mode) + OfUser(found.st_uid);
    if (!S_ISREG(found.st_mode) || found.st_nlink == 1) return std::nullopt;
    if (names == Names::OwnMay && found.st_uid == ::geteuid() && !(found.st_mode & (S_IWGRP | S_IWOTH)) &&
        HardLinksProtected())
        return std::nullopt;
    return QStringLiteral("a file with %1 names").arg(found.st_nlink);
}

std::optional<SetAside> SetAsideUnusable(const Item& item, Names names) {
    struct stat st {};
    if (::fstatat(item.folder, item.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    SetAside set;
    if (S_ISLNK(st.st_mode) && SafePath::OwnOrRoot(st.st_uid)) {
        const SafePath::Place place = Follow(item);
        if (place.stranger)
            set.what = QStringLiteral("a link that leads through %1").arg(place.Obstacle());
        else if (place.Reached() && place.exists && !SafePath::Trusted(place.item.st_uid, place.in))
            set.what = QStringLiteral("a link to %1%2")
                           .arg(SafePath::KindOf(place.item.st_mode), OfUser(place.item.st_uid));
        else
            return std::nullopt; // the user's own way, to what is theirs or to nothing
    } else if (const std::optional<QString> what = Unusable(st, names)) {
        set.what = *what;
    } else {
        return std::nullopt;
    }
    const std::optional<QByteArray> aside = MoveAside(item, st.st_uid);
    if (!aside && errno == ENOENT) return std::nullopt; // gone meanwhile (set aside by another thread)
    if (!aside) {
        set.error = errno;
        return set;
    }
    set.aside = *aside;
    return set;
}

void SayAside(const Item& item, const SetAside& set) {
    const qsizetype slash = item.shown.lastIndexOf(u'/');
    std::fprintf(stderr, "%s: %s in the settings folder %s was %s: it is set aside, unread, as %s\n",
                 qPrintable(QCoreApplication::applicationName()), qPrintable(item.shown.mid(slash + 1)),
                 qPrintable(FolderOf(item.shown)), qPrintable(set.what), set.aside.constData());
    std::fflush(stderr);
}

std::optional<QByteArray> MoveAside(const Item& item, uid_t owner) {
    // Whose it was, where that is somebody else.
    const QByteArray base =
        item.name +
        (owner == ::geteuid() ? QByteArray(".set-aside") : ".from-" + LockHolders::UserName(owner).toUtf8());
    const char* from = item.name.constData();
    // Renamed, never over anything: a name already taken gets the next number. A file system that
    // cannot rename without replacing gets only names that nobody can guess, looked at first: on a
    // name that can be guessed, someone could put something between the look and the rename.
    bool replaces = false;
    for (int number = 1; number <= 100 && !replaces; ++number) {
        const QByteArray aside = number == 1 ? base : base + '.' + QByteArray::number(number);
        if (::renameat2(item.folder, from, item.folder, aside.constData(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EINVAL || errno == ENOSYS)
            replaces = true;
        else if (errno != EEXIST)
            return std::nullopt;
    }
    // Past the numbers (someone took them all), a name that cannot be taken in advance.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray aside = base + '.' + RandomLetters();
        int renamed;
        if (replaces) {
            struct stat taken {};
            if (::fstatat(item.folder, aside.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0) continue;
            renamed = ::renameat(item.folder, from, item.folder, aside.constData());
        } else {
            renamed = ::renameat2(item.folder, from, item.folder, aside.constData(), RENAME_NOREPLACE);
        }
        if (renamed == 0) return aside;
        if (errno != EEXIST) return std::nullopt;
    }
    errno = EEXIST;
    return std::nullopt;
}

PrivateCreation::PrivateCreation() : old_(::umask(077)) {}

PrivateCreation::~PrivateCreation() {
    ::umask(old_);
}

} // namespace SafeFile

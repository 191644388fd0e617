#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

namespace {

// Where the text goes: the file itself, or the file that a link leads to.
struct Target {
    QByteArray path;
    mode_t mode = 0600;   // that of the user's own file replaced; the user's alone for any other
    bool mayWrite = true; // false for a file there that the user may not write
};

// The folder that holds an item, by its absolute path as written (a ".." in it is left to the system,
// which takes it from where a link stands, not from the text before it).
QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Whether a link is the user's own to follow: made by the user, or by the owner of the folder that holds
// it, as the system's own rule for shared folders has it. Anyone who may write a folder may put a link in
// it, and one that led the write to a file of the user's elsewhere would have that file overwritten.
bool Trusted(const struct stat& link, const QByteArray& folder) {
    if (link.st_uid == ::geteuid()) return true;
    struct stat holder {};
    return ::stat(folder.constData(), &holder) == 0 && link.st_uid == holder.st_uid;
}

Target Resolve(const QByteArray& path) {
    Target target{path};
    QByteArray at = path;
    struct stat st {};
    // Link by link, as the system follows them, each read from the very item whose owner was checked:
    // one put in its place meanwhile is never followed. As many in a row as the system allows.
    for (int links = 0;; ++links) {
        const int fd = ::open(at.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return target;
        const auto closing = qScopeGuard([fd] { ::close(fd); });
        if (::fstat(fd, &st) != 0) return target;
        if (!S_ISLNK(st.st_mode)) break;
        const QByteArray folder = FolderOf(at);
        if (links == 40 || !Trusted(st, folder)) return target;
        QByteArray to(PATH_MAX, '\0');
        const ssize_t length = ::readlinkat(fd, "", to.data(), size_t(to.size()));
        if (length <= 0 || length >= to.size()) return target;
        to.truncate(length);
        at = to.startsWith('/') ? to : folder + '/' + to;
    }
    if (at != path) {
        // Only a link that ends at a file is followed; any other link is replaced, not written through.
        if (!S_ISREG(st.st_mode)) return target;
        char* folder = ::realpath(FolderOf(at).constData(), nullptr);
        if (!folder) return target;
        target.path =
            QByteArray(folder) + (std::strcmp(folder, "/") == 0 ? "" : "/") + at.mid(at.lastIndexOf('/') + 1);
        std::free(folder);
    }
    if (S_ISREG(st.st_mode)) {
        // Another user's file (in a folder that others may write) gives nothing of its own to the
        // user's: what replaces it is the user's alone.
        if (st.st_uid == ::geteuid()) target.mode = st.st_mode & 0777;
        // The rename needs only the folder's permission: a file that the user may not write (another
        // user's, or one made read-only to keep it as it is) would otherwise be replaced behind its
        // back. One without its owner's write permission is left alone even by the superuser, whom
        // the system lets write anything.
        target.mayWrite = (st.st_mode & S_IWUSR) && ::access(target.path.constData(), W_OK) == 0;
    }
    return target;
}

// A new file beside the target, opened for writing: created by this call (never an existing item, never
// through a link) and, whatever the umask, readable by the user alone from its first byte.
int OpenTemporary(const QByteArray& target, QByteArray* name) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray candidate = target + '.';
        for (int i = 0; i < 6; ++i)
            candidate += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
        const int fd =
            ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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

// The rename is on the disk only once the folder is: done where the system allows, never required.
void SyncFolder(const QByteArray& file) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(file)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool Replace(const QString& path, const QByteArray& bytes, Refusal* refusal) {
    const Target target = Resolve(QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath())));
    const QString file = QFile::decodeName(target.path);
    // What refused, and the system's reason; the error number is taken before anything else can
    // change it.
    const auto refused = [refusal, &file](bool folder, int error) {
        if (refusal)
            *refusal = {folder ? QFileInfo(file).absolutePath() : file, folder,
                        QString::fromLocal8Bit(std::strerror(error))};
        return false;
    };
    if (!target.mayWrite) return refused(false, EACCES);
    QByteArray temporary;
    const int fd = OpenTemporary(target.path, &temporary);
    if (fd < 0) return refused(true, errno);
    // Every step is checked: the old file is replaced only by one that is whole on the disk, and that has
    // the old one's permissions.
    bool written =
        WriteAll(fd, bytes) && (target.mode == 0600 || ::fchmod(fd, target.mode) == 0) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(temporary.constData(), target.path.constData()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(temporary.constData());
        return refused(false, error);
    }
    SyncFolder(target.path);
    return true;
}

PrivateCreation::PrivateCreation() : old_(::umask(077)) {}

PrivateCreation::~PrivateCreation() {
    ::umask(old_);
}

} // namespace SafeFile

#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>

// How the program reaches its settings where others may have put something on the way. A path handed
// to the system is followed link by link, and a link that another user put in a folder that others may
// write (or a folder of theirs on the way) would lead the program's reads and writes wherever they
// chose: to a file of the user's elsewhere, which a write would overwrite, or to settings of theirs,
// which a read would take for the user's. So the program walks a path itself, one item at a time from a
// folder held open, and follows a link or enters a folder only under one rule (Trusted).
namespace SafePath {

// The one rule: whether nobody but the user and root could have put an item of this owner in the folder
// `in` (its stat). The owner of a link or a folder is whoever made it. In a user namespace the system
// shows root's items as the overflow id, but also those of every other user that the namespace does not
// map: such an item counts as root's only where no other user could have put it, in a folder that
// counts as root's itself and that neither its group nor others may write (/, /home, /usr).
bool Trusted(uid_t owner, const struct stat& in);
// Whether the owner is the user or root as such: where another user's item could pass for root's (the
// overflow id in a user namespace), it does not here. For the settings folder and what is in it.
bool OwnOrRoot(uid_t owner);
// Whether the process runs in a user namespace where root's items show as `shownAs` (the overflow id).
bool RootShownAs(uid_t* shownAs = nullptr);

// Whether two items are one: the same file on the same device.
inline bool Same(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// An open descriptor, closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Where a walk ended: the folder that holds its last item, open, and the item's name there.
struct Place {
    Descriptor folder; // open only for reaching items in it (O_PATH); invalid where the walk stopped
    QByteArray name;   // the last item's name in it ("." for the folder itself)
    QString shown;     // the path as the walk spelled it, up to where it ended or stopped
    bool exists = false;
    struct stat item {}; // the last item where it exists; never a link, which is followed
    struct stat in {};   // the folder that holds it
    // Why the walk stopped on the way, where it did: the system's error (a missing folder, a loop of
    // links, an item on the way that is no folder), or an item that Trusted refuses, named by `shown`.
    int error = 0;
    std::optional<uid_t> stranger;
    const char* strangerKind = nullptr; // "link", "folder"
    bool Reached() const { return error == 0 && !stranger; }
    // What stopped the walk, for what is said: "/a/b is a link of user bob", "/a is not a folder".
    QString Obstacle() const;
};

// Walks `path` from the folder `from` (open, and spelled `fromShown`), or from the root where the path
// is absolute. Each folder on the way is entered and each link, on the way or at the end, followed only
// where Trusted(its owner); at most 40 links in all. The last item itself is not judged: the caller
// knows what it needs there. With `makeFolders`, a folder missing on the way or at the end is made, for
// the user alone; `made` then tells whether the last one was made here.
Place Walk(int from, const QString& fromShown, const QByteArray& path, bool makeFolders = false,
           bool* made = nullptr);

// The path that the system gives for an open descriptor (its folder's real path), for what is said.
QString RealPath(int fd);

// "a link", "a folder", "a file", "a pipe"... as the item's type says.
QString KindOf(mode_t mode);

} // namespace SafePath

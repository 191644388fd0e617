#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

// How the program reads and writes its files: whole or not at all, never through a link that another
// user could have put on the way, and readable by the user alone from the first byte. Every file is
// named by a folder held open (HeldFolder) and a name in it: what becomes of the folder's path meanwhile
// changes nothing.
namespace SafeFile {

// An item by its name in a folder held open, and its path as the user knows it, for what is said.
struct Item {
    int folder = -1;
    QByteArray name;
    QString shown;
};

// Replaces the file with `bytes`. The text goes to a new file beside it (named after it, a dot and six
// letters or digits, made for the user alone), every write is checked, the file is synced and closed,
// and only then renamed over the old one: a full disk or a kill leaves the old file whole.
// - A link is followed to a file, each link and each folder on its way by SafePath's rule (the user's
//   own or root's): that file is replaced and the link stays, as a dotfiles manager keeps it.
// - Any other link (another user's, one whose way leads through another user's link or folder; one to
//   a device, a pipe, a folder, nothing) is itself replaced by the file, and what it led to stays as it
//   was.
// - The user's own file keeps its permissions; a new one, and one that replaces another user's file, is
//   the user's alone. Where the file system refuses to change a mode (one that keeps none of its own),
//   the new file goes in with the mode that it was given, as long as that has no permission that the
//   old file's lacks.
// - A file that the user may not write (read-only, or another user's) is left as it is.
// - Nothing there is opened, so none of it can hold the write (a pipe with no reader, a lease).
// False when the file was not replaced; `refusal` then says which item refused (the file, or the folder
// where it is written) and the system's reason.
struct Refusal {
    QString item;        // its absolute path
    bool folder = false; // the folder, else the file
    QString reason;      // "Permission denied"
};
bool Replace(const Item& item, const QByteArray& bytes, Refusal* refusal = nullptr);

// The content of the file, or of the file that its link leads to by the same rule as Replace follows
// links, where that is a regular file of the user's or root's of at most `limit` bytes; nothing
// otherwise. Never waits: a file that a lease holds (another user's, where others may write the folder)
// cannot be read.
std::optional<QByteArray> Read(const Item& item, qint64 limit);

// What another user may have left at one of the names that the program and its database engine use:
// anything of theirs (a file, a link, a folder; in a user namespace anything that shows as the overflow
// id, which may be theirs), a file with more than one name (a hard link of theirs to a file of the
// user's would have a write overwrite that file), a link of the user's or root's whose way does not pass
// SafePath's rule or that leads to something of another user's. It is set aside, renamed to a name that
// says whose it was ("Trevindo.from-bob", "….from-bob.2", then letters that nobody can guess; a file of
// one of the user's own "….set-aside"), never read and never deleted, so that a misjudged owner loses
// nothing; nothing is then at the name. Nothing where nothing is there, or what is there may be used:
// the user's or root's alone (a regular file with that one name, a link whose way passes the rule to
// what is theirs or to nothing, or a folder or pipe of theirs, which the program does not use).
// With Names::OwnMay a plain file of the user's own that neither group nor others may write is the
// user's however many names it has (a backup made with `ln`, a dotfiles manager's hard links), where
// the system lets nobody else give it a name (its hard-link protection is on): a write reaches its other
// names as any program's would.
enum class Names { One, OwnMay };
struct SetAside {
    QByteArray aside; // the name it now has, where it could be renamed
    QString what;     // "a link of user bob", "a file with 2 names", "a link that leads through …"
    int error = 0;    // the system's reason where it could not be renamed; it then stays where it was
};
std::optional<SetAside> SetAsideUnusable(const Item& item, Names names);
// Says in one line on the standard error that what stood at the item's name was set aside, and as what.
void SayAside(const Item& item, const SetAside& set);
// The same rule on an item that is not a link, as found there (`found`, its stat): what it is where it
// may not be used ("a file of user bob"), nothing where it may.
std::optional<QString> Unusable(const struct stat& found, Names names);
// Renames what stands at the item's name aside, as SetAsideUnusable does with what it found unusable,
// whose owner is `owner`. The name it now has, or nothing with errno set.
std::optional<QByteArray> MoveAside(const Item& item, uid_t owner);

// While one lives, what this process creates is readable by the user alone: the mask that new files
// and folders get is narrowed, for code (the database engine) that creates files with its own mode.
class PrivateCreation {
public:
    PrivateCreation();
    ~PrivateCreation();
    PrivateCreation(const PrivateCreation&) = delete;
    PrivateCreation& operator=(const PrivateCreation&) = delete;

private:
    mode_t old_;
};

} // namespace SafeFile

#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

// How the program writes its files: whole or not at all, never through a link to something that is not
// a file, and readable by the user alone from the first byte.
namespace SafeFile {

// Replaces the file at `path` with `bytes`. The text goes to a new file beside it (named after it, a dot
// and six letters or digits, made for the user alone), every write is checked, the file is synced and
// closed, and only then renamed over the old one: a full disk or a kill leaves the old file whole.
// - A link of the user's own that leads to a file is followed: that file is replaced and the link stays.
//   The user's own is one made by the user or by the owner of the folder that holds it, as the system's
//   rule for shared folders has it, for each link on the way.
// - Any other link (another user's, in a folder that others may write; one to a device, a pipe, a folder,
//   nothing) is itself replaced by the file, and what it led to stays as it was.
// - The user's own file keeps its permissions; a new one, and one that replaces another user's file, is
//   the user's alone.
// - A file that the user may not write (read-only, or another user's) is left as it is.
// - Nothing there is opened, so none of it can hold the write (a pipe with no reader, a lease).
// False when the file was not replaced; `refusal` then says which item refused (the file, or the folder
// where it is written) and the system's reason.
struct Refusal {
    QString item;        // its absolute path
    bool folder = false; // the folder, else the file
    QString reason;      // "Permission denied"
};
bool Replace(const QString& path, const QByteArray& bytes, Refusal* refusal = nullptr);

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

#pragma once

#include "platform/SafePath.h"

#include <QString>
#include <QStringList>
#include <memory>

// The settings folder, the boundary of trust: reached once at start, before anything in it is used, and
// held open from then on. Everything in it is reached through this one descriptor, so whatever becomes
// of its path meanwhile (a folder on the way renamed, a link put in its place), the program reads and
// writes in the folder that it checked, and nowhere else.
class HeldFolder {
public:
    // Reaches the folder at the absolute `path` one item at a time (SafePath::Walk), making what is
    // missing for the user alone. The folder and the way to it must be the user's own or root's: where
    // another user's link or folder stands at its name or on the way, or it is another user's folder,
    // it is not used, and nothing is made. Where the folder is the user's and its group or others may
    // write it, their write permission is taken away (nothing else of its mode), and checked: Notes()
    // says which, or that it could not be (a folder of root's, a file system that keeps no modes).
    // Null where it cannot be used; `error` then says why ("the settings folder … is not used: … is a
    // link of user bob, …", "the settings folder … cannot be used (Not a directory)").
    // While one for that path is held in this process, that one is given again.
    static std::shared_ptr<HeldFolder> Reach(const QString& path, QString* error);

    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // Open for reading (O_RDONLY | O_DIRECTORY).
    int Descriptor() const { return folder_.get(); }
    // As the user knows it, for what is shown and said.
    QString Path() const { return path_; }
    // An item in it by a path through the descriptor ("/proc/self/fd/7/Trevindo"), for the database
    // engine, which takes a path: its calls on such a path are routed through the descriptor
    // (EngineFiles), /proc or none, so that its own files beside the database (the journal) are made in
    // this very folder. Short whatever the folder's own path.
    QString PathOf(const QString& name) const;
    // The folder held in this process that a path made by PathOf names, and the rest of the path in it
    // (empty for the folder itself); null for any other path.
    static std::shared_ptr<HeldFolder> Holding(const QByteArray& path, QByteArray* rest);
    // Whether the system's /proc shows the descriptor's path (PathOf) as this very folder, for a call
    // that only the system can make (binding a socket).
    bool ShownByProc() const { return shownByProc_; }
    // Whether this process made it.
    bool Made() const { return made_; }
    // What was done to it as it was reached, or could not be, one sentence each.
    QStringList Notes() const { return notes_; }
    // Takes the folder away where this process made it and it is still empty: a start given up leaves
    // nothing behind.
    void RemoveIfMade();

private:
    HeldFolder() = default;
    void TakeBack();

    QString path_;
    SafePath::Descriptor parent_; // the folder that holds it (O_PATH), and its name there
    QByteArray name_;
    SafePath::Descriptor folder_;
    bool shownByProc_ = false;
    bool made_ = false;
    QStringList notes_;
};

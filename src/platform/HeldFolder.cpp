#include "platform/HeldFolder.h"

#include "platform/LockHolders.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The folder held in this process, while anything holds it.
std::weak_ptr<HeldFolder> gHeld;

QString Mode(mode_t mode) {
    return QString::number(mode & 07777, 8).rightJustified(4, u'0');
}

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool Same(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

} // namespace

std::shared_ptr<HeldFolder> HeldFolder::Reach(const QString& path, QString* error) {
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    if (auto held = gHeld.lock(); held && held->path_ == folder) return held;
    const auto fail = [error](const QString& why) {
        if (error) *error = why;
        return std::shared_ptr<HeldFolder>();
    };
    const auto cannot = [&](const QString& why) {
        return fail(QStringLiteral("the settings folder %1 cannot be used (%2)").arg(folder, why));
    };
    // Again where the folder was replaced between its walk and its opening.
    for (int attempt = 0; attempt < 3; ++attempt) {
        bool made = false;
        SafePath::Place place = SafePath::Walk(-1, {}, QFile::encodeName(folder), true, &made);
        if (place.stranger)
            return fail(QStringLiteral("the settings folder %1 is not used: %2, and the way to it must be "
                                       "the user's own or root's")
                            .arg(folder, place.Obstacle()));
        if (place.error) return cannot(place.shown == folder ? SystemError(place.error) : place.Obstacle());
        if (!place.exists) return cannot(SystemError(ENOENT));
        if (!S_ISDIR(place.item.st_mode)) return cannot(SystemError(ENOTDIR));
        if (!SafePath::Trusted(place.item.st_uid))
            return fail(
                QStringLiteral("the settings folder %1 is not used: it is a folder of user %2, and it "
                               "must be the user's own or root's")
                    .arg(folder, LockHolders::UserName(place.item.st_uid)));
        SafePath::Descriptor opened(::openat(place.folder.get(), place.name.constData(),
                                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat there {};
        if (!opened.valid() || ::fstat(opened.get(), &there) != 0) return cannot(SystemError(errno));
        if (!Same(there, place.item)) continue;

        std::shared_ptr<HeldFolder> held(new HeldFolder);
        held->path_ = folder;
        held->parent_ = std::move(place.folder);
        held->name_ = place.name;
        held->folder_ = std::move(opened);
        held->made_ = made;
        // The descriptor's own path, where the system gives one that leads to this very folder.
        const QString through = QStringLiteral("/proc/self/fd/%1").arg(held->folder_.get());
        struct stat reached {};
        if (::stat(QFile::encodeName(through).constData(), &reached) == 0 && Same(reached, there))
            held->through_ = through;
        held->TakeBack();
        gHeld = held;
        return held;
    }
    return cannot(SystemError(EAGAIN));
}

HeldFolder::~HeldFolder() = default;

QString HeldFolder::PathOf(const QString& name) const {
    const QString folder = through_.isEmpty() ? path_ : through_;
    return name.isEmpty() ? folder : folder + u'/' + name;
}

void HeldFolder::TakeBack() {
    struct stat before {};
    if (::fstat(folder_.get(), &before) != 0 || !(before.st_mode & kOthersWrite)) return;
    const auto cannot = [this, &before](const QString& why) {
        notes_ << QStringLiteral("the settings folder %1 can be written by other users (mode %2), and their "
                                 "write permission cannot be taken away (%3): they can still change or "
                                 "remove its settings, and start a second copy beside this one")
                      .arg(path_, Mode(before.st_mode), why);
    };
    if (before.st_uid != ::geteuid())
        return cannot(QStringLiteral("it is a folder of user %1").arg(LockHolders::UserName(before.st_uid)));
    // Those bits alone: the rest of the mode is the user's choice.
    if (::fchmod(folder_.get(), (before.st_mode & 07777) & ~kOthersWrite) != 0)
        return cannot(SystemError(errno));
    // A file system that keeps no modes says that it did, and changes nothing.
    struct stat after {};
    if (::fstat(folder_.get(), &after) != 0 || (after.st_mode & kOthersWrite))
        return cannot(QStringLiteral("its file system keeps no modes"));
    notes_ << QStringLiteral("the settings folder %1 could be written by other users (mode %2), who could "
                             "change or remove its settings and start a second copy beside this one: "
                             "their write permission is taken away (mode now %3)")
                  .arg(path_, Mode(before.st_mode), Mode(after.st_mode));
}

void HeldFolder::RemoveIfMade() {
    if (!made_) return;
    made_ = false;
    // Only the folder that this process made, and only while empty.
    struct stat named {
    }, held{};
    if (::fstatat(parent_.get(), name_.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        ::fstat(folder_.get(), &held) == 0 && Same(named, held))
        ::unlinkat(parent_.get(), name_.constData(), AT_REMOVEDIR);
}

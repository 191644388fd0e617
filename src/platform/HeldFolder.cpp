#include "platform/HeldFolder.h"

#include "platform/LockHolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

// The folder held in this process, while anything holds it; the database engine looks it up from its
// own threads.
std::mutex gHeldMutex;
std::weak_ptr<HeldFolder> gHeld;

std::shared_ptr<HeldFolder> Held() {
    const std::lock_guard<std::mutex> lock(gHeldMutex);
    return gHeld.lock();
}

QByteArray ThroughDescriptor(int fd) {
    return "/proc/self/fd/" + QByteArray::number(fd);
}

QString Mode(mode_t mode) {
    return QString::number(mode & 07777, 8).rightJustified(4, u'0');
}

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

// In a user namespace the system shows root and every user that it does not map as one id: an item of
// that id may be anybody's.
bool ShownForMany(uid_t owner) {
    uid_t many = 0;
    return SafePath::RootShownAs(&many) && owner == many && owner != ::geteuid();
}

// What the user can do about an item of someone else's that stands at the settings folder's name or on
// the way to it.
QString Advice(uid_t owner, const QString& kind) {
    const QString program = QCoreApplication::applicationName();
    if (ShownForMany(owner))
        return QStringLiteral("in this user namespace, user %1 stands for root and for every user that the "
                              "namespace does not map, so it may be another user's; start %2 outside the "
                              "namespace, or with a settings folder whose way is yours, or root's folders "
                              "that nobody else may write")
            .arg(LockHolders::UserName(owner), program);
    return QStringLiteral("move that %1 away (or remove it), then start %2 again").arg(kind, program);
}

} // namespace

std::shared_ptr<HeldFolder> HeldFolder::Reach(const QString& path, QString* error) {
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    if (auto held = Held(); held && held->path_ == folder) return held;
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
            return fail(
                QStringLiteral("the settings folder %1 is not used: %2, and the way to it must be yours "
                               "or root's: %3")
                    .arg(folder, place.Obstacle(),
                         Advice(*place.stranger, QLatin1String(place.strangerKind))));
        if (place.error) return cannot(place.shown == folder ? SystemError(place.error) : place.Obstacle());
        if (!place.exists) return cannot(SystemError(ENOENT));
        if (!S_ISDIR(place.item.st_mode))
            return fail(
                QStringLiteral("the settings folder %1 cannot be used (%2): %3 stands at its name; move "
                               "it away, then start %4 again")
                    .arg(folder, SystemError(ENOTDIR), SafePath::KindOf(place.item.st_mode),
                         QCoreApplication::applicationName()));
        // The folder itself must be the user's or root's as such: in a user namespace, one that shows
        // as the overflow id may be another user's, and a folder of the user's own that was open to
        // others may hold what they left.
        if (!SafePath::OwnOrRoot(place.item.st_uid))
            return fail(
                QStringLiteral("the settings folder %1 is not used: it is a folder of user %2, and it "
                               "must be yours or root's: %3")
                    .arg(folder, LockHolders::UserName(place.item.st_uid),
                         Advice(place.item.st_uid, QStringLiteral("folder"))));
        SafePath::Descriptor opened(::openat(place.folder.get(), place.name.constData(),
                                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat there {};
        if (!opened.valid() || ::fstat(opened.get(), &there) != 0) return cannot(SystemError(errno));
        if (!SafePath::Same(there, place.item)) continue;

        std::shared_ptr<HeldFolder> held(new HeldFolder);
        held->path_ = folder;
        held->parent_ = std::move(place.folder);
        held->name_ = place.name;
        held->folder_ = std::move(opened);
        held->made_ = made;
        // Whether the system's descriptor path leads to this very folder.
        struct stat reached {};
        held->shownByProc_ = ::stat(ThroughDescriptor(held->folder_.get()).constData(), &reached) == 0 &&
                             SafePath::Same(reached, there);
        held->TakeBack();
        const std::lock_guard<std::mutex> lock(gHeldMutex);
        gHeld = held;
        return held;
    }
    return cannot(SystemError(EAGAIN));
}

HeldFolder::~HeldFolder() = default;

QString HeldFolder::PathOf(const QString& name) const {
    const QString folder = QString::fromLatin1(ThroughDescriptor(folder_.get()));
    return name.isEmpty() ? folder : folder + u'/' + name;
}

std::shared_ptr<HeldFolder> HeldFolder::Holding(const QByteArray& path, QByteArray* rest) {
    if (!path.startsWith("/proc/self/fd/")) return nullptr;
    std::shared_ptr<HeldFolder> held = Held();
    if (!held) return nullptr;
    const QByteArray folder = ThroughDescriptor(held->folder_.get());
    if (!path.startsWith(folder) || (path.size() > folder.size() && path[folder.size()] != '/'))
        return nullptr;
    *rest = path.mid(folder.size() + 1);
    while (rest->startsWith('/'))
        rest->remove(0, 1);
    return held;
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
        ::fstat(folder_.get(), &held) == 0 && SafePath::Same(named, held))
        ::unlinkat(parent_.get(), name_.constData(), AT_REMOVEDIR);
}

#include "platform/SafePath.h"

#include "platform/LockHolders.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace SafePath {

namespace {

// As many links in a row as the system itself follows.
constexpr int kMaxLinks = 40;

QByteArray ReadAll(const char* path) {
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Root's items, as this process sees them: in a user namespace that does not map root, the system
// shows them (and everything else that it does not map) as the overflow id. Without /proc to tell, the
// root folder, root's in every system, shows how.
std::optional<uid_t> RootSeenAs() {
    const QList<QByteArray> map = ReadAll("/proc/self/uid_map").simplified().split(' ');
    if (map.size() < 3) {
        struct stat root {};
        if (::stat("/", &root) != 0 || root.st_uid == 0) return std::nullopt;
        return root.st_uid;
    }
    const bool wholeMap = map.size() == 3 && map[0] == "0" && map[1] == "0" && map[2] == "4294967295";
    if (wholeMap) return std::nullopt;
    bool number = false;
    const uid_t overflow = ReadAll("/proc/sys/kernel/overflowuid").trimmed().toUInt(&number);
    return number ? overflow : uid_t(65534);
}

const std::optional<uid_t>& RootSeen() {
    static const std::optional<uid_t> root = RootSeenAs();
    return root;
}

constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

} // namespace

bool RootShownAs(uid_t* shownAs) {
    if (shownAs && RootSeen()) *shownAs = *RootSeen();
    return RootSeen().has_value();
}

bool OwnOrRoot(uid_t owner) {
    return owner == ::geteuid() || owner == 0;
}

bool Trusted(uid_t owner, const struct stat& in) {
    if (OwnOrRoot(owner)) return true;
    const std::optional<uid_t>& root = RootSeen();
    if (!root || owner != *root) return false;
    // A folder of root's, as the namespace shows it (or as root itself where it maps root); never one of
    // the user's own, which the namespace may show as root's too.
    const bool rootsFolder = in.st_uid != ::geteuid() && (in.st_uid == *root || in.st_uid == 0);
    return rootsFolder && !(in.st_mode & kOthersWrite);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

QString KindOf(mode_t mode) {
    if (S_ISREG(mode)) return QStringLiteral("a file");
    if (S_ISLNK(mode)) return QStringLiteral("a link");
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISFIFO(mode)) return QStringLiteral("a pipe");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    return QStringLiteral("a device");
}

QString Place::Obstacle() const {
    if (stranger)
        return QStringLiteral("%1 is a %2 of user %3")
            .arg(shown, QLatin1String(strangerKind), LockHolders::UserName(*stranger));
    return QStringLiteral("%1: %2").arg(shown, QString::fromLocal8Bit(std::strerror(error)));
}

QString RealPath(int fd) {
    QByteArray to(PATH_MAX, '\0');
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), to.data(), size_t(to.size()));
    return length > 0 ? QFile::decodeName(to.left(length)) : QString();
}

Place Walk(int from, const QString& fromShown, const QByteArray& path, bool makeFolders, bool* made) {
    if (made) *made = false;
    Place place;
    // The names still to walk, the next one last; "." and empty names lead nowhere.
    QList<QByteArray> pending;
    const auto push = [&pending](const QByteArray& text) {
        const QList<QByteArray> names = text.split('/');
        for (auto name = names.crbegin(); name != names.crend(); ++name)
            if (!name->isEmpty() && *name != ".") pending.append(*name);
    };
    // The folder reached so far, and its path as spelled, name by name.
    Descriptor current;
    struct stat currentStat {};
    QStringList spelled;
    const auto fromRoot = [&current, &currentStat, &spelled] {
        current = Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (current.valid() && ::fstat(current.get(), &currentStat) != 0) current = Descriptor();
        spelled.clear();
    };
    if (path.startsWith('/')) {
        fromRoot();
    } else {
        current = Descriptor(::fcntl(from, F_DUPFD_CLOEXEC, 0));
        if (current.valid() && ::fstat(current.get(), &currentStat) != 0) current = Descriptor();
        spelled = fromShown.split(u'/', Qt::SkipEmptyParts);
    }
    const auto shown = [&spelled](const QByteArray& name = {}) {
        QStringList names = spelled;
        if (!name.isEmpty()) names << QFile::decodeName(name);
        return u'/' + names.join(u'/');
    };
    const auto stop = [&place](int error, const QString& where) {
        place.error = error;
        place.shown = where;
        return std::move(place);
    };
    const auto refuse = [&place](uid_t owner, const char* kind, const QString& where) {
        place.stranger = owner;
        place.strangerKind = kind;
        place.shown = where;
        return std::move(place);
    };
    if (!current.valid()) return stop(errno, shown());
    push(path);

    int links = 0;
    while (!pending.isEmpty()) {
        const QByteArray name = pending.takeLast();
        const bool last = pending.isEmpty();
        struct stat item {};
        if (name == "..") {
            // Up, as the system goes from where the walk stands, not from the text before it.
            Descriptor up(::openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            struct stat above {};
            if (!up.valid() || ::fstat(up.get(), &item) != 0 || ::fstatat(up.get(), "..", &above, 0) != 0)
                return stop(errno, shown(name));
            if (!spelled.isEmpty()) spelled.removeLast();
            if (!Trusted(item.st_uid, above)) return refuse(item.st_uid, "folder", shown());
            current = std::move(up);
            currentStat = item;
            continue;
        }
        Descriptor at(::openat(current.get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!at.valid() && errno == ENOENT && makeFolders) {
            // For the user alone from its first byte; one made meanwhile by someone else is judged
            // as any other.
            const bool madeHere = ::mkdirat(current.get(), name.constData(), S_IRWXU) == 0;
            if (!madeHere && errno != EEXIST) return stop(errno, shown(name));
            if (made) *made = madeHere && last;
            at = Descriptor(::openat(current.get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        }
        if (!at.valid()) {
            const int error = errno;
            if (error != ENOENT || !last) return stop(error, shown(name));
            // Missing at the end: where it would be.
            place.in = currentStat;
            place.folder = std::move(current);
            place.name = name;
            place.shown = shown(name);
            return place;
        }
        if (::fstat(at.get(), &item) != 0) return stop(errno, shown(name));
        if (S_ISLNK(item.st_mode)) {
            if (!Trusted(item.st_uid, currentStat)) return refuse(item.st_uid, "link", shown(name));
            if (++links > kMaxLinks) return stop(ELOOP, shown(name));
            // Read from the very link whose owner was judged: one put in its place meanwhile is
            // never followed.
            QByteArray to(PATH_MAX, '\0');
            const ssize_t length = ::readlinkat(at.get(), "", to.data(), size_t(to.size()));
            if (length <= 0 || length >= to.size())
                return stop(length < 0 ? errno : ENAMETOOLONG, shown(name));
            to.truncate(length);
            if (to.startsWith('/')) {
                fromRoot();
                if (!current.valid()) return stop(errno, shown());
            }
            push(to);
            continue;
        }
        if (last) {
            place.in = currentStat;
            place.folder = std::move(current);
            place.name = name;
            place.shown = shown(name);
            place.exists = true;
            place.item = item;
            return place;
        }
        if (!S_ISDIR(item.st_mode)) return stop(ENOTDIR, shown(name));
        if (!Trusted(item.st_uid, currentStat)) return refuse(item.st_uid, "folder", shown(name));
        current = std::move(at);
        currentStat = item;
        spelled << QFile::decodeName(name);
    }
    // The walk ended on a folder that it stands in (a path of "..", a link to one): the folder itself.
    if (::fstat(current.get(), &place.item) != 0 || ::fstatat(current.get(), "..", &place.in, 0) != 0)
        return stop(errno, shown());
    place.folder = std::move(current);
    place.name = ".";
    place.shown = shown();
    place.exists = true;
    return place;
}

} // namespace SafePath

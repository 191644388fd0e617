#include "platform/DisplayProbe.h"

#include <QByteArray>
#include <QFile>
#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace DisplayProbe {

QList<Display> Named() {
    QList<Display> displays;
    const auto add = [&displays](const QString& variable) {
        const QString value = qEnvironmentVariable(variable.toLatin1().constData());
        const bool listed = std::any_of(displays.begin(), displays.end(),
                                        [&](const Display& display) { return display.variable == variable; });
        if (!value.isEmpty() && !listed) displays.append({variable, value});
    };
    const QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM").trimmed();
    if (platforms.isEmpty()) {
        add(QStringLiteral("DISPLAY"));
        add(QStringLiteral("WAYLAND_DISPLAY"));
        return displays;
    }
    // Qt tries the platforms of the list in turn, and matches their names whatever their case; a name
    // may carry arguments after a colon ("offscreen:enable_fonts").
    for (const QString& platform : platforms.split(';', Qt::SkipEmptyParts)) {
        const QString name = platform.section(':', 0, 0).trimmed();
        if (name.compare(QLatin1String("xcb"), Qt::CaseInsensitive) == 0)
            add(QStringLiteral("DISPLAY"));
        else if (name.startsWith(QLatin1String("wayland"), Qt::CaseInsensitive))
            add(QStringLiteral("WAYLAND_DISPLAY"));
    }
    return displays;
}

namespace {
struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
};
} // namespace

// Where a display is reached, in the order to try, the message that it answers, and how long its reply
// is; no addresses where the value names no display that could be reached.
struct Addresses::Target {
    std::vector<Address> addresses;
    QByteArray opening;
    // The whole reply's length, from the first kHeader bytes of it.
    qsizetype (*whole)(const char* header) = nullptr;
};

namespace {

using Target = Addresses::Target;

// Both protocols' replies begin with a header of this length that gives the length of the rest.
constexpr qsizetype kHeader = 8;

// The connection setup reply: a status (0 Failed, 1 Success, 2 Authenticate: each a whole answer), and
// in bytes 6 and 7 the length of the additional data in 4-byte units, in the byte order that the request
// named (this machine's).
qsizetype XReplyLength(const char* header) {
    quint16 units;
    std::memcpy(&units, header + 6, sizeof units);
    return kHeader + 4 * qsizetype(units);
}

// A message: the object's id, then a word with the message's size in bytes (the header included) in its
// high half and the opcode in its low half, in this machine's byte order. The first that comes is the
// reply to the sync (or the error that the display sends in its place). A size shorter than the header
// is no message that anything more would complete: what came is all there is to wait for.
qsizetype WaylandMessageLength(const char* header) {
    quint32 word;
    std::memcpy(&word, header + 4, sizeof word);
    return std::max(kHeader, qsizetype(word >> 16));
}

// A Unix-domain socket's address: a path, or a name outside the file system (its first byte zero).
void AddUnix(Target& target, const QByteArray& name, bool abstract) {
    Address address;
    auto* un = reinterpret_cast<sockaddr_un*>(&address.storage);
    un->sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    // A path needs its terminating zero; a name is as long as the address says.
    if (name.isEmpty() || offset + size_t(name.size()) + (abstract ? 0 : 1) > sizeof un->sun_path) return;
    std::memcpy(un->sun_path + offset, name.constData(), size_t(name.size()));
    address.length =
        socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(name.size()) + (abstract ? 0 : 1));
    target.addresses.push_back(address);
}

// Each address of the host for the port, of any family. Blocks while the resolver looks it up.
void AddTcp(Target& target, const QString& host, uint port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return;
    for (const addrinfo* each = found; each; each = each->ai_next) {
        if (each->ai_addrlen > sizeof(sockaddr_storage)) continue;
        Address address;
        std::memcpy(&address.storage, each->ai_addr, each->ai_addrlen);
        address.length = each->ai_addrlen;
        target.addresses.push_back(address);
    }
    ::freeaddrinfo(found);
}

// A display or screen number: decimal digits only.
bool Number(const QString& text, uint* number) {
    if (text.isEmpty() ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; }))
        return false;
    bool ok = false;
    *number = text.toUInt(&ok);
    return ok;
}

// An X display, "[protocol/][host]:number[.screen]", reached as the X client library reaches it. The
// opening is the connection setup request with no authorization: any server replies to it, if only to
// refuse, which is all that is asked here.
Target X11(const QString& value) {
    Target target;
    // Byte order, a pad byte, protocol version 11.0, the lengths of the authorization's name and data, two
    // pad bytes; the numbers in the byte order named.
    const quint16 numbers[4] = {11, 0, 0, 0};
    target.whole = XReplyLength;
    target.opening = QByteArray(12, '\0');
    target.opening[0] = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 'l' : 'B';
    std::memcpy(target.opening.data() + 2, numbers, sizeof numbers);

    QString protocol;
    QString rest = value;
    const int slash = value.startsWith('/') ? -1 : value.indexOf('/');
    if (slash >= 0) {
        protocol = value.left(slash);
        rest = value.mid(slash + 1);
    }
    const int colon = rest.lastIndexOf(':');
    if (colon < 0) return target;
    const QString host = rest.left(colon);
    const QString numbersText = rest.mid(colon + 1);
    const int dot = numbersText.indexOf('.');
    uint display = 0;
    uint screen = 0;
    if (!Number(numbersText.left(dot), &display) || (dot >= 0 && !Number(numbersText.mid(dot + 1), &screen)))
        return target;

    if (host.startsWith('/')) { // the path of the server's socket
        if (protocol.isEmpty() || protocol == QLatin1String("unix"))
            AddUnix(target, QFile::encodeName(host), false);
    } else if (protocol == QLatin1String("unix") ||
               (protocol.isEmpty() && (host.isEmpty() || host == QLatin1String("unix")))) {
        const QByteArray socket = "/tmp/.X11-unix/X" + QByteArray::number(display);
#ifdef Q_OS_LINUX
        AddUnix(target, socket, true); // the server's name outside the file system comes first
#endif
        AddUnix(target, socket, false);
    } else if (protocol.isEmpty() || protocol == QLatin1String("tcp") || protocol == QLatin1String("inet") ||
               protocol == QLatin1String("inet6")) {
        if (display <= 65535 - 6000)
            AddTcp(target, host.isEmpty() ? QStringLiteral("localhost") : host, 6000 + display);
    }
    return target;
}

// A Wayland display: a socket path, or a socket's name in the runtime folder. The opening asks the
// display object (id 1) for a sync (opcode 0, the message's size, 12 bytes, in the high half of the
// word) with a callback of the new id 2, in the machine's byte order.
Target Wayland(const QString& value) {
    Target target;
    const quint32 words[3] = {1, 12u << 16 | 0, 2};
    target.opening = QByteArray(reinterpret_cast<const char*>(words), sizeof words);
    target.whole = WaylandMessageLength;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (value.startsWith('/'))
        AddUnix(target, QFile::encodeName(value), false);
    else if (!runtime.isEmpty())
        AddUnix(target, QFile::encodeName(runtime + '/' + value), false);
    return target;
}

// One display's way through the probe.
struct Attempt {
    enum Phase { Connecting, Queued, Sending, Waiting, Done };
    const Target* target = nullptr;
    size_t address = 0; // the address being tried
    int fd = -1;
    Phase phase = Done;
    qsizetype sent = 0;
    char header[kHeader] = {};
    qsizetype received = 0; // of the reply
    Answer answer = Answer::Silent;

    void Finish(Answer how) {
        if (fd >= 0) ::close(fd);
        fd = -1;
        phase = Done;
        answer = how;
    }

    // Sends what is left of the opening; waits for the reply once it is all sent.
    void Send() {
        phase = Sending;
        const QByteArray& opening = target->opening;
        while (sent < opening.size()) {
            const ssize_t n =
                ::send(fd, opening.constData() + sent, size_t(opening.size() - sent), MSG_NOSIGNAL);
            if (n >= 0) {
                sent += n;
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return;
            } else if (errno != EINTR) {
                // A server that hangs up on the first message is there all the same.
                Finish(errno == EPIPE || errno == ECONNRESET ? Answer::Answers : Answer::Nobody);
                return;
            }
        }
        phase = Waiting;
    }

    // Connects the socket to the address being tried: at once (Unix domain), or later (TCP).
    void Connect() {
        const Address& to = target->addresses[address];
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&to.storage), to.length) == 0)
            Send();
        else if (errno == EINPROGRESS || errno == EINTR) // the connection goes on by itself
            phase = Connecting;
        else if (errno == EAGAIN) // a Unix-domain server whose queue is full: it takes nobody in yet
            phase = Queued;
        else
            TryFrom(address + 1);
    }

    // Connects to the address `first`, or the next that a socket can be made for; nobody is there once
    // every address has failed.
    void TryFrom(size_t first) {
        if (fd >= 0) ::close(fd);
        fd = -1;
        sent = 0;
        for (address = first; address < target->addresses.size(); ++address) {
            fd = ::socket(target->addresses[address].storage.ss_family,
                          SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd >= 0) return Connect();
        }
        Finish(Answer::Nobody);
    }

    short Events() const { return phase == Waiting ? POLLIN : POLLOUT; }

    // Reads what has come of the reply. A part of it is no answer yet: a client library waits for the
    // whole. The end of the stream, or a reset, is one, with or without a part of the reply before it:
    // the server is there and acts, and a client whose connection it ends is not left waiting.
    void Read() {
        char bytes[4096];
        for (;;) {
            const ssize_t n = ::recv(fd, bytes, sizeof bytes, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n <= 0) return Finish(Answer::Answers);
            if (received < kHeader)
                std::memcpy(header + received, bytes, size_t(std::min<qsizetype>(n, kHeader - received)));
            received += n;
            if (received >= kHeader && received >= target->whole(header)) return Finish(Answer::Answers);
        }
    }

    // What the socket's events mean in the phase it is in.
    void Step() {
        if (phase == Connecting) {
            int error = 0;
            socklen_t length = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
            if (error == 0)
                Send();
            else
                TryFrom(address + 1);
        } else if (phase == Sending) {
            Send();
        } else if (phase == Waiting) {
            Read();
        }
    }
};

} // namespace

Addresses::Addresses(const QList<Display>& displays) : targets_(size_t(displays.size())) {
    for (qsizetype i = 0; i < displays.size(); ++i) {
        const Display& display = displays[i];
        if (display.variable == QLatin1String("DISPLAY"))
            targets_[size_t(i)] = X11(display.value);
        else if (display.variable == QLatin1String("WAYLAND_DISPLAY"))
            targets_[size_t(i)] = Wayland(display.value);
    }
}

Addresses::~Addresses() = default;

QList<Answer> Addresses::Ask(const QDeadlineTimer& deadline, const QList<int>& stops) const {
    std::vector<Attempt> attempts(targets_.size());
    for (size_t i = 0; i < targets_.size(); ++i) {
        attempts[i].target = &targets_[i];
        attempts[i].TryFrom(0);
    }

    std::vector<pollfd> watched;
    std::vector<Attempt*> watchers;
    for (;;) {
        watched.clear();
        watchers.clear();
        bool queued = false;
        for (Attempt& attempt : attempts) {
            if (attempt.phase == Attempt::Queued) {
                queued = true;
            } else if (attempt.phase != Attempt::Done) {
                watched.push_back({attempt.fd, attempt.Events(), 0});
                watchers.push_back(&attempt);
            }
        }
        if ((watched.empty() && !queued) || deadline.hasExpired()) break;
        const size_t first = watched.size();
        for (const int stop : stops)
            watched.push_back({stop, POLLIN, 0});
        const qint64 remaining = deadline.remainingTime(); // rounded up; -1 when there is no deadline
        const int timeout = remaining < 0 ? -1 : int(std::min<qint64>(remaining, INT_MAX));
        const int ready = ::poll(watched.data(), nfds_t(watched.size()), timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        for (size_t i = 0; i < watchers.size(); ++i)
            if (watched[i].revents) watchers[i]->Step();
        if (std::any_of(watched.begin() + qsizetype(first), watched.end(),
                        [](const pollfd& stop) { return stop.revents != 0; })) {
            for (Attempt& attempt : attempts)
                if (attempt.phase != Attempt::Done) attempt.Finish(Answer::Stopped);
            break;
        }
    }

    QList<Answer> answers;
    for (Attempt& attempt : attempts) {
        if (attempt.phase != Attempt::Done) attempt.Finish(Answer::Silent);
        answers.append(attempt.answer);
    }
    return answers;
}

QList<Answer> Probe(const QList<Display>& displays, const QDeadlineTimer& deadline, const QList<int>& stops) {
    return Addresses(displays).Ask(deadline, stops);
}

} // namespace DisplayProbe

#include "DisplayServers.h"

#include "InstancePeers.h"
#include "TestKit.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <netinet/in.h>
#include <poll.h>
#include <sys/un.h>
#include <unistd.h>

// Each message has a little-endian and a big-endian form, chosen by the host's byte order at
// compile time. Server reads exactly kXRequest.size() bytes (12) as a connection's opening,
// whatever the client sends.
const QByteArray kXRequest = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? QByteArray("l\0\x0b\0\0\0\0\0\0\0\0\0", 12)
                                                             : QByteArray("B\0\0\x0b\0\0\0\0\0\0\0\0", 12);
const QByteArray kWaylandRequest = Q_BYTE_ORDER == Q_LITTLE_ENDIAN
                                       ? QByteArray("\1\0\0\0\0\0\x0c\0\2\0\0\0", 12)
                                       : QByteArray("\0\0\0\1\0\x0c\0\0\0\0\0\2", 12);
const QByteArray kXReply = Q_BYTE_ORDER == Q_LITTLE_ENDIAN
                               ? QByteArray("\0\x16\x0b\0\0\0\6\0Authorization required\0\0", 32)
                               : QByteArray("\0\x16\0\x0b\0\0\0\6Authorization required\0\0", 32);
const QByteArray kWaylandReply = Q_BYTE_ORDER == Q_LITTLE_ENDIAN
                                     ? QByteArray("\2\0\0\0\0\0\x0c\0\1\0\0\0", 12)
                                     : QByteArray("\0\0\0\2\0\x0c\0\0\0\0\0\1", 12);

// For an abstract name the name is written one byte further into sun_path, and the length counts
// that byte plus the name with no terminator: offsetof(sun_path) + 1 + name size.
Address UnixAddress(const QByteArray& name, bool abstract) {
    Address address;
    auto* un = reinterpret_cast<sockaddr_un*>(&address.storage);
    un->sun_family = AF_UNIX;
    std::memcpy(un->sun_path + (abstract ? 1 : 0), name.constData(), size_t(name.size()));
    address.length = socklen_t(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + size_t(name.size()));
    return address;
}

// The loopback address and the port, both in network byte order.
Address LoopbackAddress(int port) {
    Address address;
    auto* in = reinterpret_cast<sockaddr_in*>(&address.storage);
    in->sin_family = AF_INET;
    in->sin_port = htons(quint16(port));
    in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.length = sizeof(sockaddr_in);
    return address;
}

namespace {
// Whether a socket can be bound to the address now (and is given back at once).
bool Free(const Address& address) {
    // SO_REUSEADDR lets a TCP port that lingers from a closed connection still count as free.
    const int fd = ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const bool free = ::bind(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0;
    ::close(fd);
    return free;
}
} // namespace

// Display n's socket path, for example "/tmp/.X11-unix/X705" for n = 705.
QByteArray XName(int display) {
    return "/tmp/.X11-unix/X" + QByteArray::number(display);
}

// A number passes only when no socket file exists at its path, no listening socket has its
// abstract name, and both the abstract name and TCP port 6000 + n can be bound. The start is 700 +
// pid mod 4096; for example pid 5000 starts at 1604. The loop has no upper bound and returns the
// first number that passes.
int UnusedDisplay() {
    const QStringList listening = ListeningSockets();
    // Each test process looks from a number of its own, so that tests that run side by side seldom take
    // the same number between one's look and its bind.
    for (int number = 700 + int(::getpid() % 4096);; ++number) {
        const QByteArray name = XName(number);
        if (!QFileInfo::exists(QString::fromLatin1(name)) &&
            !listening.contains('@' + QString::fromLatin1(name)) && Free(UnixAddress(name, true)) &&
            Free(LoopbackAddress(6000 + number)))
            return number;
    }
}

struct Server::Peer {
    int fd = -1;
    int number = 0; // the how-manieth connection taken
    Serve serve = Serve::Accept;
    QByteArray opening; // what it has sent of its opening
    qsizetype sent = 0; // of the reply
    int piece = 0;      // the next piece of the reply, served slowly
    // Stays Forever except while a Slowly connection still has pieces to send.
    QDeadlineTimer nextPiece{QDeadlineTimer::Forever};
};

Server::Server(const Address& address, Serve serve, const QByteArray& reply)
    : Server(address, QList<Serve>{serve}, reply) {}

// The first entry of serves decides the listening setup: Nothing binds without listening, Listen
// listens with no thread so connections wait unaccepted in the queue, Full fills a zero-length
// backlog, and every other entry starts the serving thread.
Server::Server(const Address& address, const QList<Serve>& serves, const QByteArray& reply)
    : serves_(serves), reply_(reply) {
    const Serve serve = serves.value(0, Serve::Nothing);
    fd_ = ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0;
    if (!bound_ || serve == Serve::Nothing || ::listen(fd_, serve == Serve::Full ? 0 : 4) != 0) return;
    if (serve == Serve::Full) {
        // Peers that fill the queue until it takes no more.
        for (;;) {
            // Non-blocking connects keep going until one does not succeed at once; that last
            // socket is kept in peers_ too, so the destructor closes it with the rest.
            const int peer =
                ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            peers_.push_back(peer);
            if (::connect(peer, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0)
                break;
        }
        return;
    }
    // Run watches the pipe's read end; without the pipe no thread starts.
    if (serve != Serve::Listen && ::pipe2(end_, O_CLOEXEC) == 0) thread_ = std::thread([this] { Run(); });
}

// Closing the write end makes the read end readable, which ends Run's loop; the read end is closed
// only after the join.
Server::~Server() {
    if (thread_.joinable()) {
        ::close(end_[1]);
        thread_.join();
        ::close(end_[0]);
    }
    for (const int peer : peers_)
        ::close(peer);
    ::close(fd_);
}

QByteArray Server::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

bool Server::HungUp() const {
    std::lock_guard lock(mutex_);
    return hungUp_;
}

int Server::Taken() const {
    std::lock_guard lock(mutex_);
    return taken_;
}

// The next piece of a reply served slowly, and when the one after it goes.
void Server::SendPiece(Peer& peer) {
    // Four cut points: byte 1, byte 8, halfway through the rest, and the end. For a 32-byte reply
    // they are 1, 8, 20 and 32, so the pieces are 1, 7, 12 and 12 bytes, kPieceMs apart. The clamp
    // keeps each end between what was already sent and the reply's size, which matters for replies
    // shorter than 8.
    const qsizetype size = reply_.size();
    const qsizetype ends[] = {1, 8, 8 + (size - 8) / 2, size};
    const qsizetype end = std::clamp<qsizetype>(ends[peer.piece], peer.sent, size);
    ::send(peer.fd, reply_.constData() + peer.sent, size_t(end - peer.sent), MSG_NOSIGNAL);
    peer.sent = end;
    ++peer.piece;
    // After the fourth piece no further piece is scheduled.
    peer.nextPiece = peer.piece < int(std::size(ends)) ? QDeadlineTimer(kPieceMs) : QDeadlineTimer::Forever;
}

// The whole opening has come: the connection is served as it is to be.
void Server::Opened(Peer& peer) {
    // Every mode sends a prefix of the reply, starting from its first byte.
    const auto send = [&peer, this](qsizetype length) {
        ::send(peer.fd, reply_.constData(), size_t(length), MSG_NOSIGNAL);
    };
    switch (peer.serve) {
    case Serve::Reply:
        return send(reply_.size());
    case Serve::FirstByte:
        return send(1);
    case Serve::Header:
        return send(8);
    case Serve::AllButLast:
        return send(reply_.size() - 1);
    case Serve::Slowly:
        return SendPiece(peer);
    // The connection is closed without a reply; the fd of -1 gets the peer removed after the loop.
    case Serve::HangUp:
        ::close(peer.fd);
        peer.fd = -1;
        return;
    // Other modes, Accept among them, read the opening and never answer.
    default:
        return;
    }
}

void Server::Run() {
    std::vector<Peer> peers;
    std::vector<pollfd> watched;
    for (;;) {
        // Slot 0 is the stop pipe, slot 1 the listening socket, then one slot per peer in peers'
        // order, so peer i is at i + 2.
        watched = {{end_[0], POLLIN, 0}, {fd_, POLLIN, 0}};
        // -1 waits without limit; a pending piece caps the wait at the soonest one due, and an
        // overdue piece gives 0.
        qint64 timeout = -1;
        for (const Peer& peer : peers) {
            watched.push_back({peer.fd, POLLIN, 0});
            if (peer.nextPiece.isForever()) continue;
            const qint64 left = qMax(qint64(0), peer.nextPiece.remainingTime());
            timeout = timeout < 0 ? left : qMin(timeout, left);
        }
        // A failed poll, such as one interrupted by a signal, is simply retried.
        if (::poll(watched.data(), nfds_t(watched.size()), int(timeout)) < 0) continue;
        if (watched[0].revents) break; // the server ends
        for (size_t i = 0; i < peers.size(); ++i) {
            Peer& peer = peers[i];
            if (watched[i + 2].revents) {
                // Its opening, up to its length; whatever else the client sends (the rest of a program's
                // opening) is read and let go. The end, or a reset where the client left part of the reply
                // unread, is the client hanging up.
                char bytes[64];
                // While the opening is incomplete, a read asks for only the bytes still missing,
                // so anything sent after the opening is never counted in it.
                const bool opening = peer.opening.size() < kXRequest.size();
                const ssize_t n = ::read(
                    peer.fd, bytes, opening ? size_t(kXRequest.size() - peer.opening.size()) : sizeof bytes);
                if (n <= 0) {
                    ::close(peer.fd);
                    peer.fd = -1;
                    std::lock_guard lock(mutex_);
                    // Only the newest connection's hang-up is recorded; earlier connections ending
                    // change nothing visible to the test.
                    if (peer.number == taken_) hungUp_ = true;
                    continue;
                }
                if (!opening) continue;
                peer.opening.append(bytes, n);
                {
                    std::lock_guard lock(mutex_);
                    // received_ follows the newest connection's opening as it grows, so a partial
                    // opening is visible too.
                    if (peer.number == taken_) received_ = peer.opening;
                }
                if (peer.opening.size() == kXRequest.size()) Opened(peer);
            }
            // Checked on every pass, so a due piece goes out even when the peer has sent nothing.
            if (peer.fd >= 0 && !peer.nextPiece.isForever() && peer.nextPiece.hasExpired()) SendPiece(peer);
        }
        // Removal waits until after the loop because slot indices in watched follow peers' order;
        // going backwards keeps the remaining indices valid.
        for (size_t i = peers.size(); i-- > 0;)
            if (peers[i].fd < 0) peers.erase(peers.begin() + qsizetype(i));
        if (watched[1].revents) {
            // taken_ numbers connections from 1; connection n uses serves_[n - 1], and the last
            // entry for every later one. With {HangUp, Reply}, the first is hung up on and every
            // later one is answered.
            const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            std::lock_guard lock(mutex_);
            ++taken_;
            // received_ and hungUp_ describe only the newest connection, so they are reset as it
            // arrives.
            received_.clear();
            hungUp_ = false;
            peers.push_back({connection,
                             taken_,
                             serves_.value(taken_ - 1, serves_.last()),
                             {},
                             0,
                             0,
                             QDeadlineTimer(QDeadlineTimer::Forever)});
        }
    }
    // Peers still open when the loop ends are closed here.
    for (const Peer& peer : peers)
        if (peer.fd >= 0) ::close(peer.fd);
}

VirtualDisplay::VirtualDisplay() {
    process_.setProgram(QStringLiteral("Xvfb"));
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QProcess::nullDevice());
    // A number that looked free may be taken by another test's server before this one binds it: the
    // server then ends at once, and the next free number is tried.
    for (int attempt = 0; attempt < 5 && !ready_; ++attempt) {
        number_ = UnusedDisplay();
        // With both listeners turned off, the abstract socket is what the readiness check looks
        // for.
        process_.setArguments({':' + QString::number(number_), "-nolisten", "tcp", "-nolisten", "unix",
                               "-nolock", "-screen", "0", "1024x768x24"});
        process_.start();
        // When the program cannot start at all, no further number is tried and ready_ stays false.
        if (!process_.waitForStarted()) return;
        const QString name = '@' + QString::fromLatin1(XName(number_));
        const auto listening = [&] { return ListeningSockets().contains(name); };
        // The wait ends early if the server exits; ready_ also requires that it is still running
        // and listening once the wait is over.
        ready_ = QTest::qWaitFor([&] { return process_.state() != QProcess::Running || listening(); },
                                 TestKit::kWaitMs) &&
                 process_.state() == QProcess::Running && listening();
        if (!ready_) {
            process_.kill();
            process_.waitForFinished();
        }
    }
}

// Asks politely first, and kills the server if it has not ended within TestKit::kWaitMs.
VirtualDisplay::~VirtualDisplay() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (process_.waitForFinished(TestKit::kWaitMs)) return;
    process_.kill();
    process_.waitForFinished();
}

struct Relay::Pair {
    int client = -1, server = -1;
    bool first = false;            // the program's own connection
    QByteArray toServer, toClient; // taken from one side, not yet passed on to the other
    qsizetype fromServer = 0;      // what the server has sent, in all
    qsizetype delivered = 0;       // what of it has been passed on
    qsizetype allowed = 0;         // what of it may have been passed on by now
    int piece = 0;                 // the next piece for an ask
    QDeadlineTimer nextPiece{QDeadlineTimer::Forever};
};

// asks_ is the number of later connections that have to end before the first connection's replies
// pass freely.
Relay::Relay(const Address& at, const Address& to, int asks) : to_(to), asks_(asks) {
    fd_ = ::socket(at.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bound_ =
        ::bind(fd_, reinterpret_cast<const sockaddr*>(&at.storage), at.length) == 0 && ::listen(fd_, 4) == 0;
    if (bound_ && ::pipe2(end_, O_CLOEXEC) == 0) thread_ = std::thread([this] { Run(); });
}

Relay::~Relay() {
    if (thread_.joinable()) {
        ::close(end_[1]);
        thread_.join();
        ::close(end_[0]);
    }
    ::close(fd_);
}

int Relay::AsksEnded() const {
    std::lock_guard lock(mutex_);
    return asksEnded_;
}

// The first accepted connection's server bytes are held back entirely until asks_ later
// connections have ended. Every later connection has its reply paced: its first byte, then up to
// byte 8, then half of what has arrived so far, then all of it, kPieceMs apart.
void Relay::Run() {
    constexpr qsizetype kAll = std::numeric_limits<qsizetype>::max();
    std::vector<Pair> pairs;
    std::vector<pollfd> watched;
    bool released = false;
    // Closes both sides; only the ending of a later connection counts towards asksEnded_ and can
    // set released.
    const auto end = [&](Pair& pair) {
        ::close(pair.client);
        ::close(pair.server);
        pair.client = pair.server = -1;
        if (pair.first) return;
        std::lock_guard lock(mutex_);
        released = ++asksEnded_ >= asks_;
    };
    for (;;) {
        watched = {{end_[0], POLLIN, 0}, {fd_, POLLIN, 0}};
        qint64 timeout = -1;
        for (Pair& pair : pairs) {
            // Once released, the first connection's limit is lifted for good.
            if (pair.first && released) pair.allowed = kAll;
            // Writability is watched only when there is something the limit lets through.
            const bool passable = !pair.toClient.isEmpty() && pair.delivered < pair.allowed;
            watched.push_back({pair.client, short(POLLIN | (passable ? POLLOUT : 0)), 0});
            watched.push_back({pair.server, short(POLLIN | (pair.toServer.isEmpty() ? 0 : POLLOUT)), 0});
            if (pair.nextPiece.isForever()) continue;
            const qint64 left = qMax(qint64(0), pair.nextPiece.remainingTime());
            timeout = timeout < 0 ? left : qMin(timeout, left);
        }
        if (::poll(watched.data(), nfds_t(watched.size()), int(timeout)) < 0) continue;
        if (watched[0].revents) break;
        for (size_t i = 0; i < pairs.size(); ++i) {
            Pair& pair = pairs[i];
            // Each pair has two slots: its client at 2 + 2i and its server at 3 + 2i.
            const short client = watched[2 + 2 * i].revents, server = watched[3 + 2 * i].revents;
            char bytes[65536];
            if (client & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::read(pair.client, bytes, sizeof bytes);
                // Both sides are non-blocking, so EAGAIN only means there is no data yet; a read
                // of 0 or any other error ends the pair.
                if (n <= 0 && !(n < 0 && errno == EAGAIN)) {
                    end(pair);
                    continue;
                }
                if (n > 0) pair.toServer.append(bytes, n);
            }
            if (server & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::read(pair.server, bytes, sizeof bytes);
                if (n <= 0 && !(n < 0 && errno == EAGAIN)) {
                    end(pair);
                    continue;
                }
                if (n > 0) {
                    pair.toClient.append(bytes, n);
                    pair.fromServer += n;
                }
                // Set on the first readiness of the server side, which allows one byte at once and
                // schedules the next piece.
                if (!pair.first && pair.piece == 0) { // an ask's reply begins: its first byte
                    pair.allowed = 1;
                    pair.piece = 1;
                    pair.nextPiece = QDeadlineTimer(kPieceMs);
                }
            }
            if (!pair.nextPiece.isForever() && pair.nextPiece.hasExpired()) {
                // Indexed by piece - 1: piece 1 allows up to 8, piece 2 up to 8 + (fromServer - 8)
                // / 2, piece 3 everything. With 32 bytes received so far that gives 8, then 20,
                // then all; qMax keeps the limit from falling when fewer than 8 bytes have
                // arrived.
                const qsizetype ends[] = {8, 8 + (pair.fromServer - 8) / 2, kAll};
                pair.allowed = qMax(pair.allowed, ends[pair.piece - 1]);
                ++pair.piece;
                // After piece 3 no further piece is scheduled.
                pair.nextPiece = pair.piece <= int(std::size(ends)) ? QDeadlineTimer(kPieceMs)
                                                                    : QDeadlineTimer(QDeadlineTimer::Forever);
            }
            // Writes without waiting for writability; whatever the socket does not take stays
            // queued for the next pass.
            if (!pair.toServer.isEmpty()) {
                const ssize_t n = ::send(pair.server, pair.toServer.constData(), size_t(pair.toServer.size()),
                                         MSG_NOSIGNAL);
                if (n > 0) pair.toServer.remove(0, n);
            }
            // What may go to the client is the smaller of what is queued and what the limit still
            // allows; while the first connection is held back its limit is 0.
            const qsizetype passable = qMin(pair.toClient.size(), pair.allowed - pair.delivered);
            if (passable > 0) {
                const ssize_t n =
                    ::send(pair.client, pair.toClient.constData(), size_t(passable), MSG_NOSIGNAL);
                if (n > 0) {
                    pair.toClient.remove(0, n);
                    pair.delivered += n;
                }
            }
        }
        // Closed pairs are removed after the loop, backwards, as in Server::Run.
        for (size_t i = pairs.size(); i-- > 0;)
            if (pairs[i].client < 0) pairs.erase(pairs.begin() + qsizetype(i));
        if (!watched[1].revents) continue;
        Pair pair;
        pair.client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (pair.client < 0) continue;
        // The connection to the target is made blocking and only afterwards switched to
        // non-blocking.
        pair.server = ::socket(to_.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(pair.server, reinterpret_cast<const sockaddr*>(&to_.storage), to_.length) != 0) {
            ::close(pair.client);
            ::close(pair.server);
            continue;
        }
        ::fcntl(pair.server, F_SETFL, ::fcntl(pair.server, F_GETFL) | O_NONBLOCK);
        std::lock_guard lock(mutex_);
        // The first connection ever taken is the program's own; every later one is an ask.
        pair.first = ++taken_ == 1;
        pairs.push_back(std::move(pair));
    }
    // Pairs still open when the loop ends are closed here.
    for (const Pair& pair : pairs) {
        ::close(pair.client);
        ::close(pair.server);
    }
}

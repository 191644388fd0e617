#include "DisplayServers.h"

#include "InstancePeers.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <sys/un.h>
#include <unistd.h>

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

Address UnixAddress(const QByteArray& name, bool abstract) {
    Address address;
    auto* un = reinterpret_cast<sockaddr_un*>(&address.storage);
    un->sun_family = AF_UNIX;
    std::memcpy(un->sun_path + (abstract ? 1 : 0), name.constData(), size_t(name.size()));
    address.length = socklen_t(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + size_t(name.size()));
    return address;
}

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
    const int fd = ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const bool free = ::bind(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0;
    ::close(fd);
    return free;
}
} // namespace

QByteArray XName(int display) {
    return "/tmp/.X11-unix/X" + QByteArray::number(display);
}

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
    QDeadlineTimer nextPiece{QDeadlineTimer::Forever};
};

Server::Server(const Address& address, Serve serve, const QByteArray& reply)
    : Server(address, QList<Serve>{serve}, reply) {}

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
            const int peer =
                ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            peers_.push_back(peer);
            if (::connect(peer, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0)
                break;
        }
        return;
    }
    if (serve != Serve::Listen && ::pipe2(end_, O_CLOEXEC) == 0) thread_ = std::thread([this] { Run(); });
}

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
    const qsizetype size = reply_.size();
    const qsizetype ends[] = {1, 8, 8 + (size - 8) / 2, size};
    const qsizetype end = std::clamp<qsizetype>(ends[peer.piece], peer.sent, size);
    ::send(peer.fd, reply_.constData() + peer.sent, size_t(end - peer.sent), MSG_NOSIGNAL);
    peer.sent = end;
    ++peer.piece;
    peer.nextPiece = peer.piece < int(std::size(ends)) ? QDeadlineTimer(kPieceMs) : QDeadlineTimer::Forever;
}

// The whole opening has come: the connection is served as it is to be.
void Server::Opened(Peer& peer) {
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
    case Serve::HangUp:
        ::close(peer.fd);
        peer.fd = -1;
        return;
    default:
        return;
    }
}

void Server::Run() {
    std::vector<Peer> peers;
    std::vector<pollfd> watched;
    for (;;) {
        watched = {{end_[0], POLLIN, 0}, {fd_, POLLIN, 0}};
        qint64 timeout = -1;
        for (const Peer& peer : peers) {
            watched.push_back({peer.fd, POLLIN, 0});
            if (peer.nextPiece.isForever()) continue;
            const qint64 left = qMax(qint64(0), peer.nextPiece.remainingTime());
            timeout = timeout < 0 ? left : qMin(timeout, left);
        }
        if (::poll(watched.data(), nfds_t(watched.size()), int(timeout)) < 0) continue;
        if (watched[0].revents) break; // the server ends
        for (size_t i = 0; i < peers.size(); ++i) {
            Peer& peer = peers[i];
            if (watched[i + 2].revents) {
                // Its opening, up to its length; whatever else the client sends (the rest of a program's
                // opening) is read and let go. The end, or a reset where the client left part of the reply
                // unread, is the client hanging up.
                char bytes[64];
                const bool opening = peer.opening.size() < kXRequest.size();
                const ssize_t n = ::read(
                    peer.fd, bytes, opening ? size_t(kXRequest.size() - peer.opening.size()) : sizeof bytes);
                if (n <= 0) {
                    ::close(peer.fd);
                    peer.fd = -1;
                    std::lock_guard lock(mutex_);
                    if (peer.number == taken_) hungUp_ = true;
                    continue;
                }
                if (!opening) continue;
                peer.opening.append(bytes, n);
                {
                    std::lock_guard lock(mutex_);
                    if (peer.number == taken_) received_ = peer.opening;
                }
                if (peer.opening.size() == kXRequest.size()) Opened(peer);
            }
            if (peer.fd >= 0 && !peer.nextPiece.isForever() && peer.nextPiece.hasExpired()) SendPiece(peer);
        }
        for (size_t i = peers.size(); i-- > 0;)
            if (peers[i].fd < 0) peers.erase(peers.begin() + qsizetype(i));
        if (watched[1].revents) {
            const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            std::lock_guard lock(mutex_);
            ++taken_;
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
    for (const Peer& peer : peers)
        if (peer.fd >= 0) ::close(peer.fd);
}

#include "DisplayServers.h"

#include "InstancePeers.h"

#include <QFileInfo>
#include <QStringList>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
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
    for (int number = 700;; ++number) {
        const QByteArray name = XName(number);
        if (!QFileInfo::exists(QString::fromLatin1(name)) &&
            !listening.contains('@' + QString::fromLatin1(name)) && Free(UnixAddress(name, true)) &&
            Free(LoopbackAddress(6000 + number)))
            return number;
    }
}

Server::Server(const Address& address, Serve serve, const QByteArray& reply) : reply_(reply) {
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
    }
    if ((serve == Serve::Accept || serve == Serve::Reply || serve == Serve::HangUp) &&
        ::pipe2(end_, O_CLOEXEC) == 0)
        thread_ = std::thread([this, serve] { Run(serve); });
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

// Waits until the descriptor is readable; false once the server ends.
bool Server::Wait(int fd) const {
    pollfd watched[2] = {{fd, POLLIN, 0}, {end_[0], POLLIN, 0}};
    while (::poll(watched, 2, -1) < 0) {
    }
    return !watched[1].revents;
}

void Server::Run(Serve serve) {
    // One connection after another (a program's, then a probe's): the next is taken once the client of
    // the one before has hung up.
    while (Wait(fd_)) {
        const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        {
            std::lock_guard lock(mutex_);
            ++taken_;
            received_.clear();
            hungUp_ = false;
        }
        char bytes[12];
        for (;;) {
            const qsizetype have = Received().size();
            if (have == 12 || !Wait(connection)) break;
            const ssize_t n = ::read(connection, bytes, size_t(12 - have));
            if (n <= 0) break;
            std::lock_guard lock(mutex_);
            received_.append(bytes, n);
        }
        if (serve == Serve::HangUp) {
            ::close(connection);
            continue;
        }
        if (serve == Serve::Reply && Received().size() == 12)
            ::send(connection, reply_.constData(), size_t(reply_.size()), MSG_NOSIGNAL);
        // The end, or a reset where the client left part of the reply unread; whatever else the client
        // sends (the rest of a program's opening) is read and let go.
        bool ended = false;
        while (!ended && Wait(connection))
            ended = ::read(connection, bytes, sizeof bytes) <= 0;
        ::close(connection);
        if (!ended) return; // the server ends
        std::lock_guard lock(mutex_);
        hungUp_ = true;
    }
}

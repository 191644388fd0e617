// The socket half of SingleInstance: the running instance answers later launches on a thread of its
// own, and a later launch asks the running one.

#include "platform/SingleInstanceSockets.h"

#include "platform/QuitState.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <utility>
#include <vector>

#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0 // where it is missing, SO_NOSIGPIPE on the socket does its work
#endif

namespace SingleInstanceSockets {

// A stream socket of the Unix domain that no child inherits and that never blocks; -1 on failure.
int MakeSocket() {
    int type = SOCK_STREAM;
#ifdef SOCK_CLOEXEC
    type |= SOCK_CLOEXEC | SOCK_NONBLOCK;
#endif
    const int fd = ::socket(AF_UNIX, type, 0);
    if (fd < 0) return -1;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
#ifdef SO_NOSIGPIPE
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
    return fd;
}

// Whether the process at the other end of the connected socket is this process's user: neither end
// serves or believes another user.
bool SameUser(int fd) {
    return LockHolders::OfPeer(fd).Own();
}

} // namespace SingleInstanceSockets

using namespace SingleInstanceSockets;

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");
// What the running instance writes back once it has taken the request; or, once its quit has begun,
// that it is quitting, and whether a box that waits for the user's answer holds the quit: the later
// launch then waits for the instance to hang up at the end of its quit, and starts.
const char kAnswer = '\n';
const char kQuitting = 'q';
const char kQuittingBox = 'b';

// Waits until the socket is ready for `events` or the deadline passes; false on the deadline.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, int(qMax(qint64(0), deadline.remainingTime())));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// Connects the socket, waiting by the deadline for a place in the listener's queue where it is full
// (launches at the same time, or peers that hold their places): the system lets the waiting
// connections in, in their order of arrival, as the listener takes connections from the queue. A
// non-blocking connect would be refused at once, and retrying it now and then would let others in
// first. False when nobody listens or the deadline passed.
bool ConnectBy(int fd, const sockaddr* address, socklen_t length, const QDeadlineTimer& deadline) {
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const auto nonBlocking = qScopeGuard([fd, flags] { ::fcntl(fd, F_SETFL, flags); });
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0) return false; // a time limit of 0 would wait forever
        const timeval limit{time_t(left / 1000), suseconds_t(left % 1000 * 1000)};
        if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) return false;
        if (::connect(fd, address, length) == 0) return true;
        if (errno != EINTR) return false;
    }
}

enum class Request { Incomplete, Activate, Other };

// Reads what a peer has sent so far into `received`: its request once the line is whole; Other for a
// line that is no request or too long, a hang-up before the line's end, or a failure.
Request ReadRequest(int fd, QByteArray& received) {
    char buffer[64];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            received.append(buffer, n);
            const qsizetype end = received.indexOf('\n');
            if (end >= 0) return received.left(end + 1) == kActivate ? Request::Activate : Request::Other;
            if (received.size() >= 256) return Request::Other;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Request::Incomplete : Request::Other;
        }
    }
}

} // namespace

void SingleInstance::Answer() {
    if (server_ < 0 || answering_.joinable()) return;
    if (::pipe2(wake_, O_CLOEXEC) != 0) {
        qWarning("The one-instance socket cannot answer: %s", std::strerror(errno));
        return;
    }
    answering_ = std::thread([this] { Serve(); });
}

// The answering thread: takes a few peers at a time, reads each one's request, answers it and has the
// interface come forward, and hangs up on a peer that is slow to send its line (it would hold one of
// the few places). Ends when told through the wake pipe.
void SingleInstance::Serve() {
    using Clock = std::chrono::steady_clock;
    struct Peer {
        int fd;
        Clock::time_point deadline;
        QByteArray received;
    };
    std::vector<Peer> peers;
    // Launches told that this copy is quitting: each keeps its connection until the quit has ended
    // (this thread ends), and so waits without asking again.
    std::vector<int> waiting;
    const auto ending = qScopeGuard([&peers, &waiting] {
        for (const Peer& peer : peers)
            ::close(peer.fd);
        for (int fd : waiting)
            ::close(fd);
    });
    const auto hangUp = [&peers](size_t i) {
        ::close(peers[i].fd);
        peers.erase(peers.begin() + qsizetype(i));
    };
    // After a failed accept the socket stays readable: watching it would wake the loop at once, forever.
    Clock::time_point acceptAgain;
    for (;;) {
        const Clock::time_point now = Clock::now();
        const bool room = peers.size() < size_t(kMaxPeers);
        const bool accepting = room && now >= acceptAgain;
        std::vector<pollfd> watched{{wake_[0], POLLIN, 0}, {accepting ? server_ : -1, POLLIN, 0}};
        Clock::time_point next = Clock::time_point::max();
        if (room && !accepting) next = acceptAgain;
        for (const Peer& peer : peers) {
            watched.push_back({peer.fd, POLLIN, 0});
            next = std::min(next, peer.deadline);
        }
        for (int fd : waiting)
            watched.push_back({fd, POLLIN, 0});
        int timeoutMs = -1;
        if (next != Clock::time_point::max())
            timeoutMs =
                int(std::chrono::ceil<std::chrono::milliseconds>(std::max(next - now, Clock::duration()))
                        .count());
        const int ready = ::poll(watched.data(), nfds_t(watched.size()), timeoutMs);
        if (ready < 0 && errno != EINTR)
            std::this_thread::sleep_for(std::chrono::milliseconds(kAcceptRetryMs));
        if (ready < 0) continue;
        if (watched[0].revents) return;

        // A waiting launch that sends anything more, or hangs up (it was ended), is let go.
        for (size_t i = waiting.size(); i-- > 0;) {
            if (!watched[2 + peers.size() + i].revents) continue;
            ::close(waiting[i]);
            waiting.erase(waiting.begin() + qsizetype(i));
        }
        // Each peer that sent something is read up to its request's line end, then hung up on.
        for (size_t i = peers.size(); i-- > 0;) {
            Peer& peer = peers[i];
            if (!watched[2 + i].revents) {
                if (Clock::now() >= peer.deadline) hangUp(i);
                continue;
            }
            const Request request = ReadRequest(peer.fd, peer.received);
            if (request == Request::Incomplete) continue;
            if (request == Request::Activate && QuitState::Begun()) {
                // A copy about to end would come forward for nothing, and the launch would be lost:
                // that launch waits for the end and starts. What holds the quit comes forward: a box
                // that waits for the user's answer, which another window may hide.
                const bool box = quitHeldByBox_ && quitHeldByBox_();
                emit Activated();
                ::send(peer.fd, box ? &kQuittingBox : &kQuitting, 1, MSG_NOSIGNAL);
                if (waiting.size() < size_t(kMaxWaiting)) {
                    waiting.push_back(peer.fd);
                    peers.erase(peers.begin() + qsizetype(i));
                    continue;
                }
            } else if (request == Request::Activate) {
                // Taken: the interface comes forward once its thread is free, and the later launch ends
                // now.
                emit Activated();
                ::send(peer.fd, &kAnswer, 1, MSG_NOSIGNAL);
            }
            hangUp(i); // the request, anything else, or a failure
        }

        if (!accepting || !watched[1].revents) continue;
        while (peers.size() < size_t(kMaxPeers)) {
            const int client = ::accept4(server_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client >= 0 && !SameUser(client)) {
                ::close(client); // another user, who may reach a socket name but has nothing to ask
                continue;
            }
            if (client >= 0) {
                peers.push_back({client, Clock::now() + std::chrono::milliseconds(kPeerTimeoutMs), {}});
                continue;
            }
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Anything but an empty queue (no descriptor or memory left): the peer stays queued and is
            // tried again a little later.
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                acceptAgain = Clock::now() + std::chrono::milliseconds(kAcceptRetryMs);
            break;
        }
    }
}

SingleInstance::Reply SingleInstance::HandOver(const QDeadlineTimer& deadline) {
    if (quitFd_ >= 0) ::close(quitFd_);
    quitFd_ = -1;
    socketHeldBy_.reset();
    if (!OpenFolder()) return Reply::None;
    Address beside, byName;
    const bool hasBeside = AddressBeside(&beside), hasByName = AddressByName(&byName);
    for (const Address* address : {hasBeside ? &beside : nullptr, hasByName ? &byName : nullptr}) {
        if (!address) continue;
        int fd = MakeSocket();
        if (fd < 0) return Reply::None;
        const auto closing = qScopeGuard([&fd] {
            if (fd >= 0) ::close(fd);
        });
        if (address->byName) {
            // Anyone may hold the name, and fill its queue: a place is waited for only in a queue of
            // the user's own, and only an instance of the user's is asked. A name that nobody listens
            // on may still be bound, by another user's socket that keeps the copy from listening there.
            const bool connected = ::connect(fd, address->Generic(), address->length) == 0;
            const int error = connected ? 0 : errno;
            std::optional<LockHolder> holder;
            if (connected)
                holder = LockHolders::OfPeer(fd);
            else if (error == EAGAIN || error == EWOULDBLOCK || error == ECONNREFUSED)
                holder = LockHolders::OfSocketName(address->Name());
            // A full queue is somebody's, whom the system may not name; a refused connection with
            // no socket listed under the name is nobody's.
            if (!holder && error != ECONNREFUSED) holder = LockHolder{};
            if (!holder) continue;
            if (!holder->Own()) {
                nameHeldBy_ = holder;
                continue;
            }
            nameHeldBy_.reset();
            if (error == ECONNREFUSED) continue; // the user's copy, bound but not listening yet
            if (!connected && !ConnectBy(fd, address->Generic(), address->length, deadline)) {
                if (deadline.hasExpired()) return Reply::None;
                continue;
            }
        } else {
            // A socket of another user's there (a folder that others may write) is no copy's: it is
            // neither asked nor waited on.
            struct stat there;
            if (::fstatat(folderFd_, kSocketName, &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISSOCK(there.st_mode) && there.st_uid != ::geteuid()) {
                socketHeldBy_ = LockHolder{0, there.st_uid};
                continue;
            }
            if (!ConnectBy(fd, address->Generic(), address->length, deadline)) {
                if (deadline.hasExpired()) return Reply::None;
                continue; // nobody listens there: the instance may listen at the other place
            }
        }
        if (!SameUser(fd)) continue;
        const Reply reply = Ask(fd, deadline, &quitting_.box);
        if (reply == Reply::Quitting) {
            // Kept until the copy hangs up at its quit's end.
            quitting_.pid = LockHolders::OfPeer(fd).pid;
            quitFd_ = std::exchange(fd, -1);
        }
        return reply;
    }
    return Reply::None;
}

bool SingleInstance::QuitEnded(int withinMs) {
    if (quitFd_ < 0) return true;
    QDeadlineTimer deadline(withinMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(withinMs));
    bool ended = true;
    for (;;) {
        pollfd watched{quitFd_, POLLIN, 0};
        const int timeout = deadline.isForever() ? -1 : int(qMax(qint64(0), deadline.remainingTime()));
        const int ready = ::poll(&watched, 1, timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) ended = false;
        break; // hung up (or anything else from it: nothing more is expected), or a failure
    }
    if (ended) {
        ::close(quitFd_);
        quitFd_ = -1;
    }
    return ended;
}

SingleInstance::Reply SingleInstance::Ask(int fd, const QDeadlineTimer& deadline, bool* box) {
    for (qsizetype sent = 0; sent < kActivate.size();) {
        const ssize_t n =
            ::send(fd, kActivate.constData() + sent, size_t(kActivate.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        const bool later = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
        if (!later || !WaitFor(fd, POLLOUT, deadline)) return Reply::None;
    }
    // A request sent is not yet a request taken: the system queues it even for an instance that is
    // stopped or hangs. Done only once the instance has answered; a hang-up without the answer (the
    // instance ending) or silence until the deadline is no hand-over.
    while (WaitFor(fd, POLLIN, deadline)) {
        char byte;
        const ssize_t n = ::recv(fd, &byte, 1, 0);
        if (n == 1) {
            *box = byte == kQuittingBox;
            return byte == kAnswer                             ? Reply::Answered
                   : byte == kQuitting || byte == kQuittingBox ? Reply::Quitting
                                                               : Reply::None;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return Reply::None;
    }
    return Reply::None;
}

#pragma once

// Display servers of a test's own, on sockets that it serves itself: X servers on the name outside
// the file system or the TCP port of a display number, and Wayland servers on a socket file, each
// replying to the opening message of its protocol, keeping silent, replying in part or slowly, or
// hanging up; a relay in front of a real X server (a virtual one that the test starts) that holds the
// program's own connection back and answers every other one slowly.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <vector>

// What a server does: only holds its address (nothing listens there), listens and never takes a
// connection, the same with its queue full already; or takes each connection and reads its opening
// message, and then never replies (holding it for as long as the client does), replies, hangs up
// instead, sends the reply's first byte, its 8-byte header, or all of it but the last byte and then
// nothing more, or sends the whole reply in pieces kPieceMs apart (its first byte, the rest of its
// header, half of what is left, the rest).
enum class Serve { Nothing, Listen, Full, Accept, Reply, HangUp, FirstByte, Header, AllButLast, Slowly };
constexpr int kPieceMs = 500;

// The openings, byte by byte, in this machine's byte order: the X connection setup request without
// authorization, and a Wayland wl_display.sync; an X server's refusal ("Failed" and its reason), and a
// Wayland wl_callback.done.
extern const QByteArray kXRequest, kWaylandRequest, kXReply, kWaylandReply;

struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
};
// A Unix-domain address: a path, or a name outside the file system.
Address UnixAddress(const QByteArray& name, bool abstract);
Address LoopbackAddress(int port);
// The X server's socket (and its name outside the file system) for the display number.
QByteArray XName(int display);
// A display number where no X server is: neither its socket file nor its name outside the file system
// is there, and its name and TCP port on the loopback address are the test's to take. Taken at once, as
// another test may take it next.
int UnusedDisplay();

// A server on its own thread, ended with the object. It takes every connection as it comes, and serves
// them side by side: each as the next of `serves` in turn, and those after the last as the last (a
// program's own connection, then its asks). The replies are `reply`.
class Server {
public:
    Server(const Address& address, Serve serve, const QByteArray& reply);
    Server(const Address& address, const QList<Serve>& serves, const QByteArray& reply);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool Bound() const { return bound_; }
    // What the last connection taken sent, up to the length of an opening.
    QByteArray Received() const;
    // Whether the last connection's client hung up.
    bool HungUp() const;
    // How many connections it has taken.
    int Taken() const;

private:
    struct Peer;
    void Run();
    void Opened(Peer& peer);
    void SendPiece(Peer& peer);

    QList<Serve> serves_;
    QByteArray reply_;
    int fd_ = -1;
    bool bound_ = false;
    std::vector<int> peers_;
    int end_[2] = {-1, -1};
    std::thread thread_;
    mutable std::mutex mutex_;
    QByteArray received_;
    bool hungUp_ = false;
    int taken_ = 0;
};

// An X server of the test's own (Xvfb) on a free display number, reached by its name outside the file
// system alone, which leaves no file behind; ended with the object.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Whether it has started and takes connections.
    bool Ready() const { return ready_; }
    int Number() const { return number_; }

private:
    QProcess process_;
    int number_ = 0;
    bool ready_ = false;
};

// Stands at `at` in front of the display server at `to`, passing on what either side sends, save that
// what the server sends to the first connection taken (the program's own) is held back until `asks`
// later connections (the program's asks whether its display answers) have ended, and what it sends to
// each later connection comes in pieces kPieceMs apart (its first byte, the rest of the first 8 bytes,
// half of the rest, the rest): a slow display that answers every ask. On its own thread, ended with the
// object.
class Relay {
public:
    Relay(const Address& at, const Address& to, int asks);
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    bool Bound() const { return bound_; }
    // How many of the connections after the first have ended.
    int AsksEnded() const;

private:
    struct Pair;
    void Run();

    Address to_;
    int asks_;
    int fd_ = -1;
    bool bound_ = false;
    int end_[2] = {-1, -1};
    std::thread thread_;
    mutable std::mutex mutex_;
    int taken_ = 0;
    int asksEnded_ = 0;
};

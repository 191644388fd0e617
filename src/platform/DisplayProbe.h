#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <vector>

// Whether the display that the platform would connect to answers at all. Qt's X client waits for the
// whole of the server's first reply with no time limit, so a server that takes the connection and never
// answers, or sends a part of its reply and then nothing (stopped, hung, or at the far end of a forwarded
// display that sleeps), keeps the application object from ever being made; this asks the same question
// with a limit. It also tells a display that nobody answers from a platform that fails although its
// display answers.
namespace DisplayProbe {

struct Display {
    QString variable;                                       // "DISPLAY" or "WAYLAND_DISPLAY"
    QString value;                                          // as set: ":0", "localhost:10.0", "wayland-0"
    QString Name() const { return variable + '=' + value; } // "DISPLAY=:0"
};

// The displays that the platform Qt will start may connect to, as the environment names them: with
// QT_QPA_PLATFORM unset or empty, each of DISPLAY and WAYLAND_DISPLAY that is set and not empty; with a
// list of platforms ("xcb;offscreen"), only those that the platforms named use (xcb DISPLAY, wayland*
// WAYLAND_DISPLAY), in the list's order. A platform without a display (offscreen, minimal, vnc...) names
// none.
QList<Display> Named();

enum class Answer {
    Answers, // its whole opening reply came back (a refusal too), or the server hung up: something is there
    Nobody,  // nothing listens: refused, no such socket, unknown host, a value that names no display
    Silent,  // connected or still connecting (a local server's queue is full), and no reply, or only a
             // part of one, by the deadline
    Stopped, // one of `stops` became readable before the display answered
};

// Where each display is reached, looked up once: the name of a TCP display through the system's
// resolver (getaddrinfo), which blocks for as long as the resolver takes, so that the displays can be
// asked again and again without that wait.
class Addresses {
public:
    explicit Addresses(const QList<Display>& displays);
    ~Addresses();
    Addresses(const Addresses&) = delete;
    Addresses& operator=(const Addresses&) = delete;

    // Connects to every display at once and sends its protocol's opening message, then waits for each to
    // answer until the deadline, or until one of the descriptors `stops` becomes readable. A display
    // answers once the whole of its reply has come: for X the connection setup reply (its 8-byte header
    // and the additional data whose length the header gives), for Wayland the first message, the reply
    // to the sync. One answer per display, in the same order. Returns by the deadline. Every descriptor
    // that it opens is closed on return; safe to call from any thread, and again on the same addresses.
    QList<Answer> Ask(const QDeadlineTimer& deadline, const QList<int>& stops = {}) const;

    // Where one display is reached, and how it answers.
    struct Target;

private:
    std::vector<Target> targets_;
};

// Looks the displays up and asks them once, as above: returns by the deadline once the resolver has
// looked up the name of a TCP display.
QList<Answer> Probe(const QList<Display>& displays, const QDeadlineTimer& deadline,
                    const QList<int>& stops = {});

} // namespace DisplayProbe

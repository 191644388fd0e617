#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QString>

// Whether the display that the platform would connect to answers at all. Qt's X client waits for the
// server's first reply with no time limit, so a server that takes the connection and never answers
// (stopped, hung, or at the far end of a forwarded display that sleeps) keeps the application object
// from ever being made; this asks the same question with a limit. It also tells a display that nobody
// answers from a platform that fails although its display answers.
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
    Answers, // a byte came back, or the server hung up: something is alive there
    Nobody,  // nothing listens: refused, no such socket, unknown host, a value that names no display
    Silent,  // connected or still connecting (a local server's queue is full), no reply by the deadline
    Stopped, // one of `stops` became readable before the display answered
};

// Connects to every display at once and sends its protocol's opening message, then waits for each to
// answer until the deadline, or until one of the descriptors `stops` becomes readable. One answer
// per display, in the same order. Returns by the deadline, except that the name of a TCP display is
// looked up first (getaddrinfo), which blocks for as long as the system's resolver takes. Every
// descriptor that it opens is closed on return; safe to call from any thread.
QList<Answer> Probe(const QList<Display>& displays, const QDeadlineTimer& deadline,
                    const QList<int>& stops = {});

} // namespace DisplayProbe

#pragma once

class QuitSignals;
class SingleInstance;

// Guards the making of the application object, which is where Qt makes its platform and connects to
// the display. Three things can go wrong there, and each would otherwise leave the launch's claim on
// the settings folder behind:
// - Qt finds no platform that starts (no display set, none that answers, or a broken platform plugin):
//   it says so and aborts. While a guard lives, Qt's messages are held back; its fatal message ends
//   the program with status 1, the claim withdrawn first. Where no display is set, or none of those set
//   answers, the program says that there is no display and how to run it on a virtual one; any other
//   failure (a display answers, or the user forced a platform) hands on Qt's own words, the messages
//   held back included.
// - A display server that took the connection and never replies, or replies in part and then says
//   nothing (stopped, hung, a forwarded display whose far end sleeps), holds the construction for ever.
//   Once it has lasted a moment, the displays are asked whether they answer at all, and asked again a
//   while after each answer for as long as it lasts; a display whose whole reply to an ask has not come
//   within kLimitMs of it is said on the standard error, and the program ends with status 1, the claim
//   withdrawn. A display that answers every ask may be slow: the construction takes as long as it takes.
// - A quit signal while the program connects to its display cannot wait for the event loop that would
//   read it: it ends the program at once, the claim withdrawn, with one line on the standard error, and
//   by that signal (its default action), as a program that a signal ends before it did anything should,
//   so that whoever started it (a shell, a session) sees that it was ended. A platform that needs no
//   display cannot hang there: a signal meanwhile is left to the event loop, as at any later moment.
// A construction that succeeds (Done) hands Qt's messages on and leaves every signal that came
// meanwhile to the event loop. Nothing is asked of the display on a start that does not take long.
// One at a time per process.
class PlatformStart {
public:
    // How long the construction may last before the displays are asked, how long each ask may wait for
    // their answers, and how long after the answers they are asked again.
    static constexpr int kAskAfterMs = 1000;
    static constexpr int kLimitMs = 5000;
    static constexpr int kAskAgainMs = 3000;

    // `claim` is withdrawn where the start ends here (none: a launch that only says why it cannot start,
    // with its words said before). `quitSignals` are watched while the application object is made (none:
    // they keep their default action). `program` (argv[0]) is named in the advice to use a virtual
    // display; without it, a failed platform adds nothing to what was said before.
    PlatformStart(SingleInstance* claim, const QuitSignals* quitSignals, const char* program);
    ~PlatformStart();
    PlatformStart(const PlatformStart&) = delete;
    PlatformStart& operator=(const PlatformStart&) = delete;

    // The application object is made: Qt's messages go where they went before, those held first.
    void Done();
};

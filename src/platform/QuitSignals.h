#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

// SIGTERM, SIGHUP and SIGINT (`kill`, a session that ends, the terminal that started the program closed,
// Ctrl+C in that terminal) ask the program to quit. By default they would end it on the spot: nothing
// written, the one-instance files left behind. Their handler only notes the signal on a pipe; the event loop
// then reports it, so that the quit runs as the user's own does rather than in the middle of whatever the
// signal interrupted. Children set them back to their default action before their program starts (see
// Process), as they do every signal this process handles.
// One at a time per process.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    // Handles the three signals from now on; they are reported once Watch() was called.
    QuitSignals();
    // Gives the three signals back their default action.
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // Starts reporting through the event loop; a signal that came meanwhile is reported then.
    // Needs the application object.
    void Watch();
    // Readable once a signal came, for a wait that cannot use the event loop (-1 without one). What is
    // read from it is no longer reported: only a program that ends there reads it.
    int Descriptor() const { return pipe_[0]; }

signals:
    void Received(int signal);

private:
    void Read();

    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;
namespace Process {
class Child;
}

// The address test: the text contains "http" (in any case), is at least 8 characters long and
// contains a full stop. It looks at nothing else.
bool LooksLikeURL(const QString& text);

// Reduces the probe's "WORD status: NNN" lines to the result code: "1" when any word answered 200,
// "0" when none did but one answered 404 or 400 to 405, "2" otherwise (no usable answer).
QString ClassifyProbeOutput(const QString& output);

// The URL probe. The text is split at blanks, tabs and line ends, as a shell splits an unquoted word
// list, but nothing is expanded; each word is then asked for by curl, one after the other, as its own
// argument (never an option, never part of a command line), with a HEAD request that follows up to
// five redirects over http and https. Each word adds the line "WORD status: NNN", or "WORD status:"
// when no answer came, and the lines are classified once every word has ended. A word whose curl
// fails (it ran out of time after a first line, say) has no answer, whatever curl printed.
//
// The probe runs as child processes that the event loop waits on: Start returns at once and Finished
// reports the code. A word gets at most PerWordMs, the whole probe TotalMs; a word that runs out of
// time counts as no answer, and the words not yet asked when the whole time is up are left out.
class UrlProbe : public QObject {
    Q_OBJECT

public:
    struct Limits {
        int perWordMs = 10000;
        int totalMs = 20000;
    };

    explicit UrlProbe(QObject* parent = nullptr);
    ~UrlProbe() override;

    // Starts probing the text, used exactly as given; false, and nothing started, while this probe
    // still runs.
    bool Start(const QString& url);
    // Ends a running probe at once; no result is reported for it.
    void Stop();
    bool Running() const { return running_; }
    // The text of the last probe started, and what its words printed so far.
    QString Url() const { return url_; }
    QString Output() const { return output_; }

    // The command run for one word: its program and its arguments.
    static QString Program();
    static QStringList Arguments(const QString& word, int perWordMs);

    // Test seam: the time limits of every probe started from now on.
    static void SetLimits(Limits limits);
    static Limits CurrentLimits();

signals:
    void Finished(const QString& code);

private:
    void NextWord();
    void WordEnded(const QByteArray& printed, int exitStatus);
    void Finish();

    QString url_;
    QStringList words_;
    int next_ = 0;
    QString output_;
    bool running_ = false;
    // Counts the probes started and stopped, so that an end reported late belongs to none of them.
    int generation_ = 0;
    Process::Child* child_ = nullptr; // curl for the word being asked
    QTimer* totalTimer_ = nullptr;
    Limits limits_;
};

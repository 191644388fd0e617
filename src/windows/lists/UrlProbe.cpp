#include "windows/lists/UrlProbe.h"

#include "platform/Process.h"

#include <QRegularExpression>
#include <QTimer>

namespace {

UrlProbe::Limits& SharedLimits() {
    static UrlProbe::Limits limits;
    return limits;
}

// A child that outlives its own time limit by this much is ended by us: curl keeps to its limit, so
// this only catches one that hangs before it even looks at the clock.
constexpr int kGraceMs = 2000;

} // namespace

bool LooksLikeURL(const QString& text) {
    return text.contains(QLatin1String("http"), Qt::CaseInsensitive) && text.toUcs4().size() >= 8 &&
           text.contains(u'.');
}

QString ClassifyProbeOutput(const QString& output) {
    if (output.contains(QLatin1String("status: 200"))) return QStringLiteral("1");
    if (output.contains(QLatin1String("status: 404"))) return QStringLiteral("0");
    for (const char* status : {"status: 400", "status: 401", "status: 402", "status: 403", "status: 405"})
        if (output.contains(QLatin1String(status))) return QStringLiteral("0");
    return QStringLiteral("2");
}

UrlProbe::UrlProbe(QObject* parent) : QObject(parent) {
    child_ = new Process::Child(this);
    connect(child_, &Process::Child::Ended, this, &UrlProbe::WordEnded);
    totalTimer_ = new QTimer(this);
    totalTimer_->setSingleShot(true);
    connect(totalTimer_, &QTimer::timeout, this, [this] {
        child_->Kill();
        Finish();
    });
}

UrlProbe::~UrlProbe() {
    Stop();
}

QString UrlProbe::Program() {
    return QStringLiteral("curl");
}

QStringList UrlProbe::Arguments(const QString& word, int perWordMs) {
    return {
        QStringLiteral("-q"), // first: no configuration file of the user's changes what is asked or printed
        QStringLiteral("-g"), // braces and brackets in the word are text, not a list of addresses
        QStringLiteral("-I"),
        QStringLiteral("-s"),
        QStringLiteral("-L"),
        QStringLiteral("--max-redirs"),
        QStringLiteral("5"),
        QStringLiteral("--proto"),
        QStringLiteral("=http,https"),
        QStringLiteral("--proto-redir"),
        QStringLiteral("=http,https"),
        QStringLiteral("--max-time"),
        QString::number(perWordMs / 1000.0),
        QStringLiteral("-o"),
        QStringLiteral("/dev/null"),
        QStringLiteral("-w"),
        QStringLiteral("%{http_code}"),
        QStringLiteral("--url"), // the word is the address whatever it looks like, "-" first included
        word,
    };
}

void UrlProbe::SetLimits(Limits limits) {
    SharedLimits() = limits;
}

UrlProbe::Limits UrlProbe::CurrentLimits() {
    return SharedLimits();
}

bool UrlProbe::Start(const QString& url) {
    if (running_) return false;
    running_ = true;
    ++generation_;
    url_ = url;
    // The shell's own splitting of an unquoted word list: blanks, tabs and line ends, nothing else.
    static const QRegularExpression separators(QStringLiteral("[ \\t\\n]+"));
    words_ = url.split(separators, Qt::SkipEmptyParts);
    next_ = 0;
    output_.clear();
    limits_ = SharedLimits();
    totalTimer_->start(limits_.totalMs);
    NextWord();
    return true;
}

void UrlProbe::Stop() {
    child_->Kill();
    totalTimer_->stop();
    running_ = false;
    ++generation_;
}

void UrlProbe::NextWord() {
    if (next_ >= words_.size()) {
        // Reported from the event loop all the same, also when there was no word at all.
        QTimer::singleShot(0, this, [this, generation = generation_] {
            if (generation == generation_) Finish();
        });
        return;
    }
    const QString word = words_.at(next_++);
    const auto limit = std::chrono::milliseconds(limits_.perWordMs + kGraceMs);
    if (child_->Start(Program(), Arguments(word, limits_.perWordMs), limit) != 0) {
        // A curl that cannot be started prints nothing: the word has no answer.
        QTimer::singleShot(0, this, [this, generation = generation_] {
            if (generation == generation_) WordEnded({}, -1);
        });
    }
}

void UrlProbe::WordEnded(const QByteArray& printed, int exitStatus) {
    if (!running_) return;
    const QString word = words_.value(next_ - 1);
    // A curl that failed may still have printed the status of a first line that was never followed
    // by the rest of the answer (it ran out of time): that is no answer.
    const QString code = exitStatus == 0 ? QString::fromLatin1(printed).trimmed() : QString();
    static const QRegularExpression answered(QStringLiteral("^[1-9][0-9][0-9]$"));
    output_ += word + QStringLiteral(" status:");
    if (answered.match(code).hasMatch()) output_ += u' ' + code;
    output_ += u'\n';
    NextWord();
}

void UrlProbe::Finish() {
    if (!running_) return;
    Stop();
    emit Finished(ClassifyProbeOutput(output_));
}

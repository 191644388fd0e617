#include "windows/lists/UrlProbe.h"

#include <QProcess>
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
    wordTimer_ = new QTimer(this);
    wordTimer_->setSingleShot(true);
    totalTimer_ = new QTimer(this);
    totalTimer_->setSingleShot(true);
    connect(wordTimer_, &QTimer::timeout, this, [this] {
        // The word ran out of time: it counts as no answer, and the next word follows.
        const QString word = process_ ? process_->property("word").toString() : QString();
        Abandon();
        WordEnded(word, {});
    });
    connect(totalTimer_, &QTimer::timeout, this, [this] {
        Abandon();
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
        QProcess::nullDevice(),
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
    url_ = url;
    // The shell's own splitting of an unquoted word list: blanks, tabs and line ends, nothing else.
    static const QRegularExpression separators(QStringLiteral("[ \\t\\n]+"));
    words_ = url.split(separators, Qt::SkipEmptyParts);
    next_ = 0;
    output_.clear();
    limits_ = SharedLimits();
    totalTimer_->start(limits_.totalMs);
    if (words_.isEmpty())
        QTimer::singleShot(0, this, [this] { Finish(); }); // reported from the event loop all the same
    else
        NextWord();
    return true;
}

void UrlProbe::Stop() {
    Abandon();
    wordTimer_->stop();
    totalTimer_->stop();
    running_ = false;
}

void UrlProbe::NextWord() {
    if (next_ >= words_.size()) {
        Finish();
        return;
    }
    const QString word = words_.at(next_++);
    process_ = new QProcess(this);
    process_->setProperty("word", word);
    process_->setProgram(Program());
    process_->setArguments(Arguments(word, limits_.perWordMs));
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setStandardErrorFile(QProcess::nullDevice());
    QProcess* child = process_;
    connect(child, &QProcess::finished, this, [this, child, word] {
        if (child != process_) return;
        const QByteArray printed = child->readAllStandardOutput();
        child->deleteLater();
        process_ = nullptr;
        wordTimer_->stop();
        WordEnded(word, printed);
    });
    connect(child, &QProcess::errorOccurred, this, [this, child, word](QProcess::ProcessError error) {
        // A curl that cannot be started prints nothing: the word has no answer.
        if (error != QProcess::FailedToStart || child != process_) return;
        child->deleteLater();
        process_ = nullptr;
        wordTimer_->stop();
        WordEnded(word, {});
    });
    wordTimer_->start(limits_.perWordMs + kGraceMs);
    child->start();
}

void UrlProbe::WordEnded(const QString& word, const QByteArray& printed) {
    if (!running_) return;
    const QString code = QString::fromLatin1(printed).trimmed();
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

void UrlProbe::Abandon() {
    if (!process_) return;
    QProcess* child = process_;
    process_ = nullptr;
    child->disconnect(this);
    if (child->state() == QProcess::NotRunning) {
        child->deleteLater();
        return;
    }
    // It no longer belongs to the probe, which may go before the child has been reaped.
    child->setParent(nullptr);
    QObject::connect(child, &QProcess::finished, child, &QObject::deleteLater);
    child->kill();
}

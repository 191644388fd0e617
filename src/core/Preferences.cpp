#include "core/Preferences.h"

#include "platform/Numbers.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsOn(const QString& line) {
    return Val(line) == 1.0;
}

QPoint DefaultWindowPosition(const QRect& available, const QSize& window,
                             std::optional<QPoint> windowPosition) {
    if (windowPosition && (windowPosition->x() < available.left() || windowPosition->y() < available.top()))
        return {480, 360};
    const int dw = available.width() - window.width();
    const int dh = available.height() - window.height();
    return {ToInt32(available.left() + dw / 2.0), ToInt32(available.top() + dh / 2.0)};
}

int32_t StoredPosition(const QString& line) {
    constexpr int32_t farthest = 1 << 20;
    return std::clamp(ToInt32(Val(line)), -farthest, farthest);
}

std::optional<QStringList> ReadPreferenceLines(const QString& path) {
    // The program writes 13 short lines. A link to a device or a pipe would never end and a huge file
    // would fill the memory, so only a regular file of a bounded size is read.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kPreferencesLimit) return std::nullopt;
    // Never waiting: another user's file (in a folder that others may write) may carry a lease, which
    // would hold a plain open for as long as the system lets its holder take to give it up. A file that
    // cannot be opened at once is one that cannot be read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt; // changed since
    QByteArray bytes(kPreferencesLimit + 1, '\0');
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t taken = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (taken < 0 && errno == EINTR) continue;
        if (taken < 0) return std::nullopt;
        if (taken == 0) break;
        got += taken;
    }
    bytes.truncate(got);
    if (bytes.size() > kPreferencesLimit) return std::nullopt; // it grew since
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (text.isEmpty()) return QStringList();
    if (text.endsWith(u'\n')) text.chop(1); // a line end closes the last line; it starts no new one
    const QStringList lines = text.split(u'\n');
    const qsizetype lastBlock = (lines.size() - 1) / kPreferenceLineCount * kPreferenceLineCount;
    QStringList block;
    for (int i = 0; i < kPreferenceLineCount; ++i)
        block << lines.value(lastBlock + i).trimmed();
    return block;
}

bool WritePreferences(const QStringList& lines, SafeFile::Refusal* refusal) {
    QByteArray text;
    for (int i = 0; i < kPreferenceLineCount; ++i)
        text += lines.value(i).trimmed().toUtf8() + '\n';
    App().preferencesUnsaved = !SafeFile::Replace(App().dFdr2, text, refusal);
    return !App().preferencesUnsaved;
}

void RemoveUnfinishedWrites(const QString& folder) {
    // The writer writes "Preferences.txt" aside under its name, a dot and six random letters or
    // digits, and renames that over it at the end.
    static const QRegularExpression temporary(QStringLiteral("^Preferences\\.txt\\.[A-Za-z0-9]{6}$"));
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({QStringLiteral("Preferences.txt.*")}, QDir::Files | QDir::Hidden))
        if (temporary.match(name).hasMatch()) QFile::remove(dir.absoluteFilePath(name));
}

void App::ReadSettings() {
    if (!dFdr2.isEmpty()) {
        // A file that is missing or not readable as preferences: nothing is read or applied.
        const std::optional<QStringList> read = ReadPreferenceLines(dFdr2);
        if (!read) return;
        for (const PreferenceLine& p : kPreferenceLines)
            if (p.line <= read->size()) this->*p.text = (*read)[p.line - 1];
    }
    MyValue10 = ToInt32(Val(MyText10));
    if (hooks.showPreferences) hooks.showPreferences();
}

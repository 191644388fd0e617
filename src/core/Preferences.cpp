#include "core/Preferences.h"

#include "platform/Folders.h"
#include "platform/Numbers.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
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

std::optional<QStringList> ReadPreferenceLines(const SafeFile::Item& file) {
    // The program writes 13 short lines. A link to a device or a pipe would never end and a huge file
    // would fill the memory, so only a regular file of a bounded size is read; and only the user's own
    // (or root's), reached through nothing that another user could have put on the way.
    const std::optional<QByteArray> bytes = SafeFile::Read(file, kPreferencesLimit);
    if (!bytes) return std::nullopt;
    QString text = QString::fromUtf8(*bytes);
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
    App().preferencesUnsaved =
        !SafeFile::Replace(App().SettingsItem(QStringLiteral("Preferences.txt")), text, refusal);
    return !App().preferencesUnsaved;
}

void RemoveUnfinishedWrites(const HeldFolder& folder) {
    // The writer writes "Preferences.txt" aside under its name, a dot and six random letters or
    // digits, and renames that over it at the end. Only the user's own such files are the writer's:
    // another user's, in a folder that others could write, is not the program's to delete.
    static const QRegularExpression temporary(QStringLiteral("^Preferences\\.txt\\.[A-Za-z0-9]{6}$"));
    for (const QByteArray& file : Folders::Names(folder.Descriptor())) {
        struct stat st {};
        if (temporary.match(QFile::decodeName(file)).hasMatch() &&
            ::fstatat(folder.Descriptor(), file.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlinkat(folder.Descriptor(), file.constData(), 0);
    }
}

void App::ReadSettings() {
    if (settings) {
        // A file that is missing or not readable as preferences: nothing is read or applied.
        const std::optional<QStringList> read =
            ReadPreferenceLines(SettingsItem(QStringLiteral("Preferences.txt")));
        if (!read) return;
        for (const PreferenceLine& p : kPreferenceLines)
            if (p.line <= read->size()) this->*p.text = (*read)[p.line - 1];
    }
    MyValue10 = ToInt32(Val(MyText10));
    if (hooks.showPreferences) hooks.showPreferences();
}

#include "resources/Sounds.h"

#include "core/Lifetime.h"
#include "platform/Folders.h"
#include "platform/Sound.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace {

// Whether the file starts as a RIFF/WAVE file does. Deciding it here, and not from the playback
// backend's later status, keeps the answer immediate and the same on machines without audio.
bool ReadsAsWave(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

} // namespace

Sound* KeenBell13() {
    static bool tried = false;
    static Sound* sound = nullptr;
    if (tried) return sound;
    tried = true;
    // The end of the program forgets the attempt too, whatever it gave, so that a program started
    // afresh in the same process (as the tests do) tries once again.
    Lifetime::AtTeardown([] {
        delete sound;
        sound = nullptr;
        tried = false;
    });
    const QString path = QDir(Folders::Resources()).absoluteFilePath(QStringLiteral("KeenBell13.wav"));
    if (ReadsAsWave(path)) sound = new Sound(QUrl::fromLocalFile(path));
    return sound;
}

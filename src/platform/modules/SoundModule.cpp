// The sound module: the chime played by QSoundEffect, loaded at the first play so that the audio
// libraries stay out of start-up.

#include "platform/ModuleInterfaces.h"

#include <QSoundEffect>

namespace {

class EffectSound : public ModuleSound {
public:
    explicit EffectSound(const QUrl& source) { effect_.setSource(source); }
    void Play() override { effect_.play(); }

private:
    QSoundEffect effect_;
};

} // namespace

extern "C" Q_DECL_EXPORT ModuleSound* trevindo_sound_make(const QUrl& source) {
    return new EffectSound(source);
}

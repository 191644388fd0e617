/*
 * Plays a sound through a player that the sound module makes at the first play, then reuses.
 */
#include "platform/Sound.h"

#include "platform/ModuleInterfaces.h"
#include "platform/Modules.h"

Sound::Sound(const QUrl& source) : source_(source) {}

Sound::~Sound() = default;

void Sound::play() {
    if (!effect_) {
        MakeModuleSound* make = Modules::Find<MakeModuleSound>(kSoundModule, kSoundEntry);
        // Without the module or a player, nothing plays, and the next play tries again.
        if (!make) return;
        effect_.reset(make(source_));
        if (!effect_) return;
    }
    effect_->Play();
}

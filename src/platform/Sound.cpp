#include "platform/Sound.h"

#include <QSoundEffect>

Sound::Sound(const QUrl& source) : source_(source) {}

Sound::~Sound() = default;

void Sound::play() {
    if (!effect_) {
        effect_ = std::make_unique<QSoundEffect>();
        effect_->setSource(source_);
    }
    effect_->play();
}

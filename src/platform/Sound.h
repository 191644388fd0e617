#pragma once

#include <QUrl>
#include <memory>

class QSoundEffect;

// A short sound from a WAV file. The effect that plays it, and with it the audio backend and its
// connection to the sound server, is made at the first play: a launch that never plays the sound
// never loads them. Whether the sound is there is for its owner to decide from the file.
class Sound {
public:
    explicit Sound(const QUrl& source);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    QUrl source() const { return source_; }
    // Starts playing; a sound still loading plays once it has loaded.
    void play();

private:
    QUrl source_;
    std::unique_ptr<QSoundEffect> effect_;
};

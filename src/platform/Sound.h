#pragma once

#include <QUrl>
#include <memory>

class ModuleSound;

// A short sound from a WAV file. What plays it, the audio libraries and their connection to the sound
// server, comes with the sound module at the first play: a launch that never plays the sound never
// loads them. Whether the sound is there is for its owner to decide from the file; without the sound
// module it plays nothing.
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
    std::unique_ptr<ModuleSound> effect_;
};

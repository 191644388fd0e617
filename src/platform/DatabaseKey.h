#pragma once

#include <QByteArray>
#include <QString>

// The key of an existing database file, derived here rather than by the engine.
//
// The engine turns a passphrase into the file's key with PBKDF2-HMAC-SHA1: 64,000 rounds over the
// 16-byte salt that begins the file, giving 32 bytes. Those are its defaults, and the program never
// changes them. That derivation is the longest step of opening the file, and the engine's crypto
// library spends about half of it setting up and tidying a digest for every round. Derived here with a
// library made for it, the same key is handed to the engine as raw key and salt, which it takes as they
// are and checks against the file as it checks any key: a wrong passphrase still fails at the first
// read. A new file, or one too short to hold its salt yet, is keyed with the passphrase as before, and
// the engine chooses the salt.
//
// The key is held in this object's own buffer and wiped when it goes; it is never copied elsewhere.
class DatabaseKey {
public:
    static constexpr int kKeyBytes = 32;
    static constexpr int kSaltBytes = 16;
    static constexpr unsigned kRounds = 64000;

    DatabaseKey() = default;
    ~DatabaseKey() { Wipe(); }
    DatabaseKey(const DatabaseKey&) = delete;
    DatabaseKey& operator=(const DatabaseKey&) = delete;

    // Derives the key of the file at the path from the passphrase and the salt read from the file.
    // False, with nothing held, when the file has no salt to read (missing, unreadable or shorter than
    // the salt), or when the engine would not derive the passphrase either: an empty one, or one that
    // is itself written as a raw key ("x'...'"), which the engine takes as it is.
    bool DeriveFor(const QString& path, const QByteArray& passphrase);

    // The key and salt as the engine takes them in place of a passphrase: x'<64 hex digits of key><32
    // hex digits of salt>'. Empty while nothing is held.
    const char* Text() const { return text_; }
    int Size() const { return held_ ? int(sizeof text_) : 0; }

private:
    void Wipe();

    char text_[2 + 2 * (kKeyBytes + kSaltBytes) + 1] = {};
    bool held_ = false;
};

#include "platform/DatabaseKey.h"

#include <nettle/pbkdf2.h>

#include <QFile>
#include <cstring>

namespace {

// Zeroes a stretch of the stack below the caller, where the derivation's working state (the digest
// states keyed with the passphrase, the blocks of the key) was left by the library's own frames.
[[gnu::noinline]] void WipeStackBelow() {
    unsigned char stretch[4096];
    explicit_bzero(stretch, sizeof stretch);
    asm volatile("" : : "r"(stretch) : "memory");
}

void PutHex(const unsigned char* bytes, int count, char* out) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < count; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0xf];
    }
}

} // namespace

void DatabaseKey::Wipe() {
    explicit_bzero(text_, sizeof text_);
    held_ = false;
}

bool DatabaseKey::DeriveFor(const QString& path, const QByteArray& passphrase) {
    Wipe();
    if (passphrase.isEmpty() || passphrase.startsWith("x'") || passphrase.startsWith("X'")) return false;
    unsigned char salt[kSaltBytes];
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) ||
            file.read(reinterpret_cast<char*>(salt), kSaltBytes) != kSaltBytes)
            return false;
    }
    unsigned char key[kKeyBytes];
    pbkdf2_hmac_sha1(size_t(passphrase.size()), reinterpret_cast<const uint8_t*>(passphrase.constData()),
                     kRounds, kSaltBytes, salt, kKeyBytes, key);
    WipeStackBelow();
    char* out = text_;
    *out++ = 'x';
    *out++ = '\'';
    PutHex(key, kKeyBytes, out);
    PutHex(salt, kSaltBytes, out + 2 * kKeyBytes);
    text_[sizeof text_ - 1] = '\'';
    explicit_bzero(key, sizeof key);
    held_ = true;
    return true;
}

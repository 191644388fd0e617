#include "platform/DatabaseKey.h"

#include "platform/EngineFiles.h"

#include <nettle/pbkdf2.h>

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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
        // As the engine itself reaches the file (through the settings folder held open).
        const int fd = EngineFiles::Open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC, 0);
        if (fd < 0) return false;
        ssize_t got;
        do
            got = ::pread(fd, salt, kSaltBytes, 0);
        while (got < 0 && errno == EINTR);
        ::close(fd);
        if (got != kSaltBytes) return false;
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

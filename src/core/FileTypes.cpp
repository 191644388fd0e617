/*
 * Keeps the nine drop-target file types in a function-local array of optional slots, which
 * Initialize fills from a fixed table. Each getter returns a pointer into that array, or null
 * before Initialize, so a type is told apart by its address alone. Matches checks an existing path
 * against a list of those pointers.
 */
#include "core/FileTypes.h"

#include <QFileInfo>
#include <array>
#include <optional>

namespace {

// The enumerator order indexes both the slots and Initialize's table, and kCount sizes them both.
enum Member {
    kAny,
    kFolder,
    kPng,
    kJpeg,
    kImageTiff,
    kImageXBmp,
    kImageXPng,
    kImageXTiff,
    kImagePdf,
    kCount
};

std::array<std::optional<FileType>, kCount>& Types() {
    static std::array<std::optional<FileType>, kCount> types;
    return types;
}

const FileType* Get(Member m) {
    return Types()[m] ? &*Types()[m] : nullptr;
}

} // namespace

namespace FileTypes {

void Initialize() {
    static const FileType table[kCount] = {
        {"special/any", "????", "????", ""},
        {"special/folder", "", "fold", "MACS"},
        {"image/png", ".png", "PNGf", "ogle"},
        {"image/jpeg", ".jfif;.jpe;.jpeg;.jpg", "JPEG", "prvw"},
        {"image/tiff", ".jfx;.tif;.tiff", "TIFF", "????"},
        {"image/x-bmp", ".bmp;.dib", "BMPf", "ogle"},
        {"image/x-png", ".png", "PNGf", "ogle"},
        {"image/x-tiff", ".tif;.tiff", "TIFF", "ogle"},
        {"image/pdf", ".pdf", "PDF", "ogle"},
    };
    // Only empty slots are filled, so a second call keeps the existing objects and the addresses
    // already handed out.
    for (int m = 0; m < kCount; ++m)
        if (!Types()[m]) Types()[m] = table[m];
}

const FileType* SpecialAny() {
    return Get(kAny);
}
const FileType* SpecialFolder() {
    return Get(kFolder);
}
const FileType* Png() {
    return Get(kPng);
}
const FileType* Jpeg() {
    return Get(kJpeg);
}
const FileType* ImageTiff() {
    return Get(kImageTiff);
}
const FileType* ImageXBmp() {
    return Get(kImageXBmp);
}
const FileType* ImageXPng() {
    return Get(kImageXPng);
}
const FileType* ImageXTiff() {
    return Get(kImageXTiff);
}
const FileType* ImagePdf() {
    return Get(kImagePdf);
}

bool Matches(const QList<const FileType*>& types, const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) return false;
    // For "Photo.JPG" this gives ".JPG", which equals the listed ".jpg" when case is ignored. Only
    // the text after the last dot counts, so "a.tar.gz" gives ".gz".
    const QString suffix = u'.' + info.suffix();
    for (const FileType* type : types) {
        if (!type) continue;
        // Compared by address, so only the getters' own objects take these branches.
        if (type == SpecialAny()) return true;
        if (type == SpecialFolder()) {
            if (info.isDir()) return true;
            continue;
        }
        // Folders, and files without an extension, never match a type that lists extensions.
        if (info.isDir() || info.suffix().isEmpty()) continue;
        for (const QString& ext : type->Extensions.split(u';', Qt::SkipEmptyParts))
            if (ext.compare(suffix, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

} // namespace FileTypes

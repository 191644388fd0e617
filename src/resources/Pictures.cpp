#include "resources/Pictures.h"

#include "core/Lifetime.h"
#include "platform/Folders.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <future>

namespace {

// Holds one accessor's picture once it has loaded; empty before.
struct Cache {
    QPixmap* picture = nullptr;
};

QString ResourcePath(const char* fileName) {
    return QDir(Folders::Resources()).filePath(QString::fromLatin1(fileName));
}

// Reads a file of the Resources folder as a picture. A Resources folder that is not there reads as
// a missing file: no picture, no message.
QPixmap* Open(const char* fileName) {
    QPixmap picture;
    if (!picture.load(ResourcePath(fileName))) return nullptr;
    return new QPixmap(std::move(picture));
}

const QPixmap* Plain(Cache& cache, const char* fileName) {
    if (!cache.picture)
        if (QPixmap* picture = Open(fileName)) Lifetime::Keep(cache.picture, picture);
    return cache.picture;
}

// Draws the mask into the image's transparency at the top left corner, at the mask's own size:
// where the mask is smaller the image keeps its own transparency, where it is larger the mask is
// cut at the image's edges. Black shows the pixel and white hides it; greys are in between.
void ApplyMask(QImage& image, const QImage& mask) {
    image.convertTo(QImage::Format_ARGB32);
    const QImage shades = mask.convertToFormat(QImage::Format_Grayscale8);
    const int width = qMin(image.width(), shades.width());
    const int height = qMin(image.height(), shades.height());
    for (int y = 0; y < height; ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uchar* shade = shades.constScanLine(y);
        for (int x = 0; x < width; ++x)
            pixels[x] = qRgba(qRed(pixels[x]), qGreen(pixels[x]), qBlue(pixels[x]), 255 - shade[x]);
    }
}

// The picture is kept before its mask is drawn, so the mask is drawn once in the life of the
// program, and a picture whose mask is missing is kept as it loaded.
const QPixmap* Masked(Cache& cache, const char* fileName, const QPixmap* (*mask)()) {
    if (cache.picture) return cache.picture;
    QPixmap* picture = Open(fileName);
    if (!picture) return nullptr;
    Lifetime::Keep(cache.picture, picture);
    if (const QPixmap* shades = mask()) {
        QImage image = picture->toImage();
        ApplyMask(image, shades->toImage());
        picture->convertFromImage(image);
    }
    return picture;
}

} // namespace

#define PLAIN_PICTURE(Name)                                                                                  \
    const QPixmap* Name() {                                                                                  \
        static Cache cache;                                                                                  \
        return Plain(cache, #Name ".png");                                                                   \
    }

#define MASKED_PICTURE(Name)                                                                                 \
    const QPixmap* Name##_mask() {                                                                           \
        static Cache cache;                                                                                  \
        return Plain(cache, #Name "_mask.jpg");                                                              \
    }                                                                                                        \
    const QPixmap* Name() {                                                                                  \
        static Cache cache;                                                                                  \
        return Masked(cache, #Name ".png", &Name##_mask);                                                    \
    }

namespace {

// A picture being decoded on another thread, until its accessor takes it.
using Ahead = std::future<QImage>*;

// Decodes a picture and, when one is named, draws its mask into it, into the format the screen draws
// from, so that the GUI thread only wraps the result. Runs on another thread.
QImage DecodeForScreen(const QString& file, const QString& mask) {
    QImage image(file);
    if (image.isNull()) return image;
    if (!mask.isEmpty())
        if (const QImage shades(mask); !shades.isNull()) ApplyMask(image, shades);
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

// Starts decoding a picture, and its mask when one is named, on another thread. The paths are found
// here, on the calling thread.
void DecodeAhead(Ahead& ahead, const char* fileName, const char* maskName = nullptr) {
    if (ahead) return;
    const QString mask = maskName ? ResourcePath(maskName) : QString();
    Lifetime::Keep(ahead, new std::future<QImage>(
                              std::async(std::launch::async, DecodeForScreen, ResourcePath(fileName), mask)));
}

// Keeps the picture decoded ahead, once, when there is one and it was found.
void TakeAhead(Cache& cache, Ahead ahead) {
    if (!cache.picture && ahead && ahead->valid())
        if (QImage image = ahead->get(); !image.isNull())
            Lifetime::Keep(cache.picture, new QPixmap(QPixmap::fromImage(std::move(image))));
}

Ahead gBackground0 = nullptr;
Ahead gIcon_128 = nullptr;

} // namespace

void StartLoadingBackground0() {
    DecodeAhead(gBackground0, "Background0.png");
}

const QPixmap* Background0() {
    static Cache cache;
    TakeAhead(cache, gBackground0);
    return Plain(cache, "Background0.png");
}

void StartLoadingIcon_128() {
    DecodeAhead(gIcon_128, "Icon_128.png", "Icon_128_mask.jpg");
}

const QPixmap* Icon_128_mask() {
    static Cache cache;
    return Plain(cache, "Icon_128_mask.jpg");
}

const QPixmap* Icon_128() {
    static Cache cache;
    TakeAhead(cache, gIcon_128);
    return Masked(cache, "Icon_128.png", &Icon_128_mask);
}

MASKED_PICTURE(prefs)
MASKED_PICTURE(ToolSettings)
MASKED_PICTURE(ToolRun)
MASKED_PICTURE(DropPict_32)
PLAIN_PICTURE(DropFolder_32)
MASKED_PICTURE(Folder18)
MASKED_PICTURE(Folder18x)
MASKED_PICTURE(App18)
MASKED_PICTURE(App18x)
PLAIN_PICTURE(Color0_18)
PLAIN_PICTURE(Color1_18)
PLAIN_PICTURE(Color2_18)
PLAIN_PICTURE(Color3_18)
PLAIN_PICTURE(Color4_18)
PLAIN_PICTURE(Color5_18)
PLAIN_PICTURE(Color6_18)
PLAIN_PICTURE(Color7_18)
PLAIN_PICTURE(ColorX_18)
MASKED_PICTURE(Globel18)
PLAIN_PICTURE(Label0)
PLAIN_PICTURE(Label1)
PLAIN_PICTURE(Label2)
PLAIN_PICTURE(Label3)
PLAIN_PICTURE(Label4)
PLAIN_PICTURE(Label5)
PLAIN_PICTURE(Label6)
PLAIN_PICTURE(Label7)
PLAIN_PICTURE(LabelX)
MASKED_PICTURE(Okay)
MASKED_PICTURE(NotOkay)

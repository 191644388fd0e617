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

// Reads a file of the Resources folder as a picture. A Resources folder that is not there reads as
// a missing file: no picture, no message.
QPixmap* Open(const char* fileName) {
    QPixmap picture;
    if (!picture.load(QDir(Folders::Resources()).filePath(QString::fromLatin1(fileName)))) return nullptr;
    return new QPixmap(std::move(picture));
}

const QPixmap* Plain(Cache& cache, const char* fileName) {
    if (!cache.picture)
        if (QPixmap* picture = Open(fileName)) Lifetime::Keep(cache.picture, picture);
    return cache.picture;
}

// Draws the mask into the picture's transparency at the top left corner, at the mask's own size:
// where the mask is smaller the picture keeps its own transparency, where it is larger the mask is
// cut at the picture's edges. Black shows the pixel and white hides it; greys are in between.
void ApplyMask(QPixmap& picture, const QPixmap& mask) {
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage shades = mask.toImage().convertToFormat(QImage::Format_Grayscale8);
    const int width = qMin(image.width(), shades.width());
    const int height = qMin(image.height(), shades.height());
    for (int y = 0; y < height; ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uchar* shade = shades.constScanLine(y);
        for (int x = 0; x < width; ++x)
            pixels[x] = qRgba(qRed(pixels[x]), qGreen(pixels[x]), qBlue(pixels[x]), 255 - shade[x]);
    }
    picture.convertFromImage(image);
}

// The picture is kept before its mask is drawn, so the mask is drawn once in the life of the
// program, and a picture whose mask is missing is kept as it loaded.
const QPixmap* Masked(Cache& cache, const char* fileName, const QPixmap* (*mask)()) {
    if (cache.picture) return cache.picture;
    QPixmap* picture = Open(fileName);
    if (!picture) return nullptr;
    Lifetime::Keep(cache.picture, picture);
    if (const QPixmap* shades = mask()) ApplyMask(*picture, *shades);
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

std::future<QImage>* gBackground0 = nullptr; // decoding ahead, until Background0() takes it

// Decodes into the format the screen draws from, so that the GUI thread only wraps the result.
QImage DecodeForScreen(const QString& file) {
    QImage image(file);
    if (!image.isNull()) image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

} // namespace

void StartLoadingBackground0() {
    if (gBackground0) return;
    const QString file = QDir(Folders::Resources()).filePath(QStringLiteral("Background0.png"));
    Lifetime::Keep(gBackground0,
                   new std::future<QImage>(std::async(std::launch::async, DecodeForScreen, file)));
}

const QPixmap* Background0() {
    static Cache cache;
    if (!cache.picture && gBackground0 && gBackground0->valid())
        if (QImage image = gBackground0->get(); !image.isNull())
            Lifetime::Keep(cache.picture, new QPixmap(QPixmap::fromImage(std::move(image))));
    return Plain(cache, "Background0.png");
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
MASKED_PICTURE(Icon_128)

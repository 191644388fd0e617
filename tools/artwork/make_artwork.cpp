// Draws every picture, mask and sound the program carries in its Resources folder.
//
//     make_artwork <folder>
//
// Everything is drawn from code so the artwork can be restyled in one place and remade byte for byte.
// Small icons keep their edges on whole pixels: shapes are filled on integer rectangles, and a
// one-pixel border is a darker shape with the lighter one inset by a pixel on top, never a stroke
// straddling two pixels.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// ---- palette ------------------------------------------------------------------------------------

const QColor kInk(0x2b, 0x3a, 0x55);        // text and dark detail
const QColor kInkSoft(0x5a, 0x67, 0x80);    // secondary text
const QColor kAccent(0x3f, 0x74, 0xe0);     // the program's own blue
const QColor kAccentDeep(0x2a, 0x52, 0xb3); // its border and shade
const QColor kTeal(0x2c, 0xb3, 0xa3);
const QColor kSun(0xf6, 0xa2, 0x3b); // warm orange used for "go"
const QColor kGood(0x3e, 0xb2, 0x5c);
const QColor kBad(0xe0, 0x4b, 0x43);
const QColor kSlate(0x7d, 0x88, 0x98);
const QColor kAmber(0xf4, 0xbb, 0x44); // folders

// The label colours by their stored index. Index 0 means "no label", so it is drawn as an empty
// white swatch with a grey rim instead of a colour.
struct LabelColour {
    QColor fill;
    QColor edge;
};
const std::array<LabelColour, 8> kLabels = {{
    {QColor(0xff, 0xff, 0xff), QColor(0xb4, 0xba, 0xc3)}, // 0 none
    {QColor(0xf6, 0x9a, 0x2f), QColor(0xc8, 0x73, 0x15)}, // 1 orange
    {QColor(0xe5, 0x4b, 0x46), QColor(0xb5, 0x2f, 0x2b)}, // 2 red
    {QColor(0xf4, 0xcc, 0x2f), QColor(0xc4, 0x9c, 0x10)}, // 3 yellow
    {QColor(0x3d, 0x86, 0xee), QColor(0x25, 0x5f, 0xbd)}, // 4 blue
    {QColor(0xa2, 0x68, 0xd6), QColor(0x77, 0x45, 0xa8)}, // 5 purple
    {QColor(0x4c, 0xb8, 0x5e), QColor(0x2f, 0x8a, 0x40)}, // 6 green
    {QColor(0x9a, 0xa0, 0xa8), QColor(0x6e, 0x75, 0x7e)}, // 7 grey
}};

// ---- drawing helpers ----------------------------------------------------------------------------

QImage blank(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Every picture starts the same way: an antialiased painter on a transparent canvas.
template <class Draw> QImage draw(int w, int h, Draw&& body) {
    QImage img = blank(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    body(p);
    return img;
}

QPainterPath rounded(const QRectF& r, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QLinearGradient vertical(const QRectF& r, const QColor& top, const QColor& bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// A rounded shape with a crisp one-pixel rim: the rim colour underneath, the body inset on top.
void rimmed(QPainter& p, const QRectF& r, qreal radius, const QColor& rim, const QBrush& body) {
    p.fillPath(rounded(r, radius), rim);
    p.fillPath(rounded(r.adjusted(1, 1, -1, -1), std::max<qreal>(radius - 1, 0)), body);
}

void rimmedCircle(QPainter& p, QPointF c, qreal radius, const QColor& rim, const QBrush& body) {
    rimmed(p, QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), radius, rim, body);
}

// Body brush for a coloured shape: a touch lighter at the top so it does not look flat.
QLinearGradient sheen(const QRectF& r, const QColor& c) {
    return vertical(r, c.lighter(118), c);
}

void line(QPainter& p, QPointF a, QPointF b, const QColor& c, qreal width) {
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(a, b);
    p.setPen(Qt::NoPen);
}

void polyline(QPainter& p, std::initializer_list<QPointF> points, const QColor& c, qreal width) {
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(std::data(points), int(points.size()));
    p.setPen(Qt::NoPen);
}

// A tick filling a square of the given size centred on c; the status mark, the backdrop's checklist
// and the program icon all share it so they match.
void tick(QPainter& p, QPointF c, qreal size, const QColor& colour, qreal width) {
    const qreal s = size / 2;
    polyline(p, {c + QPointF(-s, 0.05 * s), c + QPointF(-0.3 * s, 0.7 * s), c + QPointF(s, -0.65 * s)},
             colour, width);
}

void cross(QPainter& p, QPointF c, qreal half, const QColor& colour, qreal width) {
    line(p, c + QPointF(-half, -half), c + QPointF(half, half), colour, width);
    line(p, c + QPointF(-half, half), c + QPointF(half, -half), colour, width);
}

// A folder on whole pixels, for any box from list-row size upwards: back with tab, a sheet of paper,
// and the front flap.
void folder(QPainter& p, const QRect& box) {
    const QColor rim = kAmber.darker(135);
    const int tabW = int(std::lround(box.width() * 0.42));
    const int tabH = std::max(2, int(std::lround(box.height() * 0.17)));
    const qreal r = box.height() >= 20 ? 2.5 : 1.5;

    const QRectF tab(box.x(), box.y(), tabW, tabH + 2 * r);
    const QRectF back(box.x(), box.y() + tabH, box.width(), box.height() - tabH);
    p.fillPath(rounded(tab, r).united(rounded(back, r)), rim);
    const QRectF tabIn = tab.adjusted(1, 1, -1, -1), backIn = back.adjusted(1, 1, -1, -1);
    p.fillPath(rounded(tabIn, r - 1).united(rounded(backIn, r - 1)), kAmber.darker(112));

    const int front = box.y() + tabH + int(std::lround(box.height() * 0.22));
    const QRectF paper(box.x() + 2, box.y() + tabH + 1 + (box.height() >= 20 ? 1 : 0), box.width() - 4,
                       front - box.y() - tabH);
    p.fillRect(paper, QColor(0xc9, 0xcf, 0xd8));
    p.fillRect(paper.adjusted(1, 1, -1, 0), Qt::white);

    const QRectF flap(box.x(), front, box.width(), box.bottom() + 1 - front);
    rimmed(p, flap, r, rim, vertical(flap, kAmber.lighter(125), kAmber));
    p.fillRect(QRectF(flap.x() + r, flap.y() + 1, flap.width() - 2 * r, 1), QColor(255, 255, 255, 110));
}

// The application tile: our blue rounded square holding a 2 × 2 grid, the common sign for "a program".
void appTile(QPainter& p, const QRect& box) {
    const qreal radius = box.width() * 0.22;
    rimmed(p, box, radius, kAccentDeep, vertical(box, kAccent.lighter(125), kAccent));
    const int cell = box.width() / 4, gap = box.width() / 8;
    const int x0 = box.x() + (box.width() - 2 * cell - gap) / 2,
              y0 = box.y() + (box.height() - 2 * cell - gap) / 2;
    for (int i = 0; i < 4; ++i) {
        const QRectF sq(x0 + (i % 2) * (cell + gap), y0 + (i / 2) * (cell + gap), cell, cell);
        if (i == 1)
            p.fillPath(rounded(sq, cell / 2.0), kSun.lighter(115)); // one round key, so it reads as a program
        else
            p.fillPath(rounded(sq, 1), Qt::white);
    }
}

// "Not found": the same picture without colour and with a small red cross in the lower right corner,
// so the row still says what kind of item it is.
QImage notFound(const QImage& picture) {
    QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int g = 120 + qGray(row[x]) * 45 / 100;
            row[x] = qRgba(g, g, g + 4, qAlpha(row[x]));
        }
    }
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(img.width() - 5.5, img.height() - 5.5); // on a pixel centre, so the cross is crisp
    // Cut a clear ring around the badge so it stands off whatever lies beneath.
    p.setPen(Qt::NoPen);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setBrush(Qt::black);
    p.drawEllipse(c, 5.5, 5.5);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setBrush(sheen(QRectF(c.x() - 4.5, c.y() - 4.5, 9, 9), kBad));
    p.drawEllipse(c, 4.5, 4.5);
    cross(p, c, 1.5, Qt::white, 1.3);
    return img;
}

// ---- the pictures -------------------------------------------------------------------------------

QImage background() {
    const int w = 580, h = 380;
    return draw(w, h, [&](QPainter& p) {
        QLinearGradient sky(0, 0, 0, h);
        sky.setColorAt(0.0, QColor(0xe6, 0xee, 0xfb));
        sky.setColorAt(0.55, QColor(0xf5, 0xee, 0xf4));
        sky.setColorAt(1.0, QColor(0xfd, 0xe6, 0xd2));
        p.fillRect(QRect(0, 0, w, h), sky);

        // The sun comes up behind the hills on the right: a wide glow, then the disc.
        const QPointF sun(430, 292);
        QRadialGradient glow(sun, 230);
        glow.setColorAt(0.0, QColor(0xff, 0xd9, 0xa0, 170));
        glow.setColorAt(1.0, QColor(0xff, 0xd9, 0xa0, 0));
        p.fillRect(QRect(0, 0, w, h), glow);
        QRadialGradient disc(sun + QPointF(0, -30), 95);
        disc.setColorAt(0.0, QColor(0xff, 0xd3, 0x8a));
        disc.setColorAt(1.0, QColor(0xf9, 0xa8, 0x5a));
        p.setBrush(disc);
        p.drawEllipse(sun, 78, 78);

        // Three layers of soft hills in our blue, lighter towards the horizon.
        auto hill = [&](qreal y, qreal lift, qreal phase, QColor c) {
            QPainterPath path(QPointF(0, y));
            path.cubicTo(w * (0.25 + phase), y - lift, w * (0.55 + phase), y + lift, w, y - lift * 0.3);
            path.lineTo(w, h);
            path.lineTo(0, h);
            path.closeSubpath();
            p.fillPath(path, c);
        };
        hill(286, 34, 0.05, QColor(0xc6, 0xd4, 0xf2));
        hill(310, 28, -0.1, QColor(0xa0, 0xb8, 0xea));
        hill(338, 22, 0.08, QColor(0x78, 0x98, 0xde));

        // A checklist card with every item done, floating above the horizon.
        const QRectF card(398, 64, 140, 116);
        for (int i = 1; i <= 6; ++i) // soft shadow made of a few widening, fading copies
            p.fillPath(rounded(card.translated(0, 4).adjusted(-i, -i, i, i), 12 + i),
                       QColor(0x2b, 0x3a, 0x55, 7));
        p.fillPath(rounded(card, 12), QColor(255, 255, 255, 240));
        const qreal widths[] = {74, 58, 66};
        for (int i = 0; i < 3; ++i) {
            const QPointF box(card.x() + 28, card.y() + 30 + i * 28);
            p.setBrush(sheen(QRectF(box - QPointF(10, 10), QSizeF(20, 20)), kGood));
            p.drawEllipse(box, 10, 10);
            tick(p, box + QPointF(0, 0.5), 9, Qt::white, 2.2);
            p.fillPath(rounded(QRectF(box.x() + 18, box.y() - 3, widths[i], 6), 3), QColor(0xd5, 0xdd, 0xea));
        }

        QFont title(QStringLiteral("DejaVu Sans"));
        title.setPixelSize(50);
        title.setWeight(QFont::Bold);
        title.setLetterSpacing(QFont::AbsoluteSpacing, -1);
        p.setFont(title);
        p.setPen(kInk);
        p.drawText(QPointF(48, 140), QStringLiteral("Trevindo"));
        QFont sub(QStringLiteral("DejaVu Sans"));
        sub.setPixelSize(17);
        p.setFont(sub);
        p.setPen(kInkSoft);
        p.drawText(QPointF(51, 176), QStringLiteral("Your computer, ready for work"));
        p.drawText(QPointF(51, 199), QStringLiteral("in one run."));
        p.fillPath(rounded(QRectF(51, 216, 44, 5), 2.5), kSun);
    });
}

QImage gear() {
    return draw(32, 32, [](QPainter& p) {
        const QPointF c(16, 16);
        const int teeth = 8;
        const qreal tip = 14.5, root = 11;
        // Each tooth as angles (radians, around its centre line) and radii: it widens towards the root.
        const std::pair<qreal, qreal> tooth[] = {{-0.38, root}, {-0.17, tip}, {0.17, tip}, {0.38, root}};
        QPolygonF outline;
        for (int i = 0; i < teeth; ++i) {
            const qreal a = i * 2 * std::numbers::pi / teeth;
            for (auto [da, radius] : tooth)
                outline << c + QPointF(std::cos(a + da) * radius, std::sin(a + da) * radius);
        }
        QPainterPath body;
        body.addPolygon(outline);
        body.closeSubpath();
        QPainterPath hole;
        hole.addEllipse(c, 4.5, 4.5);
        body = body.subtracted(hole);
        p.setPen(QPen(kSlate.darker(150), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(vertical(QRectF(0, 2, 32, 28), kSlate.lighter(135), kSlate));
        p.drawPath(body);
        // A lighter hub ring gives the gear some depth at toolbar size.
        p.setPen(QPen(QColor(255, 255, 255, 90), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 7.5, 7.5);
    });
}

QImage sliders() {
    return draw(32, 32, [](QPainter& p) {
        const int rows[] = {7, 16, 25};
        const int knobs[] = {20, 10, 16};
        for (int i = 0; i < 3; ++i) {
            const int y = rows[i], x = knobs[i];
            p.fillPath(rounded(QRectF(3, y - 2, 26, 4), 2), QColor(0xc3, 0xca, 0xd5));
            p.fillPath(rounded(QRectF(3, y - 2, x - 3, 4), 2), kAccent.lighter(120));
            rimmedCircle(p, QPointF(x, y), 4.5, kAccentDeep, sheen(QRectF(x - 4, y - 4, 8, 8), kAccent));
        }
    });
}

QImage play() {
    return draw(32, 32, [](QPainter& p) {
        QPainterPath tri;
        tri.moveTo(9, 5);
        tri.lineTo(27, 16);
        tri.lineTo(9, 27);
        tri.closeSubpath();
        const QColor rim = kGood.darker(135);
        p.setPen(QPen(rim, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(rim);
        p.drawPath(tri);
        const QLinearGradient body = vertical(QRectF(0, 3, 32, 26), kGood.lighter(130), kGood);
        p.setPen(QPen(QBrush(body), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(body);
        p.drawPath(tri);
    });
}

QImage picture32() {
    return draw(32, 32, [](QPainter& p) {
        const QRectF frame(2, 5, 28, 22);
        rimmed(p, frame, 2, QColor(0x8a, 0x93, 0x9f), Qt::white);
        const QRectF view = frame.adjusted(3, 3, -3, -3);
        p.fillRect(view, vertical(view, QColor(0x8e, 0xc5, 0xf5), QColor(0xd6, 0xec, 0xff)));
        p.save();
        p.setClipRect(view);
        p.setBrush(kSun);
        p.drawEllipse(QPointF(view.right() - 5, view.top() + 4.5), 2.5, 2.5);
        QPainterPath far(QPointF(view.left(), view.bottom() - 5));
        far.quadTo(view.left() + 9, view.top() + 4, view.left() + 18, view.bottom() - 4);
        far.lineTo(view.right(), view.bottom());
        far.lineTo(view.left(), view.bottom());
        p.fillPath(far, QColor(0x7c, 0xc4, 0x86));
        QPainterPath near(QPointF(view.left(), view.bottom() - 2));
        near.quadTo(view.left() + 15, view.bottom() - 9, view.right(), view.bottom() - 3);
        near.lineTo(view.right(), view.bottom());
        near.lineTo(view.left(), view.bottom());
        p.fillPath(near, QColor(0x3f, 0x9c, 0x52));
        p.restore();
        // A faint shade under the top of the mat sets the picture into its frame.
        p.fillRect(QRectF(view.x(), view.y(), view.width(), 1), QColor(0, 0, 0, 40));
    });
}

QImage globe() {
    return draw(18, 18, [](QPainter& p) {
        const QPointF c(8.5, 8.5);
        const QColor sea(0x36, 0x8c, 0xe4);
        QRadialGradient body(c + QPointF(-2, -2.5), 9);
        body.setColorAt(0, sea.lighter(140));
        body.setColorAt(1, sea);
        rimmedCircle(p, c, 7.5, sea.darker(140), body);
        // Meridians and parallels on the half-pixel so each is exactly one pixel wide.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 190), 1));
        QPainterPath inside;
        inside.addEllipse(c, 6.5, 6.5);
        p.save();
        p.setClipPath(inside);
        p.drawEllipse(c, 3, 6.5);
        p.drawLine(QPointF(c.x(), 1), QPointF(c.x(), 16));
        p.drawLine(QPointF(1, c.y()), QPointF(16, c.y()));
        p.drawLine(QPointF(1, 4.5), QPointF(16, 4.5));
        p.drawLine(QPointF(1, 12.5), QPointF(16, 12.5));
        p.restore();
    });
}

QImage colourDot(int index) {
    return draw(18, 18, [&](QPainter& p) {
        const LabelColour& l = kLabels[size_t(index)];
        rimmedCircle(p, QPointF(9, 9), 6, l.edge, sheen(QRectF(3, 3, 12, 12), l.fill));
    });
}

QImage swatch(int index) {
    return draw(20, 20, [&](QPainter& p) {
        const LabelColour& l = kLabels[size_t(index)];
        const QRectF r(2, 2, 16, 16);
        rimmed(p, r, 4, l.edge, sheen(r, l.fill));
        p.fillRect(QRectF(5, 3, 10, 1), QColor(255, 255, 255, 80)); // highlight along the top edge
    });
}

QImage noLabel() {
    return draw(20, 20, [](QPainter& p) {
        const QColor grey = kLabels[7].fill;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(grey, 1));
        p.drawRoundedRect(QRectF(2.5, 2.5, 15, 15), 3.5, 3.5);
        line(p, QPointF(5.5, 14.5), QPointF(14.5, 5.5), grey, 1.5);
    });
}

QImage status(bool okay) {
    return draw(22, 22, [&](QPainter& p) {
        const QColor c = okay ? kGood : kBad;
        rimmedCircle(p, QPointF(11, 11), 10, c.darker(130), sheen(QRectF(1, 1, 20, 20), c));
        if (okay)
            tick(p, QPointF(11, 11.5), 9.5, Qt::white, 2.4);
        else
            cross(p, QPointF(11, 11), 3.6, Qt::white, 2.4);
    });
}

QImage programIcon() {
    return draw(128, 128, [](QPainter& p) {
        const QRectF tile(8, 6, 112, 112);
        for (int i = 1; i <= 6; ++i) // a soft shadow under the tile
            p.fillPath(rounded(tile.translated(0, 3).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i), 26 + i / 2.0),
                       QColor(0x1b, 0x2a, 0x48, 12));
        QLinearGradient bg(tile.topLeft(), tile.bottomRight());
        bg.setColorAt(0, kAccent.lighter(115));
        bg.setColorAt(1, kTeal);
        p.fillPath(rounded(tile, 26), bg);
        // A thin light along the top edge.
        const QPainterPath rimLight =
            rounded(tile.adjusted(1, 1, -1, -1), 25).subtracted(rounded(tile.adjusted(1, 3, -1, -1), 25));
        p.fillPath(rimLight, QColor(255, 255, 255, 70));

        // The checklist card: two items done, the last still waiting for the run.
        const QRectF card(28, 24, 62, 76);
        p.fillPath(rounded(card.translated(0, 2), 9), QColor(0x14, 0x2a, 0x50, 50));
        p.fillPath(rounded(card, 9), Qt::white);
        for (int i = 0; i < 3; ++i) {
            const QPointF box(card.x() + 15, card.y() + 17 + i * 21);
            if (i < 2) {
                p.setBrush(sheen(QRectF(box - QPointF(7, 7), QSizeF(14, 14)), kGood));
                p.drawEllipse(box, 7, 7);
                tick(p, box + QPointF(0, 0.5), 6.5, Qt::white, 2);
            } else {
                p.setPen(QPen(QColor(0xbf, 0xc7, 0xd3), 2));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(box, 6, 6);
                p.setPen(Qt::NoPen);
            }
            p.fillPath(rounded(QRectF(box.x() + 12, box.y() - 3, i == 1 ? 22 : 28, 6), 3),
                       QColor(0xd3, 0xdb, 0xe8));
        }

        // The run button over the corner of the card.
        const QPointF go(88, 88);
        p.setBrush(Qt::white);
        p.drawEllipse(go, 22, 22);
        p.setBrush(vertical(QRectF(go.x() - 19, go.y() - 19, 38, 38), kSun.lighter(115), kSun.darker(108)));
        p.drawEllipse(go, 19, 19);
        QPainterPath tri;
        tri.moveTo(go + QPointF(-6, -9.5));
        tri.lineTo(go + QPointF(10, 0));
        tri.lineTo(go + QPointF(-6, 9.5));
        tri.closeSubpath();
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::white);
        p.drawPath(tri);
    });
}

// ---- writing ------------------------------------------------------------------------------------

QDir outDir;
int failures = 0;

void fail(const QString& name) {
    std::fprintf(stderr, "make_artwork: could not write %s\n", qPrintable(outDir.filePath(name)));
    ++failures;
}

void savePng(const QString& name, const QImage& img) {
    if (!img.convertToFormat(QImage::Format_ARGB32).save(outDir.filePath(name + ".png"), "PNG"))
        fail(name + ".png");
}

// The mask is the picture's alpha turned into grey: black where the picture shows, white where it is
// clear. Taking it from the alpha keeps picture and mask in step whenever the artwork changes.
void saveMask(const QString& name, const QImage& img) {
    const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
    QImage mask(argb.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* dst = mask.scanLine(y);
        for (int x = 0; x < argb.width(); ++x)
            dst[x] = uchar(255 - qAlpha(src[x]));
    }
    if (!mask.save(outDir.filePath(name + "_mask.jpg"), "JPEG", 100)) fail(name + "_mask.jpg");
}

void save(const QString& name, const QImage& img, bool withMask = false) {
    savePng(name, img);
    if (withMask) saveMask(name, img);
}

// A short bell: a few decaying partials at the inharmonic ratios of a struck metal bar, so it rings
// like a bell rather than a tone. Soft onset and a faded tail keep both ends free of clicks.
void saveChime(const QString& name) {
    const int rate = 44100;
    const double seconds = 0.9, fundamental = 880;
    struct Partial {
        double ratio, amplitude, decay; // decay: seconds for the partial to fall to 1/e
    };
    // 2.76, 5.40 and 8.93 give the metallic ring; the octave above and the low hum below warm it up.
    const Partial partials[] = {
        {1.0, 1.0, 0.42},   {2.76, 0.28, 0.18}, {5.40, 0.10, 0.09},
        {8.93, 0.04, 0.05}, {2.0, 0.30, 0.26},  {0.5, 0.10, 0.55},
    };
    const int n = int(seconds * rate);
    const double attack = 0.004 * rate, release = 0.12 * rate;
    std::vector<double> wave(size_t(n), 0.0);
    double peak = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        double v = 0;
        for (const Partial& part : partials)
            v += part.amplitude * std::exp(-t / part.decay) *
                 std::sin(2 * std::numbers::pi * fundamental * part.ratio * t);
        if (i < attack) v *= 0.5 - 0.5 * std::cos(std::numbers::pi * i / attack);
        if (i > n - 1 - release)
            v *= 0.5 + 0.5 * std::cos(std::numbers::pi * (i - (n - 1 - release)) / release);
        wave[size_t(i)] = v;
        peak = std::max(peak, std::abs(v));
    }
    const double gain = 0.5 / peak; // peak at -6 dBFS

    QByteArray bytes;
    auto put16 = [&](uint16_t v) { bytes.append(char(v & 0xff)).append(char(v >> 8)); };
    auto put32 = [&](uint32_t v) {
        put16(uint16_t(v & 0xffff));
        put16(uint16_t(v >> 16));
    };
    const uint32_t dataSize = uint32_t(n) * 2;
    bytes.append("RIFF");
    put32(36 + dataSize);
    bytes.append("WAVEfmt ");
    put32(16); // size of the format block
    put16(1);  // integer PCM
    put16(1);  // mono
    put32(rate);
    put32(rate * 2); // bytes per second
    put16(2);        // bytes per frame
    put16(16);       // bits per sample
    bytes.append("data");
    put32(dataSize);
    for (double v : wave)
        put16(uint16_t(int16_t(std::lround(v * gain * 32767))));

    QFile file(outDir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) fail(name);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv); // fonts need it, even offscreen
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: make_artwork <folder>\n");
        return 2;
    }
    outDir.setPath(args[1]);
    if (!outDir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "make_artwork: cannot create %s\n", qPrintable(args[1]));
        return 1;
    }

    const bool mask = true;
    save(QStringLiteral("Background0"), background());
    save(QStringLiteral("prefs"), gear(), mask);
    save(QStringLiteral("ToolSettings"), sliders(), mask);
    save(QStringLiteral("ToolRun"), play(), mask);
    save(QStringLiteral("DropPict_32"), picture32(), mask);
    save(QStringLiteral("DropFolder_32"), draw(32, 32, [](QPainter& p) { folder(p, QRect(2, 5, 28, 23)); }));

    const QImage folder18 = draw(18, 18, [](QPainter& p) { folder(p, QRect(1, 3, 16, 13)); });
    save(QStringLiteral("Folder18"), folder18, mask);
    save(QStringLiteral("Folder18x"), notFound(folder18), mask);
    const QImage app18 = draw(18, 18, [](QPainter& p) { appTile(p, QRect(1, 1, 16, 16)); });
    save(QStringLiteral("App18"), app18, mask);
    save(QStringLiteral("App18x"), notFound(app18), mask);
    save(QStringLiteral("Globel18"), globe(), mask);

    for (int i = 0; i < int(kLabels.size()); ++i) {
        save(QStringLiteral("Color%1_18").arg(i), colourDot(i));
        save(QStringLiteral("Label%1").arg(i), swatch(i));
    }
    save(QStringLiteral("ColorX_18"), notFound(colourDot(7)));
    save(QStringLiteral("LabelX"), noLabel());

    save(QStringLiteral("Okay"), status(true), mask);
    save(QStringLiteral("NotOkay"), status(false), mask);
    save(QStringLiteral("Icon_128"), programIcon(), mask);

    saveChime(QStringLiteral("KeenBell13.wav"));

    return failures == 0 ? 0 : 1;
}

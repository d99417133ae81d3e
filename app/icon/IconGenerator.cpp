// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Draws the program icon: a green fir tree hung with red, blue, yellow and green lights on a
// transparent background. Each size is drawn at its own pixel size with its own amount of
// detail (tiers, lights, glow), and the straight edges fall on whole pixels, so the small
// sizes stay crisp instead of being a blurred copy of the large one.
//
// Usage: yelkora-icongen <output folder>   writes yelkora-<N>.png for every size.
#include <cmath>
#include <cstdio>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <vector>

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 96, 128};

// clang-format off
const QColor kNeedleLight  {0x5c, 0xc2, 0x4a};
const QColor kNeedle       {0x2a, 0x8f, 0x32};
const QColor kNeedleDark   {0x14, 0x5c, 0x24};
const QColor kOutline      {0x0b, 0x38, 0x17};
const QColor kTrunk        {0x8a, 0x55, 0x2b};
const QColor kTrunkDark    {0x5a, 0x34, 0x18};
const QColor kStar         {0xff, 0xd8, 0x3a};
const QColor kStarEdge     {0xc2, 0x7a, 0x0a};
const QColor kLightColours[] = {
    {0xff, 0x33, 0x33},  // red
    {0x3d, 0x8b, 0xff},  // blue
    {0xff, 0xd0, 0x1f},  // yellow
    {0x9d, 0xff, 0x4a},  // green: a bright lime, so it still reads as a light on the needles
};
// clang-format on

// How much to draw at one pixel size.
struct Detail {
    int tiers;          // stacked needle tiers
    double lightRadius; // core radius of a light, pixels
    bool glow;          // soft halo around each light
    bool star;          // a star on the tip (else a yellow light)
    bool scallops;      // drooping lower edges of the tiers
    double outline;     // outline width, pixels
};

Detail detailFor(int n) {
    if (n <= 16)
        return {2, 1.0, false, false, false, 1.0};
    if (n <= 24)
        return {3, 1.25, false, false, false, 1.0};
    if (n <= 32)
        return {3, 1.5, false, true, false, 1.0};
    if (n <= 48)
        return {3, 2.0, true, true, true, 1.25};
    return {4, n / 26.0, true, true, true, n / 44.0};
}

struct Light {
    QPointF centre;
    QColor colour;
};

// One tier: apex at the top centre, a lower edge at `bottom` reaching `halfWidth` either side.
struct Tier {
    double top;
    double bottom;
    double halfWidth;
};

double snap(double v) {
    return std::round(v);
}

QPainterPath tierPath(Tier t, double cx, const Detail& d) {
    // A one-pixel outline centred on a pixel row covers it whole instead of two rows by half.
    if (d.outline == 1.0)
        t.bottom -= 0.5;
    QPainterPath path;
    path.moveTo(cx, t.top);
    path.lineTo(cx + t.halfWidth, t.bottom);
    if (d.scallops) {
        // Three soft swags along the lower edge, like branch tips hanging down.
        constexpr int kSwags = 3;
        const double step = 2.0 * t.halfWidth / kSwags;
        const double sag = std::max(1.0, t.halfWidth * 0.09);
        for (int i = 0; i < kSwags; ++i) {
            const double x0 = cx + t.halfWidth - i * step;
            const double x1 = x0 - step;
            path.quadTo((x0 + x1) / 2, t.bottom + sag * 0.6, x1, t.bottom);
        }
    } else {
        path.lineTo(cx - t.halfWidth, t.bottom);
    }
    path.closeSubpath();
    return path;
}

void drawStar(QPainter& p, QPointF c, double r, double outline) {
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double rr = (i % 2 == 0) ? r : r * 0.45;
        const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        i == 0 ? star.moveTo(pt) : star.lineTo(pt);
    }
    star.closeSubpath();
    QRadialGradient fill(c - QPointF(r * 0.2, r * 0.3), r * 1.2);
    fill.setColorAt(0, QColor(0xff, 0xf6, 0xc0));
    fill.setColorAt(0.5, kStar);
    fill.setColorAt(1, kStarEdge.lighter(120));
    p.setPen(QPen(kStarEdge, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(star);
}

void drawLight(QPainter& p, const Light& l, const Detail& d) {
    const double r = d.lightRadius;
    if (d.glow) {
        QRadialGradient halo(l.centre, r * 2.6);
        QColor inner = l.colour;
        inner.setAlphaF(0.55);
        QColor outer = l.colour;
        outer.setAlphaF(0.0);
        halo.setColorAt(0, inner);
        halo.setColorAt(1, outer);
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(l.centre, r * 2.6, r * 2.6);

        QRadialGradient bulb(l.centre - QPointF(r * 0.35, r * 0.35), r * 1.1);
        bulb.setColorAt(0, Qt::white);
        bulb.setColorAt(0.35, l.colour.lighter(130));
        bulb.setColorAt(1, l.colour.darker(115));
        p.setBrush(bulb);
        p.drawEllipse(l.centre, r, r);
    } else if (r <= 1.0) {
        // The smallest size: a 2 x 2 pixel bulb with one bright pixel for its shine.
        const QPointF corner = l.centre - QPointF(1, 1);
        p.setPen(Qt::NoPen);
        p.fillRect(QRectF(corner, QSizeF(2, 2)), l.colour);
        p.fillRect(QRectF(corner, QSizeF(1, 1)), l.colour.lighter(140));
    } else {
        // Small sizes: a solid dot with a darker rim, whole pixels, no blur.
        p.setPen(Qt::NoPen);
        p.setBrush(l.colour.darker(150));
        p.drawEllipse(l.centre, r + 0.5, r + 0.5);
        p.setBrush(l.colour);
        p.drawEllipse(l.centre, r, r);
    }
}

QImage drawIcon(int n) {
    const Detail d = detailFor(n);
    QImage image(n, n, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const double cx = n / 2.0;
    const double margin = n <= 24 ? 0.0 : n / 32.0;
    const double tipSpace = d.star ? n * 0.16 : (n <= 16 ? 1.0 : 2.0);
    const double trunkHeight = std::max(2.0, snap(n * 0.13));
    const double treeTop = snap(margin + tipSpace);
    const double treeBottom = snap(n - margin - trunkHeight);
    const double maxHalf = n / 2.0 - margin - (n <= 24 ? 0.0 : 0.5);

    // Tiers overlap: each starts inside the one above and ends lower and wider.
    std::vector<Tier> tiers;
    const double span = treeBottom - treeTop;
    for (int i = 0; i < d.tiers; ++i) {
        const double f0 = double(i) / d.tiers;
        const double f1 = double(i + 1) / d.tiers;
        Tier t;
        t.top = snap(treeTop + span * 0.7 * f0);
        t.bottom = snap(treeTop + span * f1);
        t.halfWidth = snap(maxHalf * (0.42 + 0.58 * f1));
        tiers.push_back(t);
    }

    // Trunk.
    const double trunkHalf = std::max(1.0, snap(n * 0.07));
    const QRectF trunk(cx - trunkHalf, treeBottom - 1, 2 * trunkHalf, n - margin - treeBottom + 1);
    QLinearGradient bark(trunk.topLeft(), trunk.topRight());
    bark.setColorAt(0, kTrunk);
    bark.setColorAt(1, kTrunkDark);
    p.setPen(Qt::NoPen);
    p.setBrush(bark);
    p.drawRect(trunk);

    // Needles, from the lowest tier up, so each upper tier lies over the one below.
    for (int i = d.tiers - 1; i >= 0; --i) {
        const Tier& t = tiers[size_t(i)];
        const QPainterPath path = tierPath(t, cx, d);
        QLinearGradient shade(cx - t.halfWidth, 0, cx + t.halfWidth, 0);
        shade.setColorAt(0.0, kNeedleLight);
        shade.setColorAt(0.45, kNeedle);
        shade.setColorAt(1.0, kNeedleDark);
        p.setPen(QPen(kOutline, d.outline, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(shade);
        p.drawPath(path);
        if (n >= 48) {
            // A lighter fringe along the lower edge gives the tier some depth.
            p.save();
            p.setClipPath(path);
            QLinearGradient fringe(0, t.bottom - (t.bottom - t.top) * 0.35, 0, t.bottom + 2);
            fringe.setColorAt(0, QColor(0, 0, 0, 0));
            fringe.setColorAt(1, QColor(0x0a, 0x30, 0x12, 110));
            p.setPen(Qt::NoPen);
            p.setBrush(fringe);
            p.drawRect(QRectF(0, t.top, n, t.bottom - t.top + 4));
            p.restore();
        }
    }

    // Lights along each tier's lower part, colours cycling so neighbours always differ.
    std::vector<Light> lights;
    int colour = 0;
    for (int i = 0; i < d.tiers; ++i) {
        const Tier& t = tiers[size_t(i)];
        const double h = t.bottom - t.top;
        const int count = n <= 16 ? 2 : (n <= 32 ? 2 + i : 3 + i);
        const double y = t.top + h * (n <= 16 ? 0.68 : 0.72);
        const double halfAtY = t.halfWidth * (y - t.top) / h;
        const double usable = halfAtY - d.lightRadius * (n <= 16 ? 1.6 : 2.0);
        for (int k = 0; k < count; ++k) {
            const double f = count == 1 ? 0.5 : double(k) / (count - 1);
            double x = cx - usable + 2 * usable * f;
            // Lights hang on a drooping garland: lower towards the middle.
            double yy = y + (n >= 48 ? h * 0.10 * std::sin(M_PI * f) : 0.0);
            if (d.glow) {
                lights.push_back({QPointF(x, yy), kLightColours[colour++ % 4]});
            } else {
                // Small sizes: centre the dot on a pixel (or, for 2 x 2 bulbs, on a pixel
                // corner) so it stays sharp.
                const double offset = d.lightRadius <= 1.0 ? 0.0 : 0.5;
                x = std::floor(x) + offset;
                yy = std::floor(yy) + offset;
                lights.push_back({QPointF(x, yy), kLightColours[colour++ % 4]});
            }
        }
        if (n <= 16 && i == 0)
            colour = 2; // the top tier's pair is red and blue; the lower pair yellow and green
    }
    for (const Light& l : lights)
        drawLight(p, l, d);

    // The tip: a star, or at the smallest sizes a yellow light.
    if (d.star) {
        const double r = n * 0.11;
        drawStar(p, QPointF(cx, treeTop - r * 0.15), r, std::max(0.8, n / 64.0));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(kStarEdge);
        p.drawRect(QRectF(cx - 1, 0, 2, treeTop + 1));
        p.setBrush(kStar);
        p.drawRect(QRectF(cx - 1, 0, 2, treeTop));
    }
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path()))
        return 1;
    for (const int n : kSizes) {
        const QString path = out.filePath(QStringLiteral("yelkora-%1.png").arg(n));
        if (!drawIcon(n).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <QPainter>
#include <QPainterPath>
#include <tuple>

namespace yelkora::panelart {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 210;
// The background is painted this many times larger and then averaged down, which gives
// the needles and cone scales their soft, photographic edges.
constexpr int kScale = 4;
constexpr int kJpegQuality = 92;

constexpr QColor kSkyTop{178, 211, 241};
constexpr QColor kSkyBottom{224, 238, 251};
constexpr QColor kGlow{255, 255, 255, 120};
constexpr QColor kFrame{255, 255, 255, 235};

// Needle colours from the shaded underside to the fresh tips.
constexpr QColor kNeedleDeep{18, 62, 38};
constexpr QColor kNeedleMid{32, 95, 52};
constexpr QColor kNeedleLight{70, 138, 74};
constexpr QColor kNeedleTip{132, 178, 98};
constexpr QColor kTwig{88, 58, 34};
constexpr QColor kSnow{250, 253, 255, 215};

constexpr QColor kConeBody{122, 74, 38};
constexpr QColor kConeScaleLight{182, 126, 70};
constexpr QColor kConeScaleDark{62, 34, 18};

// A small, fully specified generator: std's distributions differ between libraries, this
// does not.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    double range(double a, double b) { return a + (b - a) * unit(); }

private:
    std::uint64_t m_state;
};

QColor mix(const QColor& a, const QColor& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    const auto m = [t](int x, int y) {
        return int(std::lround(x + (y - x) * t));
    };
    return QColor(m(a.red(), b.red()), m(a.green(), b.green()), m(a.blue(), b.blue()),
                  m(a.alpha(), b.alpha()));
}

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

QPointF polar(double angleDeg, double length) {
    const double a = angleDeg * std::numbers::pi / 180.0;
    return {std::cos(a) * length, std::sin(a) * length};
}

void paintSky(QPainter& p, double w, double h) {
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, kSkyTop);
    sky.setColorAt(1, kSkyBottom);
    p.fillRect(QRectF(0, 0, w, h), sky);
    // A soft brightening where the controls sit keeps their navy text easy to read.
    QRadialGradient glow(QPointF(w * 0.38, h * 0.62), w * 0.55);
    glow.setColorAt(0, kGlow);
    glow.setColorAt(1, withAlpha(kGlow, 0));
    p.fillRect(QRectF(0, 0, w, h), glow);
}

// Out-of-focus lights: discs with a soft rim, and a few small sharp sparkles.
void paintBokeh(QPainter& p, Rng& rng, double w, double h) {
    const QColor tints[] = {QColor(255, 255, 255), QColor(222, 242, 255), QColor(255, 240, 196),
                            QColor(255, 255, 255)};
    p.setPen(Qt::NoPen);
    // A few wide, faint glows first, then the lights.
    for (int i = 0; i < 7; ++i) {
        const QPointF c(rng.range(0, w), rng.range(0, h));
        const double r = kScale * rng.range(22, 40);
        QRadialGradient haze(c, r);
        haze.setColorAt(0, QColor(255, 255, 255, 60));
        haze.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(haze);
        p.drawEllipse(c, r, r);
    }
    for (int i = 0; i < 64; ++i) {
        const QPointF c(rng.range(0, w), rng.range(0, h));
        const double r = kScale * (rng.unit() < 0.3 ? rng.range(7, 13) : rng.range(2.5, 6.5));
        const double a = rng.range(0.3, 0.6) * (r > 8 * kScale ? 0.7 : 1.0);
        const QColor tint = tints[rng.next() % 4];
        QRadialGradient disc(c, r);
        disc.setColorAt(0.0, withAlpha(tint, a * 0.75));
        disc.setColorAt(0.72, withAlpha(tint, a * 0.85));
        disc.setColorAt(0.86, withAlpha(tint, a));
        disc.setColorAt(1.0, withAlpha(tint, 0));
        p.setBrush(disc);
        p.drawEllipse(c, r, r);
    }
    for (int i = 0; i < 26; ++i) {
        const QPointF c(rng.range(0, w), rng.range(0, h));
        const double r = kScale * rng.range(1.6, 3.2);
        QRadialGradient spark(c, r);
        spark.setColorAt(0.0, QColor(255, 255, 255, 235));
        spark.setColorAt(0.25, QColor(255, 255, 255, 120));
        spark.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.setBrush(spark);
        p.drawEllipse(c, r, r);
    }
}

struct Bough {
    QPointF base;          // where it enters the picture (may lie outside)
    double angle;          // direction at the base, degrees, y down
    double bend;           // change of direction per unit length, degrees
    double length;         // final pixels
    double needle;         // needle length at the base, final pixels
    double shade;          // 0 far and dark .. 1 near and light
    bool snow;             // a dusting of snow on the upper side
    double shootCap = 1e9; // longest side shoot, final pixels
    double shootMin = 30;  // side shoots leave the stem at this many degrees ...
    double shootMax = 48;  // ... up to this many
};

// The points of a gently curving stem.
std::vector<QPointF> stemPoints(const Bough& b, int segments) {
    std::vector<QPointF> points{b.base};
    double angle = b.angle;
    const double step = b.length * kScale / segments;
    for (int i = 0; i < segments; ++i) {
        angle += b.bend * step / kScale;
        points.push_back(points.back() + polar(angle, step));
    }
    return points;
}

// Shortens a side shoot until its needles stay out of the caption column.
void keepOutOfCaptions(Bough& b) {
    const double reach = b.needle * 1.2 * kScale;
    const QRectF zone = QRectF(kCaptionColumn.x() * kScale, kCaptionColumn.y() * kScale,
                               kCaptionColumn.width() * kScale, kCaptionColumn.height() * kScale)
                            .adjusted(-reach, -reach, reach, reach);
    const auto enters = [&] {
        const auto stem = stemPoints(b, std::max(6, int(b.length / 2)));
        return std::any_of(stem.begin(), stem.end(),
                           [&](const QPointF& at) { return zone.contains(at); });
    };
    while (b.length > 0 && enters())
        b.length = b.length > 4 ? b.length * 0.85 : 0;
}

void paintNeedles(QPainter& p, Rng& rng, const Bough& b, const std::vector<QPointF>& stem) {
    const int n = int(stem.size());
    const double spacing = 0.85 * kScale;
    double carried = 0;
    for (int i = 1; i < n; ++i) {
        const QPointF a = stem[i - 1], c = stem[i];
        const QPointF d = c - a;
        const double seg = std::hypot(d.x(), d.y());
        const double dir = std::atan2(d.y(), d.x()) * 180.0 / std::numbers::pi;
        for (double s = carried; s < seg; s += spacing) {
            const double t = (i - 1 + s / seg) / (n - 1); // 0 at the base, 1 at the tip
            const QPointF at = a + d * (s / seg);
            for (int side : {-1, 1}) {
                const double len = kScale * b.needle * (1.0 - 0.5 * t * t) * rng.range(0.8, 1.15);
                // Most needles stand out from the stem; some lie forward along it and hide it.
                const double spread = rng.unit() < 0.3 ? rng.range(18, 34) : rng.range(42, 68);
                const QPointF end = at + polar(dir + side * spread, len);
                const double light = std::clamp(
                    b.shade * 0.75 + rng.range(-0.2, 0.25) + (side < 0 ? 0.12 : -0.08), 0.0, 1.0);
                QColor colour = light < 0.5 ? mix(kNeedleDeep, kNeedleMid, light * 2)
                                            : mix(kNeedleMid, kNeedleLight, (light - 0.5) * 2);
                QLinearGradient g(at, end);
                g.setColorAt(0, colour.darker(118));
                g.setColorAt(0.7, colour);
                g.setColorAt(1, mix(colour, kNeedleTip, 0.35 + 0.5 * t));
                p.setPen(
                    QPen(QBrush(g), kScale * rng.range(0.75, 0.95), Qt::SolidLine, Qt::RoundCap));
                p.drawLine(at, end);
            }
        }
        carried = std::fmod(carried + spacing - std::fmod(seg, spacing), spacing);
    }
    if (!b.snow)
        return;
    // Snow rests on the upper side of the stem: short soft strokes along it.
    p.setPen(Qt::NoPen);
    for (int i = 1; i < n; i += 2) {
        const double t = double(i) / (n - 1);
        if (rng.unit() < 0.35 + 0.4 * t)
            continue;
        const QPointF at = stem[i] + QPointF(rng.range(-1, 1), -rng.range(0.4, 1.6)) * kScale;
        const double r = kScale * rng.range(0.7, 1.5) * (1.0 - 0.4 * t);
        QRadialGradient flake(at, r);
        flake.setColorAt(0, kSnow);
        flake.setColorAt(1, withAlpha(kSnow, 0));
        p.setBrush(flake);
        p.drawEllipse(at, r * 1.5, r);
    }
}

void paintBough(QPainter& p, Rng& rng, const Bough& b, int depth = 0) {
    const int segments = std::max(6, int(b.length / 2));
    const auto stem = stemPoints(b, segments);

    // Side shoots first, so the main stem's needles lie over their roots.
    if (depth < 2) {
        int side = rng.unit() < 0.5 ? -1 : 1;
        for (double t = 0.14; t < 0.8; t += rng.range(0.13, 0.2)) {
            const int i = std::clamp(int(t * segments), 1, segments - 1);
            const QPointF d = stem[i + 1] - stem[i - 1];
            const double dir = std::atan2(d.y(), d.x()) * 180.0 / std::numbers::pi;
            Bough shoot = b;
            shoot.base = stem[i];
            shoot.angle = dir + side * rng.range(b.shootMin, b.shootMax);
            shoot.bend = -side * rng.range(0.2, 0.9) + b.bend * 0.5;
            shoot.length = std::min(b.shootCap, b.length * (1.0 - t) * rng.range(0.38, 0.55));
            shoot.shootCap = 1e9;
            shoot.shootMin = 30;
            shoot.shootMax = 48;
            shoot.needle = b.needle * rng.range(0.75, 0.9);
            shoot.shade = std::clamp(b.shade + rng.range(-0.12, 0.05), 0.0, 1.0);
            shoot.snow = b.snow && rng.unit() < 0.5;
            keepOutOfCaptions(shoot);
            if (shoot.length > 4)
                paintBough(p, rng, shoot, depth + 1);
            side = -side;
        }
    }

    QPainterPath twig(stem.front());
    for (std::size_t i = 1; i < stem.size(); ++i)
        twig.lineTo(stem[i]);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(mix(kTwig, kNeedleDeep, 0.45), kScale * (depth == 0 ? 0.8 : 0.6), Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(twig);
    paintNeedles(p, rng, b, stem);
}

// A pine cone hanging from `stalk`, pointing along `angle` (degrees, y down), `length`
// and `width` in final pixels.
void paintCone(QPainter& p, Rng& rng, QPointF stalk, double angle, double length, double width) {
    p.save();
    p.translate(stalk);
    p.rotate(angle - 90); // draw it hanging straight down, then turn it
    const double L = length * kScale, W = width * kScale;

    p.setPen(QPen(kTwig.darker(120), kScale * 0.9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -0.5 * kScale), QPointF(0, 0.12 * L));

    // An egg shape, widest a third of the way down, rounding to a blunt tip.
    QPainterPath body;
    body.moveTo(0, 0.08 * L);
    body.cubicTo(W * 0.62, 0.08 * L, W * 0.58, 0.75 * L, 0, L);
    body.cubicTo(-W * 0.58, 0.75 * L, -W * 0.62, 0.08 * L, 0, 0.08 * L);
    p.fillPath(body, kConeBody);

    p.save();
    p.setClipPath(body);
    // Scales in staggered rows: a light upper lip and a dark shadow under each.
    const int rows = 9;
    for (int row = 0; row < rows; ++row) {
        const double y = 0.1 * L + (row + 0.5) * (0.9 * L / rows);
        const int count = 4;
        const double offset = (row % 2) * 0.5;
        for (int k = -1; k <= count; ++k) {
            const double x = (-0.5 + (k + offset) / count) * W * 1.15;
            const QRectF scale(x - W / count * 0.6, y - L / rows * 0.7, W / count * 1.2,
                               L / rows * 1.4);
            QLinearGradient g(scale.topLeft(), scale.bottomLeft());
            g.setColorAt(0, kConeScaleDark);
            g.setColorAt(0.35, kConeBody);
            g.setColorAt(0.75, mix(kConeBody, kConeScaleLight, rng.range(0.55, 0.9)));
            g.setColorAt(1, kConeScaleDark);
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(scale);
        }
    }
    // Light from the upper left, shade on the right.
    QLinearGradient shade(-W * 0.6, 0, W * 0.6, 0);
    shade.setColorAt(0, QColor(255, 235, 200, 70));
    shade.setColorAt(0.45, QColor(255, 235, 200, 0));
    shade.setColorAt(1, QColor(30, 12, 0, 110));
    p.fillRect(QRectF(-W, 0, 2 * W, L), shade);
    p.restore();

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(52, 28, 14, 200), kScale * 0.45));
    p.drawPath(body);
    p.restore();
}

QImage finish(const QImage& big, int w, int h) {
    return big.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

QImage background(std::uint64_t seed, int scale) {
    Rng rng(seed);
    const double W = kWidth * kScale, H = kHeight * kScale;
    QImage big(int(W), int(H), QImage::Format_RGB32);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    paintSky(p, W, H);
    paintBokeh(p, rng, W, H);

    const auto px = [](double x, double y) {
        return QPointF(x * kScale, y * kScale);
    };

    // Two long boughs carry the garland: one along the top edge from the upper right
    // corner, one down the right side. Their side shoots hang into the picture; along the top
    // they stay shallow, where the icons, labels and the first slider sit.
    std::vector<Bough> back, front;
    back.push_back({px(330, -2.0), 181, 0.0, 345, 5.0, 0.3, false, 16, 16, 26});
    // The boughs down the right side run straight, just inside the edge, so that their
    // shoots can reach in above and below the caption column and stay out of it.
    back.push_back({px(318.5, -8), 90.2, 0.0, 230, 7.0, 0.3, false, 30, 32, 46});
    for (double x = -20; x < 318; x += rng.range(22, 30)) {
        const bool right = rng.unit() < 0.5;
        const double length = x < 110 ? rng.range(26, 36) : rng.range(34, 48);
        back.push_back({px(x, -3.5), right ? rng.range(6, 13) : rng.range(167, 174),
                        right ? 0.3 : -0.3, length, 5.0, 0.3, false, 10, 22, 34});
    }
    for (double y = 30; y < 215; y += rng.range(24, 32)) {
        Bough side{px(331, y), rng.range(148, 170), 0.8, rng.range(36, 52), 6.5, 0.3, false, 14};
        keepOutOfCaptions(side);
        back.push_back(side);
    }
    front.push_back({px(326, -1.0), 180, 0.0, 340, 5.2, 0.85, true, 16, 18, 30});
    front.push_back({px(316.5, -6), 90.2, 0.0, 225, 6.5, 0.85, true, 26, 34, 48});
    for (double x = -10; x < 300; x += rng.range(34, 44)) {
        const bool right = rng.unit() < 0.55;
        front.push_back({px(x, -2.5), right ? rng.range(6, 12) : rng.range(168, 174),
                         right ? 0.3 : -0.3, rng.range(26, 38), 5.0, 0.9, true, 10, 22, 34});
    }
    // Sprigs hang lower where nothing lies under them: the left margin and the gap between
    // the first label and the first slider.
    for (const auto& [x, angle, length] :
         {std::tuple{2.0, 72.0, 22.0}, std::tuple{82.0, 104.0, 24.0},
          std::tuple{109.0, 78.0, 20.0}}) {
        back.push_back({px(x, -3), angle + 8, -0.6, length + 4, 5.5, 0.35, false, 10});
        front.push_back({px(x + 3, -3), angle, 0.5, length, 5.5, 0.9, true, 10});
    }
    // The corner is the fullest.
    back.push_back({px(334, -10), 132, 0.4, 70, 7.5, 0.35, false});
    front.push_back({px(328, -6), 146, 0.6, 56, 7.0, 0.95, true, 22});
    front.push_back({px(300, -5), 60, -0.5, 24, 5.5, 0.95, true});
    for (const Bough& bough : back)
        paintBough(p, rng, bough);
    // A soft haze between the far and near boughs gives the picture depth.
    p.fillRect(QRectF(0, 0, W, H), QColor(214, 232, 250, 40));
    for (const Bough& bough : front)
        paintBough(p, rng, bough);

    // Cones hang where there is room between the controls.
    paintCone(p, rng, px(95, 3), 97, 11, 6.5);
    paintCone(p, rng, px(102, 2), 76, 9, 5.5);
    paintCone(p, rng, px(296, 10), 108, 12, 7);
    paintCone(p, rng, px(305, 14), 88, 11, 6.5);
    paintCone(p, rng, px(313, 58), 100, 10, 6);
    paintCone(p, rng, px(314, 118), 94, 10, 6);
    paintCone(p, rng, px(313, 178), 98, 9, 5.5);

    // The thin white frame just inside the edges.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kFrame, kScale * 1.0));
    p.drawRect(QRectF(2.5 * kScale, 2.5 * kScale, W - 5 * kScale, H - 5 * kScale));
    p.end();
    return finish(big, kWidth * scale, kHeight * scale).convertToFormat(QImage::Format_RGB32);
}

QImage sizeIcon(int scale) {
    QImage image = canvas(16, 16);
    QPainter p(&image);
    // The sheet: grey frame, white inside, a faint shade along its lower right.
    p.fillRect(0, 0, 12, 12, QColor(112, 112, 112));
    p.fillRect(1, 1, 10, 10, QColor(255, 255, 255));
    p.fillRect(2, 10, 9, 1, QColor(226, 226, 226));
    p.fillRect(10, 2, 1, 8, QColor(226, 226, 226));
    // Rulers: dots every other pixel, a longer mark every fourth.
    const QColor dot(120, 120, 120);
    for (int i = 0; i <= 11; i += 2) {
        p.fillRect(13, i, i % 4 == 0 ? 2 : 1, 1, dot);
        p.fillRect(i, 13, 1, i % 4 == 0 ? 2 : 1, dot);
    }
    // A blue marker on each ruler, a small arrow head pointing back at the sheet.
    const QColor blue(28, 92, 214), blueLight(110, 168, 244);
    for (int k = 0; k < 3; ++k) {
        p.fillRect(13 + k, 6 - k, 1, 2 * k + 1, k == 0 ? blueLight : blue); // right ruler
        p.fillRect(6 - k, 13 + k, 2 * k + 1, 1, k == 0 ? blueLight : blue); // bottom ruler
    }
    return image.scaled(16 * scale, 16 * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

QImage opacityIcon(int scale) {
    constexpr int S = 8; // curves are drawn large and averaged down
    QImage big = canvas(16 * S, 16 * S);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(S, S);
    p.setPen(Qt::NoPen);
    // Stand.
    p.setBrush(QColor(92, 96, 108));
    p.drawRect(QRectF(7, 11.5, 2, 2.5));
    QLinearGradient base(0, 14, 0, 16);
    base.setColorAt(0, QColor(128, 132, 146));
    base.setColorAt(1, QColor(70, 74, 86));
    p.setBrush(base);
    p.drawRoundedRect(QRectF(3.5, 13.5, 9, 2), 0.8, 0.8);
    // Bezel.
    QLinearGradient bezel(0, 0.5, 0, 12);
    bezel.setColorAt(0, QColor(150, 154, 168));
    bezel.setColorAt(1, QColor(72, 76, 90));
    p.setBrush(bezel);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 11.5), 1.2, 1.2);
    // Screen: the night sky.
    const QRectF screen(2, 2, 12, 8.5);
    QLinearGradient sky(screen.topLeft(), screen.bottomLeft());
    sky.setColorAt(0, QColor(6, 14, 70));
    sky.setColorAt(1, QColor(26, 62, 160));
    p.setBrush(sky);
    p.drawRect(screen);
    // Crescent moon: a disc with a second, sky-coloured disc taken out of it.
    QPainterPath moon;
    moon.addEllipse(QPointF(9.6, 5.3), 2.6, 2.6);
    QPainterPath bite;
    bite.addEllipse(QPointF(10.9, 4.4), 2.2, 2.2);
    p.setBrush(QColor(255, 220, 60));
    p.drawPath(moon.subtracted(bite));
    // Stars.
    p.setBrush(QColor(255, 255, 255, 230));
    for (const QPointF s : {QPointF(3.8, 3.6), QPointF(5.6, 7.8), QPointF(12.4, 8.6),
                            QPointF(4.2, 9.2), QPointF(6.9, 3.1)})
        p.drawEllipse(s, 0.45, 0.45);
    p.end();
    return finish(big, 16 * scale, 16 * scale).convertToFormat(QImage::Format_ARGB32);
}

QImage rotationIcon(int scale) {
    constexpr int S = 8;
    QImage big = canvas(16 * S, 11 * S);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(S, S);
    // An ellipse seen from slightly above, open at the front left where the head points.
    const QRectF orbit(1.3, 1.6, 13.4, 7.4);
    QLinearGradient blue(0, orbit.top(), 0, orbit.bottom());
    blue.setColorAt(0, QColor(92, 160, 246));
    blue.setColorAt(1, QColor(16, 70, 190));
    // The far half is thinner, the near half thicker, so it reads as a turn in depth.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(blue), 1.3, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(orbit, 0 * 16, 180 * 16);
    p.setPen(QPen(QBrush(blue), 2.0, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(orbit, 180 * 16, 40 * 16); // left end down to the gap
    p.drawArc(orbit, 262 * 16, 98 * 16); // from the gap round to the right end
    // Arrow head at the end of the near part, pointing along the turn (to the left).
    const double a = 262 * std::numbers::pi / 180;
    const QPointF tip(orbit.center().x() + orbit.width() / 2 * std::cos(a) - 2.2,
                      orbit.center().y() - orbit.height() / 2 * std::sin(a));
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip + QPointF(3.3, -2.4));
    head.lineTo(tip + QPointF(3.3, 2.4));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(16, 70, 190));
    p.drawPath(head);
    p.end();
    return finish(big, 16 * scale, 11 * scale).convertToFormat(QImage::Format_ARGB32);
}

std::vector<Picture> allPictures() {
    return {
        {QStringLiteral("background.jpg"), background(), "JPG", kJpegQuality},
        {QStringLiteral("size.png"), sizeIcon(), "PNG", -1},
        {QStringLiteral("opacity.png"), opacityIcon(), "PNG", -1},
        {QStringLiteral("rotation.png"), rotationIcon(), "PNG", -1},
        {QStringLiteral("background@2x.jpg"), background(20261231, 2), "JPG", kJpegQuality},
        {QStringLiteral("size@2x.png"), sizeIcon(2), "PNG", -1},
        {QStringLiteral("opacity@2x.png"), opacityIcon(2), "PNG", -1},
        {QStringLiteral("rotation@2x.png"), rotationIcon(2), "PNG", -1},
    };
}

} // namespace yelkora::panelart

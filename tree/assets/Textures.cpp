// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The needle, bark and rug images, painted texel by texel from functions of the texel's
// place, with edges smoothed over about one texel.
#include "Textures.h"

#include "Geometry.h"
#include "Random.h"
#include "Rgb.h"
#include "RugLayout.h"
#include "TreeLayout.h"

#include <cmath>

namespace yelkora::assetgen {
namespace {

// Coverage of a shape from its signed distance in texels: 1 inside, 0 outside.
double fill(double distance, double texel) {
    return 1 - smoothstep(-0.5 * texel, 0.5 * texel, distance);
}

constexpr Rgb kNeedleGreen{22, 99, 57};

} // namespace

// Across u the green brightens a little (the fresh tips of the outer needles use the
// right), down v it shifts from bluish to yellowish; texel (0, 0) is the plain green.
QImage makeNeedleTexture() {
    constexpr int size = 512;
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size; ++x) {
            const double u = x / (size - 1.0), v = y / (size - 1.0);
            const double grain = 1 + 0.04 * (valueNoise(x * 0.21, y * 0.21, 0x9E3779u) - 0.5) *
                                         std::min(1.0, (x + y) * 0.05);
            const double light = (1 + 0.3 * u) * grain;
            row[x] = opaque({kNeedleGreen.r * light * (1 + 0.25 * v),
                             kNeedleGreen.g * light * (1 + 0.05 * v),
                             kNeedleGreen.b * light * (1 - 0.25 * v)});
        }
    }
    return image.convertToFormat(QImage::Format_RGBA8888);
}

QImage makeBarkTexture() {
    using namespace tree;
    constexpr int size = 1024;
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(qRgb(102, 102, 102));
    const Rgb bark{92, 70, 52}, barkDark{48, 36, 28}, twig{112, 74, 44}, twigDark{62, 40, 26};
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double v = (y + 0.5) / size;
        if (v < 0.015 || v > 0.985)
            continue;
        for (int x = 0; x < size; ++x) {
            const double u = (x + 0.5) / size;
            if (u >= kBarkStripLeft - 0.005 && u <= kBarkStripLeft + kBarkStripWidth + 0.005) {
                // Trunk: grey-brown bark with long shallow fissures and small pale lenticels.
                const double fissure = fbm(x * 0.045, y * 0.006, 2.0, 4, 0xBA4Cu);
                const double grain = fbm(x * 0.2, y * 0.05, 3.0, 3, 0xBA4Du);
                Rgb c = scaled(mix(bark, barkDark, smoothstep(0.55, 0.75, fissure)),
                               0.85 + 0.3 * grain);
                const double lenticel = valueNoise(x * 0.12, y * 0.6, 0xBA4Eu);
                c = mix(c, Rgb{150, 135, 115}, smoothstep(0.86, 0.92, lenticel) * 0.6);
                row[x] = opaque(c);
                continue;
            }
            const double fromStrips = (u - kTwigStripLeft) / kTwigStripWidth;
            if (fromStrips < 0 || fromStrips >= kTwigStrips)
                continue;
            const double across = fromStrips - std::floor(fromStrips);
            if (across < 0.05 || across > 0.95)
                continue;
            // Twig strips: reddish-brown with fine rings where the needles sat.
            const int strip = static_cast<int>(fromStrips);
            const double rings = 0.5 + 0.5 * std::sin(y * 0.9 + strip * 1.7);
            const double grain = fbm(x * 0.5, y * 0.08, strip, 2, 0x7419u);
            Rgb c = scaled(mix(twig, twigDark, 0.3 * rings + 0.5 * grain),
                           0.9 + 0.2 * (1 - std::abs(across - 0.5) * 2));
            row[x] = opaque(c);
        }
    }
    return image.convertToFormat(QImage::Format_RGBA8888);
}

namespace {

constexpr Rgb kField{128, 18, 28};
constexpr Rgb kFieldDark{92, 10, 20};
constexpr Rgb kCream{236, 222, 190};
constexpr Rgb kGold{214, 168, 64};
constexpr Rgb kFlowerRed{168, 24, 34};
constexpr Rgb kNavy{34, 36, 70};

// A flower of `petals` petals around the origin, radius r: signed distance (negative in).
double rosette(double x, double y, double r, int petals, double phase = 0) {
    const double a = std::atan2(y, x) + phase;
    const double d = std::hypot(x, y);
    return d - r * (0.62 + 0.38 * std::abs(std::cos(a * petals * 0.5)));
}

// The rug at (x, z) in rug units, the centre at 0, the edges at +-1. The pattern is
// mirror-symmetric about both centre lines. `texel` is the size of one texel.
Rgb rugColour(double x, double z, double texel) {
    x = std::abs(x);
    z = std::abs(z);
    const double edge = std::max(x, z); // square rings around the centre

    // Outer frame: a thin dark red rim, the cream band with red flowers, a gold guard line.
    if (edge > 0.985)
        return mix(kFieldDark, kField, 0.4);
    if (edge > 0.835) {
        // Position along the band and across it.
        const double along = x > z ? z : x;
        const double across = (edge - 0.835) / 0.15; // 0 inside ... 1 outside
        Rgb c = kCream;
        // Thin red lines at both sides of the band.
        const double lines = std::min(std::abs(across - 0.08), std::abs(across - 0.92));
        c = mix(c, kFlowerRed, fill(lines - 0.025, texel / 0.15));
        // Red flowers at regular steps, small gold hearts, leaves in between.
        const double step = 0.12;
        const double k = std::round(along / step);
        const double fx = along - k * step, fy = (across - 0.5) * 0.15;
        const double flower = rosette(fx, fy, 0.042, 6, k * 0.5);
        c = mix(c, kFlowerRed, fill(flower, texel));
        c = mix(c, kGold, fill(std::hypot(fx, fy) - 0.012, texel));
        const double leaf = std::hypot((fx - step * 0.5) / 2.2, fy) - 0.011;
        c = mix(c, Rgb{60, 90, 50}, fill(leaf, texel) * 0.8);
        return c;
    }
    if (edge > 0.815)
        return mix(kGold, kField, fill(std::abs(edge - 0.825) - 0.006, texel) < 0.5 ? 0.5 : 0.0);

    // The field: deep red with a faint woven grain.
    Rgb c = scaled(kField, 0.92 + 0.12 * valueNoise(x * 300, z * 300, 0x5ADu));
    // A trellis of fine gold lines across the field, a cream flower at every crossing.
    {
        constexpr double period = 0.2;
        const double a = (x + z) / period, b = (x - z) / period;
        const double wave = 0.06 * std::sin(b * std::numbers::pi * 2);
        const double lineA = std::abs(a + wave - std::round(a + wave)) * period * 0.7071;
        const double lineB = std::abs(b - wave - std::round(b - wave)) * period * 0.7071;
        const double fromCentre = std::hypot(x, z);
        const double shown = smoothstep(0.42, 0.47, fromCentre);
        c = mix(c, mix(kGold, kField, 0.2), fill(std::min(lineA, lineB) - 0.0035, texel) * shown);
        const double a0 = std::round(a), b0 = std::round(b);
        const double nx = x - (a0 + b0) * period * 0.5, nz = z - (a0 - b0) * period * 0.5;
        // Whole flowers only: a crossing is shown or not by where its centre lies.
        const double node = std::hypot(x - nx, z - nz) > 0.47 ? 1.0 : 0.0;
        c = mix(c, kField, fill(std::hypot(nx, nz) - 0.04, texel) * node);
        c = mix(c, mix(kCream, kField, 0.15),
                fill(rosette(nx, nz, 0.03, 8, a0 * 0.7), texel) * node);
        c = mix(c, kGold, fill(std::hypot(nx, nz) - 0.009, texel) * node);
        // Small gold buds half way between the crossings.
        const double ma = std::round(a - 0.5) + 0.5, mb = std::round(b - 0.5) + 0.5;
        const double mx = x - (ma + mb) * period * 0.5, mz = z - (ma - mb) * period * 0.5;
        const double bud = std::hypot(x - mx, z - mz) > 0.47 ? 1.0 : 0.0;
        c = mix(c, kGold, fill(rosette(mx, mz, 0.018, 4, 0.8), texel) * bud);
    }
    // Quarter medallions in the field's corners.
    {
        const double cx = x - 0.815, cz = z - 0.815;
        const double d = std::hypot(cx, cz);
        c = mix(c, kGold, fill(d - 0.2, texel));
        c = mix(c, kCream, fill(d - 0.17, texel));
        c = mix(c, kFlowerRed, fill(rosette(cx, cz, 0.13, 8), texel));
        c = mix(c, kGold, fill(d - 0.035, texel));
    }
    // The central medallion: gold star, cream ring of petals, red and navy heart.
    {
        const double d = std::hypot(x, z);
        const double a = std::atan2(z, x);
        const double star = d - 0.4 * (0.72 + 0.28 * std::pow(std::abs(std::cos(a * 4)), 3));
        c = mix(c, kGold, fill(star, texel));
        c = mix(c, kFieldDark, fill(star + 0.02, texel));
        c = mix(c, kCream, fill(rosette(x, z, 0.29, 16), texel));
        c = mix(c, kFlowerRed, fill(rosette(x, z, 0.2, 8, 0.2), texel));
        c = mix(c, kGold, fill(rosette(x, z, 0.12, 8), texel));
        c = mix(c, kNavy, fill(d - 0.06, texel));
        c = mix(c, kCream, fill(rosette(x, z, 0.04, 6), texel));
    }
    return c;
}

} // namespace

QImage makeRugTexture() {
    using namespace rug;
    QImage image(kImageWidth, kImageHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const double texel = 1.0 / kIslandSize; // in rug units: the island spans one half-rug
    // Past the centre lines (negative x or z) the mirror-symmetric picture simply continues.
    for (int y = kIslandTop - kCentrePadding; y < kIslandTop + kIslandSize + kPadding; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double z = (y + 0.5 - kIslandTop) / kIslandSize; // 0 centre line, 1 edge
        for (int i = -kCentrePadding; i < kIslandSize + kPadding; ++i) {
            const double x = (i + 0.5) / kIslandSize;
            const QRgb c = opaque(rugColour(std::min(x, 1.0), std::min(z, 1.0), texel));
            row[kIslandLeft + i] = c;
            // The -x island is the mirror image.
            row[kMirrorLeft + kIslandSize - 1 - i] = c;
        }
    }
    return image.convertToFormat(QImage::Format_RGBA8888);
}

} // namespace yelkora::assetgen

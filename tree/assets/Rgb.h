// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A colour the generator paints with: 0..255 channels kept as doubles, so blends and
// shading stay exact until a texel is written.
#pragma once

#include "Geometry.h"

#include <algorithm>
#include <cmath>
#include <QRgb>

namespace yelkora::assetgen {

struct Rgb {
    double r, g, b;
};

inline Rgb mix(const Rgb& a, const Rgb& b, double t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t)};
}

inline Rgb scaled(const Rgb& a, double s) {
    return {a.r * s, a.g * s, a.b * s};
}

// The texel to write: channels rounded and held to 0..255, fully opaque.
inline QRgb opaque(const Rgb& c) {
    const auto channel = [](double v) {
        return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
    };
    return qRgb(channel(c.r), channel(c.g), channel(c.b));
}

} // namespace yelkora::assetgen

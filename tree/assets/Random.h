// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Deterministic randomness for the generator: a PCG32 stream and hash-based value noise.
// The standard library's distributions are not used because their output may differ
// between library versions, and the assets must come out byte for byte the same.
#pragma once

#include "Geometry.h"

#include <cmath>
#include <cstdint>

namespace yelkora::assetgen {

class Rng {
public:
    explicit Rng(std::uint64_t seed, std::uint64_t stream = 0x5851f42d4c957f2dULL)
        : m_inc((stream << 1u) | 1u) {
        next();
        m_state += seed;
        next();
    }

    std::uint32_t next() {
        const std::uint64_t old = m_state;
        m_state = old * 6364136223846793005ULL + m_inc;
        const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<std::uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
    }
    // Uniform in [0, 1).
    double uniform() { return next() * (1.0 / 4294967296.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // Roughly normal (sum of four uniforms), unit variance, bounded by +-3.46.
    double gauss() { return (uniform() + uniform() + uniform() + uniform() - 2.0) * 1.7320508; }
    int below(int n) { return static_cast<int>(uniform() * n); }
    bool chance(double p) { return uniform() < p; }
    Vec3 unitVector() {
        const double z = range(-1, 1);
        const double a = range(0, 2 * std::numbers::pi);
        const double r = std::sqrt(1 - z * z);
        return {r * std::cos(a), r * std::sin(a), z};
    }

private:
    std::uint64_t m_state = 0;
    std::uint64_t m_inc;
};

inline std::uint32_t hash32(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

inline double hashUnit(int x, int y, int z, std::uint32_t seed) {
    std::uint32_t h = hash32(static_cast<std::uint32_t>(x) * 0x8da6b343U ^ seed);
    h = hash32(h ^ static_cast<std::uint32_t>(y) * 0xd8163841U);
    h = hash32(h ^ static_cast<std::uint32_t>(z) * 0xcb1ab31fU);
    return h * (1.0 / 4294967296.0);
}

// Smooth value noise in [0, 1].
inline double valueNoise(double x, double y, double z, std::uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy), iz = static_cast<int>(fz);
    auto fade = [](double t) {
        return t * t * t * (t * (t * 6 - 15) + 10);
    };
    const double u = fade(x - fx), v = fade(y - fy), w = fade(z - fz);
    auto h = [&](int dx, int dy, int dz) {
        return hashUnit(ix + dx, iy + dy, iz + dz, seed);
    };
    const double x00 = lerp(h(0, 0, 0), h(1, 0, 0), u), x10 = lerp(h(0, 1, 0), h(1, 1, 0), u);
    const double x01 = lerp(h(0, 0, 1), h(1, 0, 1), u), x11 = lerp(h(0, 1, 1), h(1, 1, 1), u);
    return lerp(lerp(x00, x10, v), lerp(x01, x11, v), w);
}

inline double valueNoise(double x, double y, std::uint32_t seed) {
    return valueNoise(x, y, 0.5, seed);
}

// Fractal sum of value noise, in [0, 1].
inline double fbm(double x, double y, double z, int octaves, std::uint32_t seed) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * valueNoise(x, y, z, seed + 1013u * i);
        norm += amp;
        x *= 2.03;
        y *= 2.03;
        z *= 2.03;
        amp *= 0.5;
    }
    return sum / norm;
}

inline double fbm(double x, double y, int octaves, std::uint32_t seed) {
    return fbm(x, y, 0.5, octaves, seed);
}

} // namespace yelkora::assetgen

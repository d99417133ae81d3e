// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Small vector maths for the asset generator. Kept apart from Qt's float types so the
// generator works in double precision and rounds to float only when it writes a file.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace yelkora::assetgen {

struct Vec2 {
    double x = 0, y = 0;
};

struct Vec3 {
    double x = 0, y = 0, z = 0;

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(double s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
    Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
    Vec3& operator*=(double s) { return *this = *this * s; }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

inline Vec3 operator*(double s, const Vec3& v) {
    return v * s;
}
inline double dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 mul(const Vec3& a, const Vec3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline double length(const Vec3& v) {
    return std::sqrt(dot(v, v));
}
inline Vec3 normalize(const Vec3& v) {
    const double l = length(v);
    return l > 1e-300 ? v / l : Vec3{0, 1, 0};
}
inline Vec3 lerp(const Vec3& a, const Vec3& b, double t) {
    return a + (b - a) * t;
}
inline double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}
inline double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}
inline double smoothstep(double e0, double e1, double x) {
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
inline double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// Any unit vector perpendicular to n (n unit).
inline Vec3 perpendicular(const Vec3& n) {
    const Vec3 a = std::abs(n.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    return normalize(cross(n, a));
}

// Row-major 3x3 matrix; enough for rotations and scales.
struct Mat3 {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    Vec3 operator*(const Vec3& v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    Mat3 operator*(const Mat3& o) const {
        Mat3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
        return r;
    }
    Mat3 transposed() const {
        Mat3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = m[j][i];
        return r;
    }
    static Mat3 rotationX(double degrees) {
        const double c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
        return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
    }
    static Mat3 rotationY(double degrees) {
        const double c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
        return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
    }
    static Mat3 rotationZ(double degrees) {
        const double c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
        return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
    }
    // Rotation taking the unit vector `from` onto the unit vector `to`.
    static Mat3 rotationBetween(const Vec3& from, const Vec3& to);
    // Columns are the given axes.
    static Mat3 fromColumns(const Vec3& a, const Vec3& b, const Vec3& c) {
        return {{{a.x, b.x, c.x}, {a.y, b.y, c.y}, {a.z, b.z, c.z}}};
    }
};

inline Mat3 Mat3::rotationBetween(const Vec3& from, const Vec3& to) {
    const Vec3 v = cross(from, to);
    const double c = dot(from, to);
    if (c < -0.999999) {
        const Vec3 p = perpendicular(from);
        // 180 degrees about p: 2 p p^T - I
        Mat3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = 2 * p[i] * p[j] - (i == j ? 1 : 0);
        return r;
    }
    const double k = 1.0 / (1.0 + c);
    return {{{v.x * v.x * k + c, v.x * v.y * k - v.z, v.x * v.z * k + v.y},
             {v.y * v.x * k + v.z, v.y * v.y * k + c, v.y * v.z * k - v.x},
             {v.z * v.x * k - v.y, v.z * v.y * k + v.x, v.z * v.z * k + c}}};
}

// A model's place in the scene: p_scene = R (scale * p) + position, R = Rx * Ry * Rz of the
// model's three turning angles (intrinsic X, then Y, then Z).
struct Pose {
    Vec3 position;
    Vec3 scale{1, 1, 1};
    Vec3 angles; // degrees

    Mat3 rotation() const {
        return Mat3::rotationX(angles.x) * Mat3::rotationY(angles.y) * Mat3::rotationZ(angles.z);
    }
    Vec3 apply(const Vec3& p) const { return rotation() * mul(scale, p) + position; }
};

struct Box {
    Vec3 min{1e300, 1e300, 1e300};
    Vec3 max{-1e300, -1e300, -1e300};

    void add(const Vec3& p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    void add(const Box& b) {
        if (b.valid()) {
            add(b.min);
            add(b.max);
        }
    }
    bool valid() const { return min.x <= max.x; }
    Vec3 size() const { return max - min; }
    Vec3 centre() const { return (min + max) * 0.5; }
};

} // namespace yelkora::assetgen

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fit.h"

#include <algorithm>
#include <cmath>

namespace yelkora::assetgen {

// Largest projection of p - centre onto the horizontal direction, y ignored: for angle 90 (+z) a
// point at centre + (0, 5, 2) gives 2; with no points the result stays -1e300.
double reachOf(const std::vector<Vec3>& points, const Vec3& centre, double angleDegrees) {
    const double cx = std::cos(radians(angleDegrees)), cz = std::sin(radians(angleDegrees));
    double best = -1e300;
    for (const Vec3& p : points)
        best = std::max(best, (p.x - centre.x) * cx + (p.z - centre.z) * cz);
    return best;
}

RadialWarp::RadialWarp(Vec3 centre, std::vector<Reach> reaches)
    : m_centre(centre), m_reaches(std::move(reaches)) {
    // Folds angles into [0, 360), e.g. -90 to 270, and sorts them for factor(); every factor
    // starts at 1, so apply() is the identity until fit() runs.
    for (Reach& r : m_reaches)
        r.angle = std::fmod(std::fmod(r.angle, 360.0) + 360.0, 360.0);
    std::sort(m_reaches.begin(), m_reaches.end(),
              [](const Reach& a, const Reach& b) { return a.angle < b.angle; });
    m_factors.assign(m_reaches.size(), 1.0);
}

double RadialWarp::factor(double angle) const {
    if (m_reaches.empty())
        return 1.0;
    angle = std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
    const std::size_t n = m_reaches.size();
    // Find the neighbouring control directions, wrapping around the circle.
    std::size_t next = 0;
    // With reaches at 90 and 180, angle 30 finds next = 90 and wraps prev to 180; a1 becomes 450
    // and a becomes 390, so t = 210/270.
    while (next < n && m_reaches[next].angle <= angle)
        ++next;
    const std::size_t prev = (next + n - 1) % n;
    next %= n;
    double a0 = m_reaches[prev].angle, a1 = m_reaches[next].angle;
    if (a1 <= a0)
        a1 += 360.0;
    double a = angle;
    if (a < a0)
        a += 360.0;
    const double t = (a1 - a0) > 1e-9 ? (a - a0) / (a1 - a0) : 0.0;
    // The cosine ease has zero slope at each control direction, so the factor changes smoothly as
    // the angle passes one.
    const double s = 0.5 - 0.5 * std::cos(std::numbers::pi * t); // smooth in between
    return lerp(m_factors[prev], m_factors[next], s);
}

Vec3 RadialWarp::apply(const Vec3& p) const {
    const double dx = p.x - m_centre.x, dz = p.z - m_centre.z;
    // A point on the vertical axis through the centre has no direction and stays where it is.
    if (std::abs(dx) + std::abs(dz) < 1e-15)
        return p;
    const double angle = std::atan2(dz, dx) * 180.0 / std::numbers::pi;
    const double f = factor(angle);
    return {m_centre.x + dx * f, p.y, m_centre.z + dz * f};
}

void RadialWarp::fit(const std::vector<Vec3>& points, int rounds) {
    std::vector<Vec3> moved(points.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < points.size(); ++i)
            moved[i] = apply(points[i]);
        for (std::size_t k = 0; k < m_reaches.size(); ++k) {
            const double got = reachOf(moved, m_centre, m_reaches[k].angle);
            // Each round re-warps the original points with the current factors and scales a factor
            // by target over measured reach, clamped to [0.8, 1.25]: 2.5 measured for a target of
            // 2 gives 0.8. Neighbouring factors blend, so several rounds are needed; a measured
            // reach at or below 1e-12 leaves that factor unchanged.
            if (got > 1e-12)
                m_factors[k] *= std::clamp(m_reaches[k].distance / got, 0.8, 1.25);
        }
    }
}

} // namespace yelkora::assetgen

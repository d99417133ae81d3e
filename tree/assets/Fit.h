// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Brings a generated shape to its declared size. A model is declared with two boxes: its
// own box and its extent in the scene, which is turned against the own axes. Together
// they fix how far the shape reaches in eight directions about its vertical axis. The fit
// stretches the shape radially by a factor that varies smoothly with direction until it
// reaches exactly as far as declared in each of them; organic shapes take that without
// visible distortion because the factors stay close to 1.
#pragma once

#include "Geometry.h"

#include <functional>
#include <vector>

namespace yelkora::assetgen {

// A reach to meet: the largest of dot(p - centre, direction) over all points.
struct Reach {
    double angle; // direction in the horizontal plane, degrees from +x towards +z
    double distance;
};

// Radial stretch about `centre` (horizontal coordinates x and z only).
class RadialWarp {
public:
    RadialWarp() = default;
    RadialWarp(Vec3 centre, std::vector<Reach> reaches);

    // Adjusts the factors so the points meet the reaches; a few rounds suffice.
    void fit(const std::vector<Vec3>& points, int rounds = 12);
    Vec3 apply(const Vec3& p) const;
    double factor(double angleDegrees) const;

private:
    Vec3 m_centre;
    std::vector<Reach> m_reaches; // sorted by angle
    std::vector<double> m_factors;
};

double reachOf(const std::vector<Vec3>& points, const Vec3& centre, double angleDegrees);

} // namespace yelkora::assetgen

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The cross-shaped tree stand, in its own units with +y up: a short central cylinder
// with four flat legs reaching out along +-x and +-z.
#include "Models.h"

namespace yelkora::assetgen {
namespace {

constexpr double kHubRadius = 0.236;
constexpr double kHubHeight = 0.1969;
constexpr double kLegHalfWidth = 0.08;
constexpr double kLegHeight = 0.118;
constexpr double kLegReach = 1.2795;
constexpr double kLegBevel = 0.02; // rounds off the top edges of each leg's end
constexpr int kHubSides = 32;

// A leg along +x, from inside the hub to its end; turned into place by the caller.
Mesh leg() {
    Mesh mesh;
    const double x0 = kHubRadius * 0.5, x1 = kLegReach, w = kLegHalfWidth, h = kLegHeight;
    const double b = kLegBevel;
    const Vec3 p[] = {
        {x0, 0, w},     {x1, 0, w},      {x1, 0, -w},     {x0, 0, -w}, // bottom
        {x0, h, w},     {x1 - b, h, w},  {x1 - b, h, -w}, {x0, h, -w}, // top
        {x1, h - b, w}, {x1, h - b, -w},                               // bevelled end
    };
    mesh.addFlatPolygon({p[0], p[3], p[2], p[1]});       // bottom, facing -y
    mesh.addFlatPolygon({p[4], p[5], p[6], p[7]});       // top, +y
    mesh.addFlatPolygon({p[0], p[1], p[8], p[5], p[4]}); // side facing +z
    mesh.addFlatPolygon({p[3], p[7], p[6], p[9], p[2]}); // side facing -z
    mesh.addFlatPolygon({p[1], p[2], p[9], p[8]});       // end, +x
    mesh.addFlatPolygon({p[8], p[9], p[6], p[5]});       // bevel
    mesh.addFlatPolygon({p[0], p[4], p[7], p[3]});       // inner end, hidden in the hub
    return mesh;
}

} // namespace

std::vector<Mesh> makeStand() {
    Mesh mesh;
    mesh.name = "stand";
    addLathe(mesh,
             {{0, 0},
              {kHubRadius, 0},
              {kHubRadius, 0},
              {kHubRadius, kHubHeight},
              {kHubRadius, kHubHeight},
              {0, kHubHeight}},
             kHubSides);
    const Mesh one = leg();
    for (int k = 0; k < 4; ++k)
        mesh.append(
            one, [&](const Vec3& p) { return Mat3::rotationY(90.0 * k) * p; },
            [&](const Vec3& n) { return Mat3::rotationY(90.0 * k) * n; });
    return {mesh};
}

} // namespace yelkora::assetgen

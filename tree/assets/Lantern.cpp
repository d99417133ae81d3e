// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The small hexagonal lantern, in its own units with +y up: the body widens from a
// hexagon of radius 1.5 at the bottom to the rim of radius 2.5 at height 4, a six-sided
// roof rises to 6 and the rod it hangs from runs from 5.5 to 8. Hexagon corners lie on
// the +x and -x axes, so the lantern is 5 wide along x and 2.5 * sqrt(3) deep along z.
#include "Models.h"
#include "Poses.h"

#include <array>
#include <cmath>

namespace yelkora::assetgen {
namespace {

constexpr double kBottomRadius = 1.5;
constexpr double kRimRadius = 2.5;
constexpr double kRimHeight = 4.0;
constexpr double kApexHeight = 6.0;
constexpr double kGlassBottom = 0.195;
constexpr double kGlassTop = 3.805;
constexpr double kGlassBottomCorner = 1.458;
constexpr double kGlassTopCorner = 2.356;
constexpr double kRodRadius = 0.075;
constexpr double kRodBottom = 5.5;
constexpr double kRodTop = 8.0;
constexpr int kRodSides = 32;
constexpr double kPostWidth = 0.16; // along each side from the corner
constexpr double kPostDepth = 0.12; // inward along the corner ray

double bodyRadius(double y) {
    return kBottomRadius + (kRimRadius - kBottomRadius) * y / kRimHeight;
}

// Hexagon corner k (counter-clockwise about +y, corner 0 on +x) at radius r and height y.
Vec3 corner(int k, double r, double y) {
    const double a = radians(60.0 * k);
    return {r * std::cos(a), y, -r * std::sin(a)};
}

Mesh glass() {
    Mesh mesh;
    mesh.name = "glass";
    mesh.material = "LBlue";
    for (int k = 0; k < 6; ++k)
        mesh.addFlatPolygon({corner(k, kGlassBottomCorner, kGlassBottom),
                             corner(k + 1, kGlassBottomCorner, kGlassBottom),
                             corner(k + 1, kGlassTopCorner, kGlassTop),
                             corner(k, kGlassTopCorner, kGlassTop)});
    return mesh;
}

Mesh frame() {
    Mesh mesh;
    mesh.name = "frame";
    mesh.material = "Model3D10Mat01";
    // Base plate under the glass, and the rim with the roof above it: closed solids.
    addLathe(
        mesh,
        {{0, 0}, {kBottomRadius, 0}, {bodyRadius(kGlassBottom), kGlassBottom}, {0, kGlassBottom}},
        6, 0, false);
    addLathe(mesh,
             {{0, kGlassTop},
              {bodyRadius(kGlassTop), kGlassTop},
              {kRimRadius, kRimHeight},
              {0, kApexHeight}},
             6, 0, false);
    // A post on every corner edge, covering the joints of the glass panels.
    for (int k = 0; k < 6; ++k) {
        auto section = [&](double y) {
            const double r = bodyRadius(y);
            const Vec3 tip = corner(k, r, y);
            const Vec3 toNext = normalize(corner(k + 1, r, y) - tip);
            const Vec3 toPrevious = normalize(corner(k - 1, r, y) - tip);
            const Vec3 inward = corner(k, r - kPostDepth / std::cos(radians(30)), y);
            // Counter-clockwise about +y: previous side, tip, next side, inner point.
            return std::array<Vec3, 4>{tip + toPrevious * kPostWidth, tip,
                                       tip + toNext * kPostWidth, inward};
        };
        const auto low = section(kGlassBottom);
        const auto high = section(kGlassTop);
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            mesh.addFlatPolygon({low[i], low[j], high[j], high[i]});
        }
        mesh.addFlatPolygon({low[3], low[2], low[1], low[0]});
        mesh.addFlatPolygon({high[0], high[1], high[2], high[3]});
    }
    return mesh;
}

Mesh rod() {
    Mesh mesh;
    mesh.name = "rod";
    mesh.material = "Model3D10Mat21";
    addLathe(mesh, {{0, kRodBottom}, {kRodRadius, kRodBottom}, {kRodRadius, kRodTop}, {0, kRodTop}},
             kRodSides, 0, false);
    return mesh;
}

} // namespace

std::vector<Mesh> makeLantern() {
    return {glass(), frame(), rod()};
}

std::vector<KeepOut> lanternVolumes() {
    std::vector<KeepOut> volumes;
    for (const Vec3& place : poses::kLanternPlaces) {
        const poses::ModelPose pose{{place, {0.15, 0.15, 0.15}, {0, 0, 180}}};
        // Body and roof: the rim's radius with air round it, from the base to the apex.
        // The rod: a thin wire with a needle's width of room.
        constexpr double air = 0.1;
        volumes.push_back(
            {pose.toScene({0, 0, 0}), pose.toScene({0, kApexHeight, 0}), kRimRadius * 0.15 + air});
        volumes.push_back({pose.toScene({0, kRodBottom, 0}), pose.toScene({0, kRodTop, 0}),
                           kRodRadius * 0.15 + 0.06});
    }
    return volumes;
}

} // namespace yelkora::assetgen

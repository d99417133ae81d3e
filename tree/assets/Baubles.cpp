// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The ten baubles, two per bauble model. A bauble model stands on the tree's axis at the
// floor with scale 50 and its own +z turned to the scene's up, so one own unit is 50
// scene units and own z is height above the floor / 50. Each bauble is a ball, a
// crown-shaped cap on top of it and a thin wire loop rising from the cap.
#include "Models.h"
#include "Poses.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace yelkora::assetgen {
namespace {

constexpr double kScale = 50.0;               // scene units per own unit
constexpr double kBallRadius = 0.43 / kScale; // 0.86 across in the scene
constexpr double kCapRadius = 0.00185;
constexpr double kCapHeight = 0.0043;
constexpr double kLoopLength = 0.0161;
constexpr double kWireRadius = 0.00024;
constexpr double kInset = 0.3;          // scene units inside the outer needles
constexpr double kNearestToAxis = 1.45; // scene units
constexpr double kFarthestFromAxis = 4.35;
constexpr double kAir = 0.15;  // scene units of needle-free room round each bauble
constexpr double kNiche = 0.6; // and how far that room reaches out of the crown

// How finely a bauble is built. A coarse bauble is for windows where the ball is some twenty
// pixels across: its outline still deviates from a circle by less than a third of a pixel,
// and the wire of the loop and the cap's ring, under a pixel thick, need no roundness.
struct Detail {
    int ballRings, ballSegments;
    int capSides;
    int ringPoints, ringSides;
    int loopPoints, loopSides;
};
constexpr Detail kFine{14, 20, 16, 16, 8, 28, 6};
constexpr Detail kCoarse{10, 14, 8, 8, 3, 14, 3};

// Where each bauble hangs, in scene terms: height (y, up is negative), distance from the
// tree's axis and direction around it (degrees from +x towards +z).
struct Hanging {
    double height;
    double radius;
    double azimuth;
};

// clang-format off
constexpr std::array<std::array<Hanging, 2>, 5> kHangings{{
    //  first bauble              second bauble
    {{{ 3.60, 4.05, 258.0},  {-0.90, 2.20,  95.0}}},  // Model3D5
    {{{ 1.45, 3.25, 300.0},  { 3.90, 4.30, 160.0}}},  // Model3D6
    {{{ 0.10, 2.65, 215.0},  { 2.70, 3.80,  10.0}}},  // Model3D7
    {{{-2.20, 1.45, 285.0},  { 2.40, 3.65, 232.0}}},  // Model3D8
    {{{-1.25, 2.00, 240.0},  { 4.20, 4.40, 320.0}}},  // Model3D9
}};
// clang-format on

// A closed loop of wire: no end caps.
TubeOptions wire(int sides) {
    TubeOptions options;
    options.sides = sides;
    options.capStart = options.capEnd = false;
    return options;
}

// A bauble hangs among the outermost needles: a little inside where they reach at its
// height and direction, so it neither floats in front of the tree nor hides in it.
Vec3 ownCentre(const Hanging& h, const std::vector<Vec3>& needles) {
    std::vector<double> reach;
    for (const Vec3& p : needles) {
        if (std::abs(p.y - h.height) > 0.3)
            continue;
        const double azimuth = std::atan2(p.z, p.x) * 180 / std::numbers::pi;
        if (std::abs(std::remainder(azimuth - h.azimuth, 360.0)) < 9)
            reach.push_back(std::hypot(p.x, p.z));
    }
    double radius = h.radius;
    if (reach.size() > 20) {
        std::sort(reach.begin(), reach.end());
        radius = reach[reach.size() * 9 / 10] - kInset;
    }
    radius = std::clamp(radius, kNearestToAxis, kFarthestFromAxis);
    const Vec3 scene{radius * std::cos(radians(h.azimuth)), h.height,
                     radius * std::sin(radians(h.azimuth))};
    return poses::kBaubles.toOwn(scene);
}

Mesh ball(const Vec3& centre, const Detail& detail) {
    Mesh mesh;
    addSphere(mesh, {0, 0, 0}, kBallRadius, detail.ballRings, detail.ballSegments);
    // The sphere is built about +y; the bauble's up is own +z.
    mesh.transform(Mat3::rotationX(90), centre);
    return mesh;
}

// A short band with eight points reaching down onto the ball, a flat top and a small
// ring the wire goes through.
Mesh cap(const Vec3& centre, const Detail& detail) {
    Mesh mesh;
    const int sides = detail.capSides;
    const double seat = std::sqrt(kBallRadius * kBallRadius - kCapRadius * kCapRadius);
    const double bottom = seat - 0.0006, top = bottom + kCapHeight * 0.62;
    const double crownDepth = 0.0009;
    // Band: outer wall whose lower edge dips into eight points.
    std::vector<std::uint32_t> lower(sides + 1), upper(sides + 1);
    for (int s = 0; s <= sides; ++s) {
        const double a = 2 * std::numbers::pi * s / sides;
        const Vec3 dir{std::cos(a), 0, -std::sin(a)};
        const double tooth = 0.5 + 0.5 * std::cos(a * 8);
        const double r = kCapRadius * (1.0 + 0.08 * tooth);
        lower[s] = mesh.addVertex(dir * r + Vec3{0, bottom + crownDepth * (1 - tooth), 0},
                                  normalize(dir + Vec3{0, -0.3, 0}));
        upper[s] = mesh.addVertex(dir * kCapRadius + Vec3{0, top, 0}, dir);
    }
    for (int s = 0; s < sides; ++s)
        mesh.addQuad(lower[s], lower[s + 1], upper[s + 1], upper[s]);
    // Rounded shoulder and flat top.
    addLathe(mesh,
             {{kCapRadius, top},
              {kCapRadius * 0.92, top + 0.00035},
              {kCapRadius * 0.7, top + 0.0005},
              {0, top + 0.0005}},
             sides);
    // The little ring on top that the wire goes through, standing upright.
    const double ringRadius = 0.0006, ringWire = 0.00022;
    const double ringCentre = top + 0.0005 + ringRadius * 0.8;
    std::vector<Vec3> line;
    std::vector<double> radii;
    for (int i = 0; i <= detail.ringPoints; ++i) {
        const double a = 2 * std::numbers::pi * i / detail.ringPoints;
        line.push_back({0, ringCentre + ringRadius * std::cos(a), ringRadius * std::sin(a)});
        radii.push_back(ringWire);
    }
    addTube(mesh, line, radii, wire(detail.ringSides));
    // The band's inside is never seen: the ball fills it.
    mesh.transform(Mat3::rotationX(90), centre);
    return mesh;
}

// A thin wire loop rising from the cap: a narrow teardrop in a vertical plane.
Mesh hanger(const Vec3& centre, double turn, const Detail& detail) {
    Mesh mesh;
    const int points = detail.loopPoints;
    const double base = std::sqrt(kBallRadius * kBallRadius - kCapRadius * kCapRadius) +
                        kCapHeight * 0.62 + 0.0005 + 0.0006 * 0.8;
    std::vector<Vec3> line;
    std::vector<double> radii;
    for (int i = 0; i <= points; ++i) {
        const double a = 2 * std::numbers::pi * i / points;
        // Teardrop: narrow where it goes through the cap's ring, round at the top.
        const double up = 0.5 - 0.5 * std::cos(a);
        const double across = std::sin(a) * (0.25 + 0.75 * up) * 0.0032;
        line.push_back({across, base + up * (kLoopLength - 0.0003), 0});
        radii.push_back(kWireRadius);
    }
    addTube(mesh, line, radii, wire(detail.loopSides));
    mesh.transform(Mat3::rotationX(90) * Mat3::rotationY(turn), centre);
    return mesh;
}

} // namespace

std::vector<Mesh> makeBaubles(int number, const std::vector<Vec3>& needles, bool coarse) {
    const Detail& detail = coarse ? kCoarse : kFine;
    const auto& places = kHangings.at(number - 5);
    const std::string model = "Model3D" + std::to_string(number);
    std::vector<Mesh> meshes;
    for (int b = 0; b < 2; ++b) {
        const Vec3 centre = ownCentre(places[b], needles);
        const std::string digit = std::to_string(b + 1);
        Mesh ballMesh = ball(centre, detail);
        Mesh hangerMesh = hanger(centre, 40.0 + 77.0 * number + 90 * b, detail);
        Mesh capMesh = cap(centre, detail);
        ballMesh.name = "ball" + digit;
        hangerMesh.name = "hanger" + digit;
        capMesh.name = "cap" + digit;
        ballMesh.material = model + "Mat0" + digit;
        hangerMesh.material = model + "Mat1" + digit;
        capMesh.material = model + "Mat2" + digit;
        meshes.push_back(ballMesh);
        meshes.push_back(hangerMesh);
        meshes.push_back(capMesh);
    }
    // Model3D6 lists its first bauble's hanger before its ball, and its second
    // bauble's ball before the hanger; its materials follow the meshes.
    if (number == 6) {
        meshes = {meshes[1], meshes[0], meshes[2], meshes[3], meshes[4], meshes[5]};
        meshes[0].material = "Model3D6Mat01";
        meshes[1].material = "Model3D6Mat11";
        meshes[2].material = "Model3D6Mat21";
        meshes[3].material = "Model3D6Mat12";
        meshes[4].material = "Model3D6Mat02";
        meshes[5].material = "Model3D6Mat22";
    }
    return meshes;
}

std::vector<KeepOut> baubleVolumes(int number, const std::vector<Vec3>& needles) {
    std::vector<KeepOut> volumes;
    for (const Hanging& h : kHangings.at(number - 5)) {
        const Vec3 centre = poses::kBaubles.toScene(ownCentre(h, needles));
        // The ball with air round it, and the cap above it (up is -y): a needle closer than
        // half its length reads as stuck through the glass.
        // Seen from outside the crown, needles in front of the ball would read as stuck
        // through it too: the room opens outwards, a niche the ball hangs in.
        const Vec3 outwards = normalize(Vec3{centre.x, 0, centre.z}) * kNiche;
        volumes.push_back({centre, centre + outwards, kBallRadius * kScale + kAir});
        // Widening as it leaves, so the ball shows clear from well to either side too.
        volumes.push_back(
            {centre + outwards * 0.5, centre + outwards * 1.5, kBallRadius * kScale + 2 * kAir});
        const Vec3 cap = centre + Vec3{0, -kBallRadius * kScale, 0};
        volumes.push_back(
            {cap, cap + Vec3{0, -kCapHeight * kScale, 0}, kCapRadius * 1.08 * kScale + kAir});
    }
    return volumes;
}

} // namespace yelkora::assetgen

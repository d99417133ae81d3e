// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Where the scene puts each model, and the size each model is made to. The generator
// builds in each model's own units and checks itself against these; the asset tests
// read the same table. Scene frame: x right, y down (floor at y = 6), z away.
#pragma once

#include "Fit.h"
#include "Geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace yelkora::assetgen::poses {

struct ModelPose {
    Pose pose;
    Vec3 toOwn(const Vec3& scene) const {
        const Vec3 p = pose.rotation().transposed() * (scene - pose.position);
        return {p.x / pose.scale.x, p.y / pose.scale.y, p.z / pose.scale.z};
    }
    Vec3 toScene(const Vec3& own) const { return pose.apply(own); }
};

// clang-format off
inline const ModelPose kTrunk   {{{0, 6, 0},   {500, 500, 500}, {180, 250, 0}}};
inline const ModelPose kFoliage {{{0, 6, 0},   {5, 5, 5},       {180, 250, 0}}};
inline const ModelPose kBaubles {{{0, 6, 0},   {50, 50, 50},    {90, 0, 250}}};
inline const ModelPose kDog     {{{-6, 0.8, -2}, {0.8, 0.9, 0.9}, {180, 165, 0}}};
inline const ModelPose kRug     {{{0, 6, 0},   {5, 1, 5},       {180, 0, 0}}};
inline const ModelPose kStand   {{{0, 6, 0},   {2, 2, 2},       {180, 250, 0}}};
inline const ModelPose kLantern {{{1.3, 0.7, -2.45}, {0.15, 0.15, 0.15}, {0, 0, 180}}};
// clang-format on

// Where the scene hangs its eight lanterns (the centre of each one's bottom), at the tree's
// declared angle. They turn with the tree, so in the tree's frame they never move: the
// needles keep clear of them.
inline constexpr std::array<Vec3, 8> kLanternPlaces{{{1.3, 0.7, -2.45},
                                                     {-3, 2.3, -1.2},
                                                     {-1.5, -2.1, -0.8},
                                                     {4, 1.4, -0.3},
                                                     {0.1, 0.3, 3},
                                                     {0.4, -3.8, 0.7},
                                                     {-2, 1.8, 1},
                                                     {2.2, 1.1, 1.5}}};

// The size each model is made to: its own box and its extent in the scene at its pose.
struct Target {
    std::string_view file;
    const ModelPose* pose;
    Box own;
    Box scene;
};

// clang-format off
inline const std::array<Target, 8> kTargets{{
    {"Model3D1",  &kTrunk,   {{-0.0095, 0, -0.0088},        {0.0081, 0.0248, 0.0102}},
                             {{-5.01, -6.40, -3.83},         {4.06, 6.00, 4.70}}},
    {"Model3D2",  &kFoliage, {{-1.0594, 0.0426, -0.9842},   {0.9026, 1.3370, 1.1291}},
                             {{-5.55, -0.68, -4.34},         {4.57, 5.79, 5.21}}},
    {"Model3D3",  &kFoliage, {{-0.4564, 1.0936, -0.6733},   {0.6504, 2.6012, 0.5459}},
                             {{-2.31, -7.01, -3.12},         {3.17, 0.53, 2.31}}},
    {"Model3D4",  &kFoliage, {{-0.7027, 0.8039, -0.5096},   {0.6346, 1.5590, 0.6137}},
                             {{-3.05, -1.79, -3.47},         {2.82, 1.98, 3.69}}},
    {"Model3D18", &kDog,     {{-2.4725, -5.8260, -5.7242},  {2.1588, 1.4985, 2.1059}},
                             {{-8.53, -0.55, -7.21},         {-4.79, 6.04, -0.16}}},
    {"Model3D19", &kRug,     {{-1.5, 0, -1.5},               {1.5, 0, 1.5}},
                             {{-7.5, 6, -7.5},               {7.5, 6, 7.5}}},
    {"Model3D20", &kStand,   {{-1.2795, 0, -1.2795},         {1.2795, 0.1969, 1.2795}},
                             {{-2.46, 5.61, -2.46},          {2.46, 6.00, 2.46}}},
    {"Lantern",   &kLantern, {{-2.5, 0, -2.1651},            {2.5, 8, 2.1651}},
                             {{0.925, -0.5, -2.775},         {1.675, 0.7, -2.125}}},
}};
// clang-format on

// The eight horizontal reaches (about the own origin, in own units) that a model standing
// upright in the scene must have so that both its own box and its scene extent come out
// as declared: four from the own box, four from the scene extent along x and z.
inline std::vector<Reach> horizontalReaches(const Target& target) {
    std::vector<Reach> reaches{{0, target.own.max.x},
                               {180, -target.own.min.x},
                               {90, target.own.max.z},
                               {270, -target.own.min.z}};
    const Mat3 r = target.pose->pose.rotation();
    const Vec3 s = target.pose->pose.scale;
    const Vec3 at = target.pose->pose.position;
    for (const int axis : {0, 2}) {
        // scene coordinate = a * own x + b * own z + position (the own y axis stays vertical)
        const double a = r.m[axis][0] * s.x, b = r.m[axis][2] * s.z;
        const double norm = std::hypot(a, b);
        const double angle = std::atan2(b, a) * 180.0 / std::numbers::pi;
        const double lo = axis == 0 ? target.scene.min.x : target.scene.min.z;
        const double hi = axis == 0 ? target.scene.max.x : target.scene.max.z;
        const double offset = axis == 0 ? at.x : at.z;
        reaches.push_back({angle, (hi - offset) / norm});
        reaches.push_back({angle + 180, (offset - lo) / norm});
    }
    return reaches;
}

// The target of a model file named in the table above.
inline const Target& target(std::string_view file) {
    const auto found = std::find_if(kTargets.begin(), kTargets.end(),
                                    [&](const Target& t) { return t.file == file; });
    return found != kTargets.end() ? *found : throw std::out_of_range(std::string(file));
}

} // namespace yelkora::assetgen::poses

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Measures of the fir shared by its meshes and its images, in scene units (heights above
// the floor), and where the wood finds its strips in the bark image.
#pragma once

#include <cstdint>

namespace yelkora::assetgen::tree {

constexpr std::uint64_t kSeed = 0x59454C4B4F5241ULL;
constexpr double kTreeHeight = 13.0; // the treetop
constexpr double kTrunkTop = 12.4;
constexpr double kCrownBaseRadius = 5.5; // how far the lowest branches reach
constexpr double kLowestWhorl = 0.85;
constexpr double kLowestNeedle = 0.21; // the lowest needles stay this far above the floor
constexpr double kLowerTop = 6.35;     // whorls below belong to the lower needle model,
constexpr double kTopBottom = 5.75;    // whorls above to the top one, both in between
constexpr double kMiddleBottom = 4.3;  // the middle model fills between these heights
constexpr double kMiddleTop = 7.7;
constexpr double kTopWhorl = 12.2;
constexpr double kTopFillerTop = 9.2; // small branches fill between the whorls up to here
constexpr double kYoungStem = 7.0;    // the trunk carries needles from here up
constexpr double kNeedleLength = 0.3;
constexpr double kNeedleWidth = 0.065;
constexpr double kNeedleDensity = 1.0;  // relative needle density of a twig
constexpr double kShadeDepth = 1.8;     // below the crown's surface the needles are in shade
constexpr double kNeedleBudget = 70000; // needle triangles in the whole crown
// The coarse level keeps kCoarseKept needle clusters in kCoarseOutOf and widens their
// needles' bases to cover as much.
constexpr int kCoarseKept = 2;
constexpr int kCoarseOutOf = 5;
constexpr double kCoarseNeedleWidth = double(kCoarseOutOf) / kCoarseKept;

// Bark image layout, in texture units: the trunk's strip on the left, narrow twig strips
// side by side on the right.
constexpr double kBarkStripLeft = 0.04;
constexpr double kBarkStripWidth = 0.4;
constexpr double kTwigStripLeft = 0.5;
constexpr double kTwigStripWidth = 0.02;
constexpr int kTwigStrips = 24;

} // namespace yelkora::assetgen::tree

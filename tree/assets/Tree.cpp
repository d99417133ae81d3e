// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The fir. Everything is built in scene-sized units with y the height above the floor,
// then divided by each model's scale (500 for the trunk, 5 for the foliage).
//
// A skeleton comes first: whorls of branches around the trunk, each branch a curved line
// that droops and turns up at its tip, with side twigs in a flat spray. The needle models
// are clusters of needle triangles along every twig; the trunk model carries the trunk
// and the bare wood of the branches. Needles lie flat facing up, like a fir's, so the
// crown reads as layered sprays from the viewer's height. Their normals lean outwards and
// up at the crown's surface and down deep inside it, so the lit tops of the sprays stand
// out from the darker depth; a random tilt per needle makes some of them catch the light.
//
// Each needle model comes in two levels of detail. The coarse one, for small windows where a
// needle is a pixel or two wide, keeps two in five clusters of the fine one at the same
// place with the same colour and light, each needle wider at its base by as much: the crown
// covers as much and keeps its outline with fewer than half the needle triangles.
#include "Fit.h"
#include "Models.h"
#include "Poses.h"
#include "Random.h"
#include "TreeLayout.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace yelkora::assetgen {
namespace {

using namespace tree;

enum class Part { Lower0, Lower1, Lower2, Middle, Top };

struct Twig {
    std::vector<Vec3> line;
    Vec3 up; // the spray's upper side
    double needleLength;
    double density; // needles per unit length
};

// The needle meshes of one level of detail.
struct NeedleMeshes {
    Mesh lower[3], middle, top;

    Mesh& of(Part part) {
        switch (part) {
        case Part::Lower0:
            return lower[0];
        case Part::Lower1:
            return lower[1];
        case Part::Lower2:
            return lower[2];
        case Part::Middle:
            return middle;
        case Part::Top:
            break;
        }
        return top;
    }
    std::vector<Mesh*> all() { return {&lower[0], &lower[1], &lower[2], &middle, &top}; }
};

struct Branch {
    Part part;
    double height; // where it leaves the trunk
    double length;
    std::vector<Vec3> line;
    Vec3 up;
    std::vector<Twig> twigs;
    bool leader = false; // the top shoot: needles only, the trunk is its wood
    int whorl = -1;      // main whorl it belongs to; -1 for the fillers between whorls
};

constexpr double kTrunkBaseRadius = 0.19;
constexpr double kTrunkTopRadius = 0.025;

double trunkRadius(double h) {
    return lerp(kTrunkBaseRadius, kTrunkTopRadius, std::pow(clamp01(h / kTrunkTop), 0.8));
}

// The crown's outline: how far the needles reach from the axis at each height.
double crownRadius(double h) {
    const double t = clamp01(h / kTreeHeight);
    return kCrownBaseRadius * (1 - t) * (1 + 0.06 * std::sin(std::numbers::pi * t));
}

Vec3 horizontal(double azimuthDegrees) {
    return {std::cos(radians(azimuthDegrees)), 0, std::sin(radians(azimuthDegrees))};
}

double horizontalDistance(const Vec3& p) {
    return std::hypot(p.x, p.z);
}

// How deep inside the crown a point lies: 0 at the outline, 1 from kShadeDepth inwards.
double crownDepth(const Vec3& p) {
    return clamp01((crownRadius(p.y) - horizontalDistance(p)) / kShadeDepth);
}

// Needles are spent where they show: fewer deep inside the crown.
double depthWeight(const Vec3& p) {
    const double depth = crownDepth(p);
    return 0.12 + 0.88 * std::pow(1 - depth, 2.0);
}

class TreeBuilder {
public:
    TreeBuilder() : m_rng(kSeed) {}

    Tree build();

private:
    void makeSkeleton();
    Branch makeBranch(Part part, double height, double azimuth, double reach);
    std::vector<Vec3> branchLine(double height, double azimuth, double length, double pitch0,
                                 double droop, double upturn, double yawDrift) const;
    void addTwigs(Branch& branch);
    void addLeader();
    // A tube of bark along `line`, and the same tube along `coarseLine` in the coarse wood.
    void woodAlong(const std::vector<Vec3>& line, const std::vector<Vec3>& coarseLine, double r0,
                   double r1, int sides);
    void addBareTwigs();
    void needlesAlong(Part part, const Twig& twig);
    void addShade(const Branch& branch);

    Rng m_rng;
    double m_density = 1.0; // scales every twig's needle density to meet the budget
    std::vector<Branch> m_branches;
    NeedleMeshes m_fine, m_coarse;
    int m_clusters = 0; // needle clusters made so far
    Mesh m_wood, m_coarseWood;
};

std::vector<Vec3> TreeBuilder::branchLine(double height, double azimuth, double length,
                                          double pitch0, double droop, double upturn,
                                          double yawDrift) const {
    constexpr int segments = 14;
    std::vector<Vec3> line;
    Vec3 p = horizontal(azimuth) * trunkRadius(height) + Vec3{0, height, 0};
    line.push_back(p);
    for (int i = 0; i < segments; ++i) {
        const double t = (i + 0.5) / segments;
        const double pitch =
            pitch0 - droop * smoothstep(0.0, 0.75, t) + upturn * smoothstep(0.55, 1.0, t);
        const double yaw = azimuth + yawDrift * t * t;
        const Vec3 d =
            horizontal(yaw) * std::cos(radians(pitch)) + Vec3{0, std::sin(radians(pitch)), 0};
        p += d * (length / segments);
        line.push_back(p);
    }
    return line;
}

Branch TreeBuilder::makeBranch(Part part, double height, double azimuth, double reach) {
    Branch b;
    b.part = part;
    b.height = height;
    const double f = clamp01(height / kTreeHeight); // 0 at the floor, 1 at the top
    // Low branches start level, sag and lift their tips; high ones rise more steeply.
    const double pitch0 = lerp(6.0, 26.0, f) + m_rng.range(-4, 4);
    const double droop = lerp(30.0, 26.0, f) + m_rng.range(-6, 6);
    const double upturn = lerp(28.0, 18.0, f) + m_rng.range(-6, 8);
    const double yawDrift = m_rng.range(-14, 14);
    // Find the length whose tip meets the crown outline (times `reach`).
    double length = crownRadius(height);
    for (int round = 0; round < 4; ++round) {
        const auto line = branchLine(height, azimuth, length, pitch0, droop, upturn, yawDrift);
        const Vec3 tip = line.back();
        const double wanted = crownRadius(std::max(tip.y, 0.0)) * reach - kNeedleLength * 0.6;
        length *= std::max(wanted, 0.1) / std::max(horizontalDistance(tip), 0.05);
    }
    b.length = length;
    b.line = branchLine(height, azimuth, length, pitch0, droop, upturn, yawDrift);
    // The lowest branches must not sag onto the floor.
    double lift = 0;
    while (lift < 30) {
        double lowest = 1e9;
        for (const Vec3& p : b.line)
            lowest = std::min(lowest, p.y);
        if (lowest > kLowestNeedle + kNeedleLength)
            break;
        lift += 2;
        b.line = branchLine(height, azimuth, length, pitch0 + lift, droop, upturn, yawDrift);
    }
    b.up = normalize(Vec3{0, 1, 0} + horizontal(azimuth + 90) * m_rng.range(-0.15, 0.15));
    addTwigs(b);
    return b;
}

// Every other point of a line, for wood that barely shows.
std::vector<Vec3> simplified(const std::vector<Vec3>& line) {
    std::vector<Vec3> out;
    for (std::size_t i = 0; i < line.size(); i += 2)
        out.push_back(line[i]);
    if (line.size() % 2 == 0)
        out.push_back(line.back());
    return out;
}

// Point and direction at fraction t along a polyline.
void along(const std::vector<Vec3>& line, double t, Vec3* point, Vec3* direction) {
    const double x = clamp01(t) * (line.size() - 1);
    const std::size_t i = std::min(static_cast<std::size_t>(x), line.size() - 2);
    *point = lerp(line[i], line[i + 1], x - i);
    *direction = normalize(line[i + 1] - line[i]);
}

double lineLength(const std::vector<Vec3>& line) {
    double sum = 0;
    for (std::size_t i = 1; i < line.size(); ++i)
        sum += length(line[i] - line[i - 1]);
    return sum;
}

void TreeBuilder::addTwigs(Branch& b) {
    // The short branches of the top spread their twigs wider, so the top reads as sprays too.
    const double spreadShare = lerp(0.42, 0.58, smoothstep(0.45, 0.9, b.height / kTreeHeight));
    const double sideLength = std::min(spreadShare * b.length, 1.5);
    // The branch's own tip: needles on the last stretch of its line.
    Twig main;
    const std::size_t first = b.line.size() / 8;
    main.line.assign(b.line.begin() + static_cast<long>(first), b.line.end());
    main.up = b.up;
    main.needleLength = kNeedleLength * lerp(1.0, 0.75, b.height / kTreeHeight);
    // Higher up the branches are short and few: denser needles keep the top as full as the
    // skirts below.
    const double topBoost = lerp(1.0, 1.8, smoothstep(0.35, 0.9, b.height / kTreeHeight));
    main.density = kNeedleDensity * topBoost;
    b.twigs.push_back(main);

    int sideSign = m_rng.chance(0.5) ? 1 : -1;
    double s = 0.1 * b.length + m_rng.range(0, 0.1);
    while (s < 0.93 * b.length) {
        const double t = s / b.length;
        Vec3 p, d;
        along(b.line, t, &p, &d);
        const double envelope =
            std::pow(std::sin(std::numbers::pi * clamp01((t - 0.06) / 0.98)), 0.7) *
            (1.05 - 0.45 * t);
        const double len = sideLength * envelope * m_rng.range(0.75, 1.15);
        if (len > 0.08) {
            const Vec3 side = normalize(cross(d, b.up)) * sideSign;
            const double spread = radians(m_rng.range(48, 62));
            const double sag = m_rng.range(-0.1, 0.0);
            Twig twig;
            twig.up = b.up;
            twig.needleLength =
                kNeedleLength * lerp(1.0, 0.75, b.height / kTreeHeight) * m_rng.range(0.85, 1.05);
            twig.density = kNeedleDensity * topBoost;
            Vec3 q = p;
            Vec3 dir = normalize(d * std::cos(spread) + side * std::sin(spread) + b.up * sag);
            constexpr int segments = 5;
            twig.line.push_back(q);
            for (int i = 0; i < segments; ++i) {
                q += dir * (len / segments);
                twig.line.push_back(q);
                // Twigs bend towards the branch's direction and sag a little.
                dir = normalize(dir + d * 0.12 - b.up * 0.04);
            }
            // Long side twigs fork once more, which fills the spray.
            if (len > 0.3) {
                double s2 = 0.18 * len;
                int sign2 = 1;
                while (s2 < 0.8 * len) {
                    Vec3 p2, d2;
                    along(twig.line, s2 / len, &p2, &d2);
                    const double len2 = 0.42 * len * (1 - s2 / len) * m_rng.range(0.8, 1.2);
                    if (len2 > 0.07) {
                        const Vec3 side2 = normalize(cross(d2, b.up)) * sign2;
                        Twig sub;
                        sub.up = b.up;
                        sub.needleLength = twig.needleLength * 0.9;
                        sub.density = kNeedleDensity * topBoost;
                        const Vec3 dir2 = normalize(d2 * 0.7 + side2 * 0.7 - b.up * 0.08);
                        sub.line = {p2, p2 + dir2 * (len2 * 0.5) + d2 * (len2 * 0.08),
                                    p2 + dir2 * len2 + d2 * (len2 * 0.2) - b.up * (len2 * 0.05)};
                        b.twigs.push_back(sub);
                    }
                    sign2 = -sign2;
                    s2 += m_rng.range(0.1, 0.15);
                }
            }
            b.twigs.push_back(twig);
        }
        sideSign = -sideSign;
        s += m_rng.range(0.1, 0.15);
    }
}

void TreeBuilder::makeSkeleton() {
    // Main whorls, from the lowest to just under the top.
    double h = kLowestWhorl;
    int whorl = 0;
    while (h < kTopWhorl) {
        const double f = h / kTreeHeight;
        const int count = static_cast<int>(std::lround(lerp(9.0, 7.0, f)));
        const double turn = whorl * 137.5 + m_rng.range(0, 20);
        for (int k = 0; k < count; ++k) {
            // Where the lower and the top models meet, their branches share the whorls.
            const bool shared = h > kTopBottom && h < kLowerTop;
            const Part part = h < 2.4                                      ? Part::Lower0
                              : h < 4.3                                    ? Part::Lower1
                              : (h < kTopBottom || (shared && k % 2 == 0)) ? Part::Lower2
                                                                           : Part::Top;
            const double azimuth = turn + 360.0 * k / count + m_rng.range(-12, 12);
            m_branches.push_back(
                makeBranch(part, h + m_rng.range(-0.05, 0.05), azimuth, m_rng.range(0.92, 1.02)));
            m_branches.back().whorl = whorl;
        }
        const double spacing = lerp(0.7, 0.3, f) * m_rng.range(0.94, 1.06);
        // Between the whorls of the middle height, smaller branches fill the gaps.
        const double between = h + spacing * 0.5;
        if (between > kMiddleBottom && between < kMiddleTop) {
            const int extra = 4;
            for (int k = 0; k < extra; ++k) {
                const double azimuth = turn + 45 + 360.0 * k / extra + m_rng.range(-20, 20);
                m_branches.push_back(
                    makeBranch(Part::Middle, between, azimuth, m_rng.range(0.84, 0.94)));
            }
        } else if (between >= kMiddleTop && between < kTopFillerTop) {
            // And in the lower top, so the stem does not show between its short whorls;
            // above, the top lantern must keep showing through the crown.
            const int extra = 3;
            for (int k = 0; k < extra; ++k) {
                const double azimuth = turn + 60 + 360.0 * k / extra + m_rng.range(-20, 20);
                m_branches.push_back(
                    makeBranch(Part::Top, between, azimuth, m_rng.range(0.82, 0.92)));
            }
        }
        h += spacing;
        ++whorl;
    }
    addLeader();
}

void TreeBuilder::addLeader() {
    // The top shoot stands straight up from the last whorl to the treetop.
    Branch b;
    b.part = Part::Top;
    b.leader = true;
    b.height = kTopWhorl;
    for (int i = 0; i <= 8; ++i) {
        const double t = i / 8.0;
        b.line.push_back(
            {0.03 * std::sin(t * 2.0), lerp(kTopWhorl - 0.2, kTreeHeight - 0.08, t), 0.02 * t});
    }
    b.length = lineLength(b.line);
    b.up = {1, 0, 0};
    Twig shoot;
    shoot.line = b.line;
    shoot.up = {1, 0, 0};
    shoot.needleLength = kNeedleLength * 0.95;
    shoot.density = kNeedleDensity * 5.0;
    b.twigs.push_back(shoot);
    // The young stem below it keeps its needles too, hiding the trunk between the short
    // top whorls.
    Twig stem;
    for (int i = 0; i <= 8; ++i)
        stem.line.push_back({0, lerp(kYoungStem, kTopWhorl - 0.2, i / 8.0), 0});
    stem.up = {1, 0, 0};
    stem.needleLength = kNeedleLength * 0.9;
    stem.density = kNeedleDensity * 3.0;
    b.twigs.push_back(stem);
    m_branches.push_back(b);
}

void TreeBuilder::needlesAlong(Part part, const Twig& twig) {
    Mesh& fine = m_fine.of(part);
    Mesh& coarse = m_coarse.of(part);
    const double total = lineLength(twig.line);
    if (total < 1e-6)
        return;
    const bool vertical =
        std::abs(dot(normalize(twig.line.back() - twig.line.front()), {0, 1, 0})) > 0.9;
    const double step = 1.0 / (twig.density * m_density);
    for (double s = m_rng.range(0, step); s < total;) {
        Vec3 p, f;
        along(twig.line, s / total, &p, &f);
        s += step * m_rng.range(0.8, 1.2) / depthWeight(p);
        const double toTip = total - s;
        Vec3 up = normalize(twig.up - f * dot(twig.up, f));
        const Vec3 side = normalize(cross(f, up));
        // How deep inside the crown this point lies: 0 at the outline, 1 at the axis.
        const double depth = crownDepth(p);
        const double shorten = 0.55 + 0.45 * smoothstep(0.0, 0.18, toTip);
        // Three needles from one short base across the twig: two ranks to the sides and one
        // over the top, as on a fir's shoot; all around on the upright leader. Sharing the
        // base keeps the vertex count down.
        const Vec3 out = normalize(Vec3{p.x, 0, p.z} + Vec3{1e-9, 0, 0});
        const double twist = radians(m_rng.range(-25, 25));
        const Vec3 across = normalize(side * std::cos(twist) + up * std::sin(twist));
        const Vec3 half = across * (kNeedleWidth * 0.5 * m_rng.range(0.85, 1.15));
        // Normals: outwards and up at the outline, down in the depth, tilted at random.
        const Vec3 lean0 = normalize(up * 1.0 + out * 0.55 - Vec3{0, 1, 0} * (1.6 * depth * depth));
        const Vec3 nBase = normalize(lean0 - Vec3{0, 0.3, 0});
        // Texture: brighter, fresher green towards the outline and at the tips.
        const double shade = clamp01((1 - depth) * m_rng.range(0.6, 1.0));
        const double hue = m_rng.uniform();
        const Vec2 baseUv{shade * 0.7, hue};
        const auto a = fine.addVertex(p - half, nBase, baseUv);
        const auto b2 = fine.addVertex(p + half, nBase, baseUv);
        // kCoarseKept clusters in kCoarseOutOf, spread evenly, are also the coarse level's.
        const bool alsoCoarse = m_clusters++ * kCoarseKept % kCoarseOutOf < kCoarseKept;
        std::uint32_t coarseA = 0, coarseB = 0;
        if (alsoCoarse) {
            coarseA = coarse.addVertex(p - half * kCoarseNeedleWidth, nBase, baseUv);
            coarseB = coarse.addVertex(p + half * kCoarseNeedleWidth, nBase, baseUv);
        }
        for (int k = 0; k < 3; ++k) {
            const double roll = vertical
                                    ? m_rng.range(0, 360)
                                    : (k == 0 ? -72 : (k == 1 ? 72 : 0)) + m_rng.range(-20, 20);
            const double lean = radians(vertical ? m_rng.range(30, 45) : m_rng.range(42, 68));
            const Vec3 radial = up * std::cos(radians(roll)) + side * std::sin(radians(roll));
            const Vec3 dir = normalize(f * std::cos(lean) + radial * std::sin(lean));
            const double len =
                twig.needleLength * shorten * (k == 2 ? 0.8 : 1.0) * m_rng.range(0.8, 1.15);
            const Vec3 nTip =
                normalize(lean0 + m_rng.unitVector() * 0.6 + Vec3{0, 0.3, 0} + out * 0.2);
            const Vec2 tipUv{std::min(1.0, shade * 0.7 + 0.3), hue};
            fine.addTriangle(a, b2, fine.addVertex(p + dir * len, nTip, tipUv));
            if (alsoCoarse)
                coarse.addTriangle(coarseA, coarseB, coarse.addVertex(p + dir * len, nTip, tipUv));
        }
    }
}

void TreeBuilder::woodAlong(const std::vector<Vec3>& line, const std::vector<Vec3>& coarseLine,
                            double r0, double r1, int sides) {
    TubeOptions options;
    options.sides = sides;
    options.capStart = false;
    // Twig strips of the bark image: one of 24 columns on its right half, at random.
    const int strip = m_rng.below(kTwigStrips);
    options.uvOrigin = {kTwigStripLeft + strip * kTwigStripWidth + 0.1 * kTwigStripWidth,
                        m_rng.range(0.02, 0.3)};
    options.uScale = 0.8 * kTwigStripWidth;
    options.vScale = 0.1;
    for (auto [mesh, points] : {std::pair{&m_wood, &line}, {&m_coarseWood, &coarseLine}}) {
        std::vector<double> radii;
        for (std::size_t i = 0; i < points->size(); ++i)
            radii.push_back(lerp(r0, r1, double(i) / (points->size() - 1)));
        addTube(*mesh, *points, radii, options);
    }
}

void TreeBuilder::addBareTwigs() {
    // Dead twigs low on the trunk and in the shade between whorls.
    for (int i = 0; i < 40; ++i) {
        const double h = m_rng.range(0.45, 10.5);
        const double azimuth = m_rng.range(0, 360);
        const double len = m_rng.range(0.25, 0.9) * (1 - h / kTreeHeight) + 0.15;
        const double pitch = m_rng.range(-35, 10);
        Vec3 p = horizontal(azimuth) * trunkRadius(h) * 0.8 + Vec3{0, h, 0};
        std::vector<Vec3> line{p};
        Vec3 d = normalize(horizontal(azimuth) * std::cos(radians(pitch)) +
                           Vec3{0, std::sin(radians(pitch)), 0});
        for (int k = 0; k < 3; ++k) {
            p += d * (len / 3);
            line.push_back(p);
            d = normalize(d + m_rng.unitVector() * 0.25);
        }
        woodAlong(line, {line[0], line[2], line[3]}, 0.018, 0.004, 3);
    }
}

// Broad, dim leaves of shade along the inner part of every branch. Seen through the gaps
// between the sprays they are the dark depth of the crown; without them the desktop would
// show through a tree that would need many times the needles to look as dense.
void TreeBuilder::addShade(const Branch& b) {
    Mesh& mesh = m_fine.of(b.part);
    Mesh& coarse = m_coarse.of(b.part);
    const double total = lineLength(b.line);
    for (double s = 0.25; s < 0.72 * total; s += m_rng.range(0.1, 0.16)) {
        Vec3 p, f;
        along(b.line, s / total, &p, &f);
        const Vec3 up = normalize(b.up - f * dot(b.up, f));
        const Vec3 side = normalize(cross(f, up));
        const Vec3 out = normalize(Vec3{p.x, 0, p.z} + Vec3{1e-9, 0, 0});
        const double size = lerp(0.75, 0.35, s / total) * std::min(1.0, 0.35 + b.length / 4.0);
        for (const int sign : {-1, 1}) {
            const double spread = radians(m_rng.range(35, 65));
            const Vec3 dir = normalize(f * std::cos(spread) + side * (sign * std::sin(spread)) -
                                       up * m_rng.range(0.0, 0.35));
            const Vec3 base = p - up * 0.05;
            const Vec3 half = normalize(cross(dir, up)) * (size * 0.16);
            const Vec3 n = normalize(out * 0.8 - Vec3{0, 0.45, 0} + m_rng.unitVector() * 0.35);
            // Both levels: these are few and large.
            for (Mesh* level : {&mesh, &coarse}) {
                const auto a = level->addVertex(base - half, n, {0, 0.5});
                const auto c = level->addVertex(base + half, n, {0, 0.5});
                const auto tip =
                    level->addVertex(base + dir * size, normalize(n + up * 0.3), {0.1, 0.5});
                level->addTriangle(a, c, tip);
            }
        }
    }
}

Tree TreeBuilder::build() {
    makeSkeleton();

    // Spread the needle budget over the twigs, weighted as needlesAlong() weighs them.
    double weighted = 0;
    for (const Branch& b : m_branches)
        for (const Twig& twig : b.twigs) {
            const double total = lineLength(twig.line);
            constexpr int samples = 12;
            for (int i = 0; i < samples; ++i) {
                Vec3 p, f;
                along(twig.line, (i + 0.5) / samples, &p, &f);
                weighted += total / samples * twig.density * depthWeight(p);
            }
        }
    m_density = kNeedleBudget / 3.0 / weighted;

    for (const Branch& b : m_branches)
        for (const Twig& twig : b.twigs)
            needlesAlong(b.part, twig);
    for (const Branch& b : m_branches)
        if (!b.leader)
            addShade(b);

    // Fit each needle model to its declared size; its branches' wood moves with it.
    struct Fitted {
        const char* file;
        std::vector<Part> parts;
    };
    const Fitted fitted[] = {
        {"Model3D2", {Part::Lower0, Part::Lower1, Part::Lower2}},
        {"Model3D4", {Part::Middle}},
        {"Model3D3", {Part::Top}},
    };
    for (const Fitted& model : fitted) {
        const poses::Target& target = poses::target(model.file);
        std::vector<Reach> reaches = poses::horizontalReaches(target);
        for (Reach& r : reaches)
            r.distance *= target.pose->pose.scale.x;
        auto ofModel = [&](const Branch& b) {
            return std::find(model.parts.begin(), model.parts.end(), b.part) != model.parts.end();
        };
        // The fine level decides the fit; the coarse one moves exactly as it does.
        std::vector<Mesh*> fineMeshes, levels;
        for (const Part part : model.parts) {
            fineMeshes.push_back(&m_fine.of(part));
            levels.push_back(&m_fine.of(part));
            levels.push_back(&m_coarse.of(part));
        }
        // Heights first: stretch the model's height range onto the declared one. The
        // branches slide along the trunk with their needles.
        double low = 1e9, high = -1e9;
        for (const Mesh* mesh : fineMeshes)
            for (const Vec3& p : mesh->positions) {
                low = std::min(low, p.y);
                high = std::max(high, p.y);
            }
        const double scale = target.pose->pose.scale.y;
        const double wantLow = target.own.min.y * scale, wantHigh = target.own.max.y * scale;
        auto lift = [&](Vec3& p) {
            p.y = wantLow + (p.y - low) * (wantHigh - wantLow) / (high - low);
        };
        for (Mesh* mesh : levels)
            for (Vec3& p : mesh->positions)
                lift(p);
        for (Branch& b : m_branches)
            if (ofModel(b))
                for (Vec3& p : b.line)
                    lift(p);

        std::vector<Vec3> points;
        for (const Mesh* mesh : fineMeshes)
            points.insert(points.end(), mesh->positions.begin(), mesh->positions.end());
        RadialWarp warp({0, 0, 0}, reaches);
        warp.fit(points);
        for (Mesh* mesh : levels)
            for (Vec3& p : mesh->positions)
                p = warp.apply(p);
        for (Branch& b : m_branches)
            if (ofModel(b))
                for (Vec3& p : b.line)
                    p = warp.apply(p);
    }

    // Trunk: one tube from the floor to its top, bark strips of the image's left half.
    {
        std::vector<Vec3> line;
        std::vector<double> radii;
        for (int i = 0; i <= 24; ++i) {
            const double h = kTrunkTop * i / 24.0;
            line.push_back({0.02 * std::sin(h * 0.7), h, 0.02 * std::cos(h * 0.5) - 0.02});
            radii.push_back(i == 24 ? 0.0 : trunkRadius(h) * (i == 0 ? 1.25 : 1.0));
        }
        TubeOptions options;
        options.sides = 10;
        options.capEnd = false;
        options.uvOrigin = {kBarkStripLeft, 0.02};
        options.uScale = kBarkStripWidth;
        options.vScale = 0.96 / kTrunkTop;
        for (Mesh* wood : {&m_wood, &m_coarseWood})
            addTube(*wood, line, radii, options);
    }
    for (const Branch& b : m_branches) {
        if (b.leader || b.length < 0.8)
            continue;
        // Bare wood to short of the tip, and never above the trunk's top.
        std::vector<Vec3> line;
        for (std::size_t i = 0; i < b.line.size() * 93 / 100 && b.line[i].y < kTrunkTop - 0.01; ++i)
            line.push_back(b.line[i]);
        if (line.size() < 2)
            continue;
        const double r0 = 0.012 + 0.035 * std::pow(b.length / kCrownBaseRadius, 0.8);
        woodAlong(simplified(line), simplified(simplified(line)), r0, 0.006,
                  b.length > 2.5 ? 4 : 3);
    }
    addBareTwigs();
    {
        const poses::Target& target = poses::target("Model3D1");
        std::vector<Reach> reaches = poses::horizontalReaches(target);
        for (Reach& r : reaches)
            r.distance *= target.pose->pose.scale.x;
        RadialWarp warp({0, 0, 0}, reaches);
        warp.fit(m_wood.positions);
        for (Mesh* wood : {&m_wood, &m_coarseWood})
            for (Vec3& p : wood->positions)
                p = warp.apply(p);
    }

    auto finish = [](Mesh mesh, const char* name, double scale) {
        mesh.name = name;
        for (Vec3& p : mesh.positions)
            p = p / scale;
        return mesh;
    };
    Tree tree;
    tree.trunk = {finish(m_wood, "trunk", 500.0)};
    tree.coarseTrunk = {finish(m_coarseWood, "trunk", 500.0)};
    for (auto [level, meshes] : {std::pair{&m_fine, &tree.fine}, {&m_coarse, &tree.coarse}}) {
        meshes->lower = {finish(level->lower[0], "lower1", 5.0),
                         finish(level->lower[1], "lower2", 5.0),
                         finish(level->lower[2], "lower3", 5.0)};
        meshes->middle = {finish(level->middle, "middle", 5.0)};
        meshes->top = {finish(level->top, "top", 5.0)};
    }
    return tree;
}

} // namespace

Tree makeTree() {
    return TreeBuilder().build();
}

namespace {

// The point of triangle abc nearest to p (by the triangle's Voronoi regions).
Vec3 nearestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const Vec3 bp = p - b;
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    const Vec3 cp = p - c;
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const double denominator = 1 / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

// Whether any point of the triangle lies within the capsule: its axis is walked in steps
// far shorter than any margin, and each step's nearest point of the triangle is measured.
bool triangleEnters(const std::array<Vec3, 3>& t, const KeepOut& v) {
    const Vec3 centre = (t[0] + t[1] + t[2]) / 3.0;
    const double spread =
        std::max({length(t[0] - centre), length(t[1] - centre), length(t[2] - centre)});
    const Vec3 axis = v.b - v.a;
    const double axisLength = length(axis);
    const double along =
        axisLength > 0 ? clamp01(dot(centre - v.a, axis) / (axisLength * axisLength)) : 0.0;
    if (length(centre - (v.a + axis * along)) > v.radius + spread)
        return false;
    const int steps = 1 + static_cast<int>(std::ceil(axisLength / 0.005));
    for (int i = 0; i <= steps; ++i) {
        const Vec3 q = v.a + axis * (double(i) / steps);
        if (length(nearestOnTriangle(q, t[0], t[1], t[2]) - q) < v.radius)
            return true;
    }
    return false;
}

} // namespace

void keepNeedlesClear(Tree& tree, const std::vector<KeepOut>& volumes) {
    for (auto* part : {&tree.fine.lower, &tree.fine.middle, &tree.fine.top, &tree.coarse.lower,
                       &tree.coarse.middle, &tree.coarse.top})
        for (Mesh& mesh : *part) {
            std::vector<std::uint32_t> kept;
            kept.reserve(mesh.indices.size());
            for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
                std::array<Vec3, 3> corners;
                for (int k = 0; k < 3; ++k)
                    corners[k] = poses::kFoliage.toScene(mesh.positions[mesh.indices[t + k]]);
                const bool enters =
                    std::any_of(volumes.begin(), volumes.end(),
                                [&](const KeepOut& v) { return triangleEnters(corners, v); });
                if (!enters)
                    kept.insert(kept.end(), mesh.indices.begin() + static_cast<long>(t),
                                mesh.indices.begin() + static_cast<long>(t) + 3);
            }
            mesh.indices = std::move(kept);
        }
}

} // namespace yelkora::assetgen

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The seated collie, in its own units: +y up, facing +z, the floor at y = -5.826.
//
// The body is a signed distance field: rounded parts blended smoothly (skull, long
// muzzle, ruff, chest, straight forelegs, haunches, bushy tail), roughened by noise that
// is stretched along the lie of the hair, strongest in the ruff and the tail. A surface
// net turns it into triangles. The cap is a small turned solid of its own.
//
// Texture coordinates come from cutting the surface into charts that each face one of
// the six axis directions and packing them into the 2048 x 2048 image. The coat is then
// painted texel by texel from the point of the body each texel shows, so the pattern
// (sable back, white collar, chest, legs and blaze, black nose, the eyes) is a function
// of the body, not of the layout.
#include "Decimate.h"
#include "Models.h"
#include "Poses.h"
#include "Random.h"
#include "Rgb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <QColor>
#include <QImage>

namespace yelkora::assetgen {
namespace {

constexpr std::uint32_t kNoiseSeed = 0x18D06u;
constexpr int kImageSize = 2048;
constexpr int kIslandGap = 8; // texels round each island, filled with its own coat
// The coarse dog keeps one triangle in this many: at the 540 pixels most windows have, the
// dog stands some 170 pixels tall and a fine triangle covers less than a pixel.
constexpr std::size_t kCoarseShare = 3;
constexpr double kCell = 0.115; // surface net spacing, own units
constexpr QRgb kBackground = 0xFF666666;

// ---- the body as a distance field ---------------------------------------------------

enum class Part : std::uint8_t {
    Skull,
    Muzzle,
    Jaw,
    Nose,
    Ear,
    Neck,
    Ruff,
    Chest,
    Body,
    Foreleg,
    Paw,
    Rump,
    Haunch,
    HindLeg,
    HindPaw,
    Tail,
    Cap
};

struct Shape {
    Part part;
    Vec3 a, b;             // segment ends (a == b: a point)
    double ra, rb;         // radius at each end
    Vec3 stretch{1, 1, 1}; // ellipsoid radii factors (point shapes only)
    double blend;          // smooth union width with what came before
    double fur;            // roughness of the hair, own units
    Mat3 turn;             // an ellipsoid's axes (point shapes only)
};

double segmentDistance(const Shape& s, const Vec3& p) {
    if (s.a.x == s.b.x && s.a.y == s.b.y && s.a.z == s.b.z) {
        const Vec3 local = s.turn.transposed() * (p - s.a);
        const Vec3 q{local.x / s.stretch.x, local.y / s.stretch.y, local.z / s.stretch.z};
        const double k = std::min({s.stretch.x, s.stretch.y, s.stretch.z});
        return (length(q) - s.ra) * k;
    }
    const Vec3 ab = s.b - s.a;
    const double t = clamp01(dot(p - s.a, ab) / dot(ab, ab));
    return length(p - (s.a + ab * t)) - lerp(s.ra, s.rb, t);
}

double smoothMin(double a, double b, double k) {
    if (k <= 0)
        return std::min(a, b);
    const double h = clamp01(0.5 + 0.5 * (b - a) / k);
    return lerp(b, a, h) - k * h * (1 - h);
}

// Both sides of the dog from one description.
std::vector<Shape> bodyShapes() {
    std::vector<Shape> s;
    auto both = [&](Shape shape) {
        s.push_back(shape);
        shape.a.x = -shape.a.x;
        shape.b.x = -shape.b.x;
        // Mirror the axes too: M R M with M = diag(-1, 1, 1).
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if ((i == 0) != (j == 0))
                    shape.turn.m[i][j] = -shape.turn.m[i][j];
        s.push_back(shape);
    };
    auto turned = [](Shape shape, const Mat3& turn) {
        shape.turn = turn;
        return shape;
    };
    auto point = [](Part part, Vec3 c, double r, Vec3 stretch, double blend, double fur) {
        return Shape{part, c, c, r, r, stretch, blend, fur, {}};
    };
    auto limb = [](Part part, Vec3 a, double ra, Vec3 b, double rb, double blend, double fur) {
        return Shape{part, a, b, ra, rb, {1, 1, 1}, blend, fur, {}};
    };
    // An ellipsoid whose third axis runs along `along` (the lie of a bone), its first
    // axis kept as near to the body's own x as that allows.
    auto oriented = [](Part part, Vec3 c, Vec3 along, Vec3 radii, double blend, double fur) {
        const Vec3 z = normalize(along);
        const Vec3 x = normalize(Vec3{1, 0, 0} - z * z.x);
        Shape shape{part, c, c, 1.0, 1.0, radii, blend, fur, {}};
        shape.turn = Mat3::fromColumns(x, cross(z, x), z);
        return shape;
    };
    // clang-format off
    // The trunk: chest and belly in front, the back line sloping from the withers down to
    // the croup in one run, then a broad rump that rests on the floor between the thighs.
    s.push_back(limb(Part::Body,    {0, -2.2, -0.2}, 0.95, {0, -4.1, -2.2}, 1.0, 0.0, 0.10));
    s.push_back(limb(Part::Body,    {0, -1.45, -0.7}, 0.9, {0, -3.6, -2.8}, 1.12, 0.45, 0.10));
    s.push_back(oriented(Part::Rump, {0, -4.62, -3.3}, {0, -0.55, -1}, {1.25, 1.0, 0.98}, 0.7, 0.12));
    // The mane over the shoulders, so the dog is broad there from behind too.
    s.push_back(point(Part::Ruff,   {0, -1.5, -0.55}, 1.0, {1.1, 1.0, 0.85}, 0.45, 0.2));
    s.push_back(point(Part::Chest,  {0, -2.75, 0.3}, 1.0, {1.0, 1.15, 0.85}, 0.35, 0.10));
    s.push_back(point(Part::Ruff,   {0, -1.35, 0.2}, 1.0, {1.12, 1.22, 1.0}, 0.35, 0.2));
    s.push_back(point(Part::Ruff,   {0, -2.25, 0.7}, 1.0, {0.8, 0.85, 0.5}, 0.3, 0.2));
    s.push_back(limb(Part::Neck,    {0, -1.2, -0.05}, 0.7, {0, -0.1, 0.25}, 0.55, 0.3, 0.12));
    s.push_back(point(Part::Skull,  {0, 0.3, 0.35}, 1.0, {0.6, 0.55, 0.78}, 0.25, 0.04));
    s.push_back(limb(Part::Muzzle,  {0, 0.12, 0.95}, 0.36, {0, -0.08, 2.0}, 0.15, 0.22, 0.015));
    s.push_back(limb(Part::Jaw,     {0, -0.15, 0.85}, 0.28, {0, -0.25, 1.75}, 0.1, 0.12, 0.01));
    s.push_back(point(Part::Nose,   {0, -0.04, 2.02}, 1.0, {0.15, 0.12, 0.12}, 0.06, 0.0));
    // Semi-erect ears, flat and leaning out, their tips folded forward.
    both(turned(point(Part::Ear,    {0.4, 0.98, -0.02}, 1.0, {0.22, 0.34, 0.1}, 0.12, 0.03),
                Mat3::rotationZ(-22) * Mat3::rotationY(-25)));
    both(turned(point(Part::Ear,    {0.5, 1.22, 0.1}, 1.0, {0.1, 0.14, 0.09}, 0.06, 0.02),
                Mat3::rotationX(50) * Mat3::rotationZ(-22)));
    both(limb(Part::Foreleg,        {0.58, -3.0, 0.5}, 0.34, {0.56, -5.5, 0.75}, 0.26, 0.25, 0.08));
    both(point(Part::Paw,           {0.56, -5.62, 0.98}, 1.0, {0.3, 0.22, 0.44}, 0.12, 0.03));
    // The folded hind legs: each thigh lies along the flank from the hip down to the knee
    // in front, a long flat mass of feathered coat; under it the hock lies on the floor
    // from the heel forward to the paw.
    both(oriented(Part::Haunch,     {1.25, -4.7, -2.9}, {0.1, -0.4, 1}, {0.8, 0.85, 1.32}, 0.55, 0.12));
    both(limb(Part::HindLeg,        {0.55, -5.55, -3.35}, 0.25, {0.9, -5.58, -1.55}, 0.2, 0.3, 0.05));
    both(point(Part::HindPaw,       {0.98, -5.62, -1.25}, 1.0, {0.29, 0.22, 0.46}, 0.12, 0.03));
    // The bushy tail leaves the croup, runs down the rump to the floor and lies there,
    // curled round the hip on the tree's side with its white tip by the hind paw.
    s.push_back(limb(Part::Tail,    {0, -4.55, -4.2}, 0.36, {0.25, -5.38, -5.1}, 0.4, 0.3, 0.2));
    s.push_back(limb(Part::Tail,    {0.25, -5.38, -5.1}, 0.4, {0.7, -5.47, -5.5}, 0.38, 0.12, 0.22));
    s.push_back(limb(Part::Tail,    {0.7, -5.47, -5.5}, 0.38, {1.45, -5.5, -5.2}, 0.34, 0.12, 0.22));
    s.push_back(limb(Part::Tail,    {1.45, -5.5, -5.2}, 0.34, {1.9, -5.55, -4.3}, 0.28, 0.12, 0.2));
    s.push_back(limb(Part::Tail,    {1.9, -5.55, -4.3}, 0.28, {1.85, -5.6, -3.35}, 0.15, 0.1, 0.16));
    // clang-format on
    return s;
}

class Body {
public:
    Body() : m_shapes(bodyShapes()) {}

    // Distance without the hair: the smooth form, for chart directions and the coat.
    double smooth(const Vec3& p, Part* nearest = nullptr) const {
        double d = 1e9, best = 1e9;
        for (const Shape& s : m_shapes) {
            const double e = segmentDistance(s, p);
            d = d > 1e8 ? e : smoothMin(d, e, s.blend);
            if (e < best) {
                best = e;
                if (nearest)
                    *nearest = s.part;
            }
        }
        return d;
    }

    // With the hair: clumps stretched along its lie (down the body, back along the tail).
    double operator()(const Vec3& p) const {
        double fur = 0, best = 1e9;
        for (const Shape& s : m_shapes) {
            const double e = segmentDistance(s, p);
            // Roughness fades between parts so joints do not crack.
            const double w = std::exp(-std::max(e, 0.0) * 6.0);
            if (e < best)
                best = e;
            fur = std::max(fur, s.fur * w);
        }
        const double d = smooth(p);
        if (fur <= 0 || d > 0.6)
            return d;
        const double n = fbm(p.x * 5.5, p.y * 1.0 + p.z * 0.4, p.z * 5.5, 3, kNoiseSeed);
        return d - fur * (n - 0.25);
    }

    Vec3 gradient(const Vec3& p) const {
        constexpr double h = 0.01;
        const auto& f = *this;
        return normalize(Vec3{f({p.x + h, p.y, p.z}) - f({p.x - h, p.y, p.z}),
                              f({p.x, p.y + h, p.z}) - f({p.x, p.y - h, p.z}),
                              f({p.x, p.y, p.z + h}) - f({p.x, p.y, p.z - h})});
    }
    Vec3 smoothGradient(const Vec3& p) const {
        constexpr double h = 0.02;
        return normalize(Vec3{smooth({p.x + h, p.y, p.z}) - smooth({p.x - h, p.y, p.z}),
                              smooth({p.x, p.y + h, p.z}) - smooth({p.x, p.y - h, p.z}),
                              smooth({p.x, p.y, p.z + h}) - smooth({p.x, p.y, p.z - h})});
    }

private:
    std::vector<Shape> m_shapes;
};

// ---- the cap ---------------------------------------------------------------------------

struct CapFrame {
    Vec3 base{0.05, 0.8, 0.28}; // centre of its rim, on the crown of the head
    Mat3 tilt = Mat3::rotationZ(-14) * Mat3::rotationX(-12);
    static constexpr double kRadius = 0.42;
    static constexpr double kHeight = 0.72;
    static constexpr double kTrimEnd = 0.2; // the white band, as a fraction of the cone
    static constexpr double kPompom = 0.12;
    static Vec3 line(double t) {
        return {0.4 * std::pow(t, 2.4), kHeight * t - 0.12 * t * t * t, 0};
    }
};

// Surface net of the body: vertices inside the cells the surface crosses, one quad per
// crossed grid edge. Returns the mesh with smooth normals from the field.
Mesh surfaceNet(const Body& body, const Box& box) {
    const int nx = static_cast<int>(std::ceil((box.max.x - box.min.x) / kCell)) + 1;
    const int ny = static_cast<int>(std::ceil((box.max.y - box.min.y) / kCell)) + 1;
    const int nz = static_cast<int>(std::ceil((box.max.z - box.min.z) / kCell)) + 1;
    auto at = [&](int i, int j, int k) {
        return (static_cast<std::size_t>(k) * ny + j) * nx + i;
    };
    auto corner = [&](int i, int j, int k) {
        return box.min + Vec3{i * kCell, j * kCell, k * kCell};
    };
    std::vector<float> field(static_cast<std::size_t>(nx) * ny * nz);
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                field[at(i, j, k)] = static_cast<float>(body(corner(i, j, k)));

    Mesh mesh;
    std::vector<std::int32_t> cellVertex(static_cast<std::size_t>(nx) * ny * nz, -1);
    for (int k = 0; k + 1 < nz; ++k)
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i) {
                int inside = 0;
                for (int c = 0; c < 8; ++c)
                    inside += field[at(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1))] < 0;
                if (inside == 0 || inside == 8)
                    continue;
                // Average of the crossings on the cell's twelve edges.
                Vec3 sum;
                int count = 0;
                static constexpr int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7},
                                                     {0, 2}, {1, 3}, {4, 6}, {5, 7},
                                                     {0, 4}, {1, 5}, {2, 6}, {3, 7}};
                for (const auto& e : edges) {
                    const int c0 = e[0], c1 = e[1];
                    const Vec3 p0 = corner(i + (c0 & 1), j + ((c0 >> 1) & 1), k + ((c0 >> 2) & 1));
                    const Vec3 p1 = corner(i + (c1 & 1), j + ((c1 >> 1) & 1), k + ((c1 >> 2) & 1));
                    const double d0 =
                        field[at(i + (c0 & 1), j + ((c0 >> 1) & 1), k + ((c0 >> 2) & 1))];
                    const double d1 =
                        field[at(i + (c1 & 1), j + ((c1 >> 1) & 1), k + ((c1 >> 2) & 1))];
                    if ((d0 < 0) != (d1 < 0)) {
                        sum += lerp(p0, p1, d0 / (d0 - d1));
                        ++count;
                    }
                }
                Vec3 p = sum / count;
                // Settle towards the surface along the gradient; the field is not an exact
                // distance, so the step is damped and kept short.
                const double d = body(p);
                p -= body.gradient(p) * std::clamp(d * 0.7, -0.5 * kCell, 0.5 * kCell);
                cellVertex[at(i, j, k)] =
                    static_cast<std::int32_t>(mesh.addVertex(p, body.gradient(p)));
            }

    auto quad = [&](std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
        if (a < 0 || b < 0 || c < 0 || d < 0)
            return;
        const Vec3 &pa = mesh.positions[a], &pb = mesh.positions[b], &pc = mesh.positions[c],
                   &pd = mesh.positions[d];
        // Split along the shorter diagonal.
        if (length(pa - pc) <= length(pb - pd)) {
            mesh.addTriangle(a, b, c);
            mesh.addTriangle(a, c, d);
        } else {
            mesh.addTriangle(a, b, d);
            mesh.addTriangle(b, c, d);
        }
    };
    for (int k = 1; k + 1 < nz; ++k)
        for (int j = 1; j + 1 < ny; ++j)
            for (int i = 1; i + 1 < nx; ++i) {
                const bool in0 = field[at(i, j, k)] < 0;
                // Edge along +x from (i,j,k): cells around it share j-1..j, k-1..k.
                if (in0 != (field[at(i + 1, j, k)] < 0)) {
                    const auto c00 = cellVertex[at(i, j - 1, k - 1)],
                               c10 = cellVertex[at(i, j, k - 1)];
                    const auto c11 = cellVertex[at(i, j, k)], c01 = cellVertex[at(i, j - 1, k)];
                    if (in0)
                        quad(c00, c10, c11, c01);
                    else
                        quad(c00, c01, c11, c10);
                }
                if (in0 != (field[at(i, j + 1, k)] < 0)) {
                    // Edge along +y: cells around it in (z, x).
                    const auto c00 = cellVertex[at(i - 1, j, k - 1)],
                               c10 = cellVertex[at(i - 1, j, k)];
                    const auto c11 = cellVertex[at(i, j, k)], c01 = cellVertex[at(i, j, k - 1)];
                    if (in0)
                        quad(c00, c10, c11, c01);
                    else
                        quad(c00, c01, c11, c10);
                }
                if (in0 != (field[at(i, j, k + 1)] < 0)) {
                    // Edge along +z: cells around it in (x, y).
                    const auto c00 = cellVertex[at(i - 1, j - 1, k)],
                               c10 = cellVertex[at(i, j - 1, k)];
                    const auto c11 = cellVertex[at(i, j, k)], c01 = cellVertex[at(i - 1, j, k)];
                    if (in0)
                        quad(c00, c10, c11, c01);
                    else
                        quad(c00, c01, c11, c10);
                }
            }
    return mesh;
}

// The cap: a festive cone with a rolled white band, its tip flopping to one side onto a
// white pompom, in the cap's own frame (+y up its axis). Its texture coordinates unroll
// the cone into one strip: x runs round it (0 at the back, half way at the front), y
// along it from the rim.
Mesh capMesh(std::vector<Vec2>* strip, double* trimEnd, Mesh* pompom) {
    constexpr int rings = 22, sides = 36;
    std::vector<Vec3> line;
    std::vector<double> radii;
    for (int i = 0; i <= rings; ++i) {
        const double t = double(i) / rings;
        line.push_back(CapFrame::line(t));
        const double roll = t < CapFrame::kTrimEnd
                                ? 0.06 * std::sin(std::numbers::pi * t / CapFrame::kTrimEnd)
                                : 0.0;
        radii.push_back(CapFrame::kRadius * (1 - 0.88 * std::pow(t, 0.9)) + roll);
    }
    Mesh mesh;
    TubeOptions options;
    options.sides = sides;
    options.uScale = 2 * std::numbers::pi * CapFrame::kRadius;
    addTube(mesh, line, radii, options);
    strip->assign(mesh.texCoords.begin(), mesh.texCoords.end());
    double along = 0;
    for (int i = 1; i <= rings * CapFrame::kTrimEnd; ++i)
        along += length(line[i] - line[i - 1]);
    *trimEnd = along + 0.01;
    addSphere(*pompom, line.back() + normalize(line.back() - line[rings - 1]) * 0.04,
              CapFrame::kPompom, 10, 14);
    return mesh;
}

// ---- charts and packing --------------------------------------------------------------

struct Chart {
    std::vector<std::uint32_t> triangles;  // indices into the source mesh's triangle list
    int axis = 0;                          // 0..5: +x, -x, +y, -y, +z, -z; 6: the cap strip
    double u0 = 0, v0 = 0, u1 = 0, v1 = 0; // bounds of the projected coordinates
    int x = 0, y = 0, w = 0, h = 0;        // place in the image, texels
};

Vec2 project(const Vec3& p, int axis) {
    switch (axis) {
    case 0:
        return {-p.z, -p.y}; // seen from +x, up is up in the image
    case 1:
        return {p.z, -p.y};
    case 2:
        return {p.x, p.z};
    case 3:
        return {p.x, -p.z};
    case 4:
        return {p.x, -p.y};
    default:
        return {-p.x, -p.y};
    }
}

int dominantAxis(const Vec3& n) {
    const double ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
    if (ax >= ay && ax >= az)
        return n.x > 0 ? 0 : 1;
    if (ay >= az)
        return n.y > 0 ? 2 : 3;
    return n.z > 0 ? 4 : 5;
}

// Shelf packing, tallest first; returns false when the charts do not fit at this scale.
bool pack(std::vector<Chart>& charts, double texelsPerUnit) {
    std::vector<std::size_t> order(charts.size());
    std::iota(order.begin(), order.end(), 0);
    for (Chart& c : charts) {
        c.w = static_cast<int>(std::ceil((c.u1 - c.u0) * texelsPerUnit)) + 2 * kIslandGap;
        c.h = static_cast<int>(std::ceil((c.v1 - c.v0) * texelsPerUnit)) + 2 * kIslandGap;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return charts[a].h > charts[b].h; });
    int x = 0, y = 0, shelf = 0;
    for (const std::size_t i : order) {
        Chart& c = charts[i];
        if (c.w > kImageSize)
            return false;
        if (x + c.w > kImageSize) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        if (y + c.h > kImageSize)
            return false;
        c.x = x;
        c.y = y;
        x += c.w;
        shelf = std::max(shelf, c.h);
    }
    return true;
}

// ---- the coat ------------------------------------------------------------------------

// Where the tail ends, on the floor beside the hind paw: its white tip.
const Vec3 kTailTip{1.85, -5.6, -3.35};

constexpr Rgb kSable{196, 124, 52};
constexpr Rgb kSableDark{92, 52, 24};
constexpr Rgb kWhite{240, 236, 226};
constexpr Rgb kNose{24, 22, 22};
constexpr Rgb kCapRed{196, 22, 30};
constexpr Rgb kCapWhite{246, 244, 240};

struct Eye {
    Vec3 centre;
    Vec3 along; // the long axis of the almond
    Vec3 across;
    double halfLength, halfHeight;
};

std::array<Eye, 2> eyes() {
    std::array<Eye, 2> e{};
    for (int side = 0; side < 2; ++side) {
        const double sx = side == 0 ? 1 : -1;
        e[side].centre = {0.33 * sx, 0.43, 0.9};
        e[side].along = normalize(Vec3{0.35 * sx, 0.12, 1.0});
        e[side].across = normalize(cross(normalize(Vec3{sx, 0.2, 0.6}), e[side].along)) * sx;
        e[side].halfLength = 0.13;
        e[side].halfHeight = 0.065;
    }
    return e;
}

// Where a point lies in an eye's almond: (along, across) scaled so the rim is at 1, or
// nothing when it is not near the eye.
bool eyeCoordinates(const Vec3& p, Vec2* out) {
    for (const Eye& e : eyes()) {
        const Vec3 d = p - e.centre;
        if (length(d) > 0.25)
            continue;
        const double a = dot(d, e.along) / e.halfLength;
        const double b = dot(d, e.across) / e.halfHeight;
        // Almond: narrower towards both corners.
        const double width = std::max(1 - a * a, 0.0);
        if (std::abs(a) < 1.25 && std::abs(b) < 1.6 * std::sqrt(width) + 0.25) {
            *out = {a, width > 1e-6 ? b / std::sqrt(width) : 9.0};
            return true;
        }
    }
    return false;
}

Rgb furColour(const Body& body, const Vec3& p) {
    Part part = Part::Body;
    body.smooth(p, &part);
    const double streak = fbm(p.x * 9, p.y * 2.2, p.z * 9, 3, kNoiseSeed + 3);
    const double hair = valueNoise(p.x * 40, p.y * 8, p.z * 40, kNoiseSeed + 5);
    const double edge = (fbm(p.x * 3, p.y * 3, p.z * 3, 2, kNoiseSeed + 11) - 0.5) * 0.35;

    // How white the coat is here: collar, chest, legs, feet, belly, blaze, tail tip.
    double white = 0;
    switch (part) {
    case Part::Ruff:
    case Part::Chest:
        // Full white collar; the back of the neck stays sable.
        white = 1 - smoothstep(-0.2, 0.3, -p.z - 0.75 + (p.y + 1.2) * 0.5 + edge);
        // The mane stays sable high on the sides, under the ears: a white shawl in front.
        white *= 1 - smoothstep(0.45, 0.8, std::abs(p.x) + (p.y + 1.5) * 0.45 - p.z * 0.2 + edge);
        break;
    case Part::Neck:
        white = 1 - smoothstep(-0.25, 0.25, -p.z + 0.1 + edge);
        white *= 1 - smoothstep(0.45, 0.8, std::abs(p.x) + (p.y + 1.5) * 0.45 - p.z * 0.2 + edge);
        break;
    case Part::Foreleg:
    case Part::Paw:
    case Part::HindPaw:
        white = 1;
        break;
    case Part::HindLeg:
        white = smoothstep(-5.0, -5.3, p.y + edge * 0.5);
        break;
    case Part::Body:
        white = smoothstep(-1.6, -0.9, p.z + edge) * smoothstep(-3.2, -3.8, p.y);
        break;
    case Part::Tail:
        white = 1 - smoothstep(0.45, 0.8, length(p - kTailTip) + edge);
        break;
    case Part::Muzzle:
    case Part::Jaw:
    case Part::Skull: {
        // The blaze down the middle of the face and the white chin.
        const double blaze =
            1 - smoothstep(0.05, 0.1, std::abs(p.x) + std::max(0.0, 0.95 - p.z) * 0.12);
        const double onTop = smoothstep(0.0, 0.25, p.y - (-0.05) - (p.z - 0.9) * -0.2);
        const double chin = smoothstep(-0.16, -0.26, p.y - (p.z - 1.0) * -0.1);
        white = std::max(blaze * onTop * smoothstep(0.55, 0.9, p.z), chin);
        break;
    }
    default:
        break;
    }
    // The sable darkens along the back and on the ears.
    double dark = smoothstep(-0.2, 1.0, -p.z * 0.35 + (p.y + 3.5) * 0.25 + edge);
    if (part == Part::Ear)
        dark = 0.75;
    if (part == Part::Skull)
        dark *= 0.6;
    Rgb sable = mix(kSable, kSableDark, clamp01(dark) * 0.8);
    // Long hair lies in locks down the body: each lock catches the light along its middle,
    // the gaps between them show the darker undercoat, fine strands run along each lock.
    const double lock =
        smoothstep(0.3, 0.7, fbm(p.x * 9, p.y * 1.1 + p.z * 0.5, p.z * 9, 2, kNoiseSeed + 21));
    const double strand = valueNoise(p.x * 24, p.y * 3 + p.z * 1.5, p.z * 24, kNoiseSeed + 23);
    sable = mix(sable, kSableDark, 0.2 * (1 - lock));
    sable = scaled(sable, 0.84 + 0.22 * lock + 0.16 * (strand - 0.5) + 0.16 * (streak - 0.5) +
                              0.06 * (hair - 0.5));
    const Rgb white1 =
        mix(scaled(kWhite, 0.97 + 0.05 * (strand - 0.5)), Rgb{196, 196, 204}, 0.3 * (1 - lock));
    Rgb colour = mix(sable, white1, clamp01(white));
    if (part == Part::Nose)
        colour = scaled(kNose, 0.9 + 0.3 * streak);
    // The mouth's line along the lips.
    if (part == Part::Muzzle || part == Part::Jaw) {
        const double lip = std::abs(p.y - (-0.2 - (p.z - 1.0) * 0.07));
        if (p.z > 1.0 && p.z < 1.9 && std::abs(p.x) > 0.08)
            colour = mix(colour, {40, 28, 24}, 1 - smoothstep(0.015, 0.035, lip));
    }
    return colour;
}

// The coat at p; eyes open or shut. Outside the eyes both versions are identical.
Rgb coatColour(const Body& body, const Vec3& p, bool eyesOpen) {
    Rgb colour = furColour(body, p);
    Vec2 e;
    if (!eyeCoordinates(p, &e))
        return colour;
    const double r = std::hypot(e.x, e.y);
    if (eyesOpen) {
        if (r < 1) {
            // Dark almond: brown iris, black pupil, a glint, a dark rim.
            Rgb eye = mix(Rgb{96, 56, 28}, Rgb{18, 12, 10}, smoothstep(0.5, 0.3, r));
            eye = mix(eye, Rgb{20, 14, 12}, smoothstep(0.7, 0.95, r));
            const double glint = std::hypot(e.x + 0.25, e.y - 0.35);
            eye = mix(eye, Rgb{250, 250, 250}, 1 - smoothstep(0.12, 0.2, glint));
            colour = eye;
        } else if (r < 1.3) {
            colour = mix(colour, Rgb{30, 22, 18}, 0.7 * smoothstep(1.3, 1.05, r));
        }
    } else if (r < 1.3) {
        // Shut: the fur of the lids, a little shaded, and a dark lash line curving down.
        colour = scaled(colour, 1 - 0.12 * smoothstep(1.3, 0.6, r));
        const double line = std::abs(e.y - 0.3 * (1 - e.x * e.x));
        if (std::abs(e.x) < 1.05)
            colour = mix(colour, Rgb{26, 18, 14}, 1 - smoothstep(0.1, 0.28, line));
    }
    return colour;
}

// The cap's strip: red cloth, the white band at the rim, the white number 18 on the front.
Rgb capColour(const Vec2& strip, double trimEnd) {
    const double circumference = 2 * std::numbers::pi * CapFrame::kRadius;
    if (strip.y < trimEnd)
        return scaled(kCapWhite, 0.9 + 0.1 * valueNoise(strip.x * 70, strip.y * 70, kNoiseSeed));
    Rgb colour =
        scaled(kCapRed, 0.92 + 0.12 * valueNoise(strip.x * 30, strip.y * 30, kNoiseSeed + 1));
    // Glyph space: x across the front, y up, origin between the digits.
    const double gx = strip.x - circumference * 0.5, gy = strip.y - trimEnd - 0.15;
    auto stroke = [](double px, double py, double ax, double ay, double bx, double by) {
        const double dx = bx - ax, dy = by - ay;
        const double t = clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
        return std::hypot(px - ax - dx * t, py - ay - dy * t);
    };
    constexpr double width = 0.03;
    // "1": a stem and a flag.
    double d = std::min(stroke(gx, gy, -0.075, -0.1, -0.075, 0.1),
                        stroke(gx, gy, -0.075, 0.1, -0.12, 0.06));
    // "8": two stacked rings.
    const double upper = std::abs(std::hypot((gx - 0.065) / 0.85, gy - 0.05) - 0.045);
    const double lower = std::abs(std::hypot((gx - 0.065) / 0.85, gy + 0.045) - 0.053);
    d = std::min({d, upper, lower});
    const double ink = 1 - smoothstep(width * 0.5, width * 0.5 + 0.006, d);
    return mix(colour, kCapWhite, ink);
}

} // namespace

Dog makeDog() {
    const Body body;
    Box box;
    box.add(Vec3{-2.5, -6.1, -6.4});
    box.add(Vec3{2.5, 1.7, 2.4});
    Mesh fur = surfaceNet(body, box);

    // Drop the grains of fur that came loose from the body.
    {
        std::vector<int> component(fur.positions.size(), -1);
        std::vector<std::vector<std::uint32_t>> neighbours(fur.positions.size());
        for (std::size_t t = 0; t < fur.indices.size(); t += 3)
            for (int k = 0; k < 3; ++k)
                neighbours[fur.indices[t + k]].push_back(fur.indices[t + (k + 1) % 3]);
        std::vector<int> sizes;
        for (std::size_t v = 0; v < fur.positions.size(); ++v) {
            if (component[v] >= 0)
                continue;
            const int id = static_cast<int>(sizes.size());
            sizes.push_back(0);
            std::vector<std::uint32_t> stack{static_cast<std::uint32_t>(v)};
            component[v] = id;
            while (!stack.empty()) {
                const auto u = stack.back();
                stack.pop_back();
                ++sizes[id];
                for (const auto w : neighbours[u])
                    if (component[w] < 0) {
                        component[w] = id;
                        stack.push_back(w);
                    }
            }
        }
        const int largest =
            static_cast<int>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
        std::vector<std::uint32_t> kept;
        for (std::size_t t = 0; t < fur.indices.size(); t += 3)
            if (component[fur.indices[t]] == largest)
                kept.insert(kept.end(), fur.indices.begin() + static_cast<long>(t),
                            fur.indices.begin() + static_cast<long>(t) + 3);
        fur.indices = kept;
    }

    // Where the hair's roughness folds the surface within a cell, the field's gradient can
    // point into the fold; such a vertex would shade as a dark speck. Those take the
    // direction of the triangles round them.
    {
        std::vector<Vec3> faces(fur.positions.size());
        for (std::size_t t = 0; t + 2 < fur.indices.size(); t += 3) {
            const Vec3& a = fur.positions[fur.indices[t]];
            const Vec3 n =
                cross(fur.positions[fur.indices[t + 1]] - a, fur.positions[fur.indices[t + 2]] - a);
            for (int k = 0; k < 3; ++k)
                faces[fur.indices[t + k]] += n;
        }
        for (std::size_t v = 0; v < faces.size(); ++v)
            if (length(faces[v]) > 0 && dot(normalize(faces[v]), fur.normals[v]) < 0.2)
                fur.normals[v] = normalize(faces[v]);
    }

    // The cap, placed on the head.
    std::vector<Vec2> capStrip;
    double trimEnd = 0;
    Mesh pompom;
    Mesh cap = capMesh(&capStrip, &trimEnd, &pompom);
    const CapFrame frame;
    cap.transform(frame.tilt, frame.base);
    pompom.transform(frame.tilt, frame.base);

    // Charts: fur triangles grouped by the direction the smooth body faces there.
    std::vector<int> label(fur.indices.size() / 3);
    for (std::size_t t = 0; t < label.size(); ++t) {
        const Vec3 c = (fur.positions[fur.indices[3 * t]] + fur.positions[fur.indices[3 * t + 1]] +
                        fur.positions[fur.indices[3 * t + 2]]) /
                       3.0;
        label[t] = dominantAxis(body.smoothGradient(c));
    }
    std::vector<Chart> charts;
    {
        // Connected triangles of one label form a chart.
        std::map<std::uint32_t, std::vector<std::uint32_t>> byVertex;
        for (std::size_t t = 0; t < label.size(); ++t)
            for (int k = 0; k < 3; ++k)
                byVertex[fur.indices[3 * t + k]].push_back(static_cast<std::uint32_t>(t));
        std::vector<int> chartOf(label.size(), -1);
        for (std::size_t t0 = 0; t0 < label.size(); ++t0) {
            if (chartOf[t0] >= 0)
                continue;
            Chart chart;
            chart.axis = label[t0];
            const int id = static_cast<int>(charts.size());
            std::vector<std::uint32_t> stack{static_cast<std::uint32_t>(t0)};
            chartOf[t0] = id;
            while (!stack.empty()) {
                const auto t = stack.back();
                stack.pop_back();
                chart.triangles.push_back(t);
                for (int k = 0; k < 3; ++k)
                    for (const auto n : byVertex[fur.indices[3 * t + k]])
                        if (chartOf[n] < 0 && label[n] == chart.axis) {
                            chartOf[n] = id;
                            stack.push_back(n);
                        }
            }
            std::sort(chart.triangles.begin(), chart.triangles.end());
            charts.push_back(std::move(chart));
        }
    }
    for (Chart& c : charts) {
        c.u0 = c.v0 = 1e9;
        c.u1 = c.v1 = -1e9;
        for (const auto t : c.triangles)
            for (int k = 0; k < 3; ++k) {
                const Vec2 q = project(fur.positions[fur.indices[3 * t + k]], c.axis);
                c.u0 = std::min(c.u0, q.x);
                c.v0 = std::min(c.v0, q.y);
                c.u1 = std::max(c.u1, q.x);
                c.v1 = std::max(c.v1, q.y);
            }
    }
    Chart capChart;
    capChart.axis = 6;
    for (std::uint32_t t = 0; t < cap.indices.size() / 3; ++t)
        capChart.triangles.push_back(t);
    capChart.u0 = capChart.v0 = 1e9;
    capChart.u1 = capChart.v1 = -1e9;
    for (const Vec2& q : capStrip) {
        capChart.u0 = std::min(capChart.u0, q.x);
        capChart.v0 = std::min(capChart.v0, q.y);
        capChart.u1 = std::max(capChart.u1, q.x);
        capChart.v1 = std::max(capChart.v1, q.y);
    }
    charts.push_back(capChart);
    // The pompom is plain white: a small island of its own.
    Chart pompomChart;
    pompomChart.axis = 7;
    for (std::uint32_t t = 0; t < pompom.indices.size() / 3; ++t)
        pompomChart.triangles.push_back(t);
    pompomChart.u0 = pompomChart.v0 = 0;
    pompomChart.u1 = pompomChart.v1 = 1;
    charts.push_back(pompomChart);

    // The largest texel density at which everything fits.
    double lo = 20, hi = 800;
    for (int i = 0; i < 30; ++i) {
        const double mid = 0.5 * (lo + hi);
        (pack(charts, mid) ? lo : hi) = mid;
    }
    const double density = lo;
    pack(charts, density);

    // Build the final mesh: chart by chart, each vertex once per chart it belongs to.
    struct Source {
        Vec3 design; // point on the body (or cap strip coordinates in x, y)
        int axis;    // the chart's: 6 cap, 7 pompom
    };
    Dog dog;
    Mesh& mesh = dog.mesh;
    mesh.name = "dog";
    std::vector<Source> sources;
    for (const Chart& c : charts) {
        const bool isCap = c.axis == 6, isPompom = c.axis == 7;
        const Mesh& from = isCap ? cap : (isPompom ? pompom : fur);
        std::map<std::uint32_t, std::uint32_t> local;
        for (const auto t : c.triangles) {
            std::uint32_t corners[3];
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t v = from.indices[3 * t + k];
                const auto found = local.find(v);
                if (found != local.end()) {
                    corners[k] = found->second;
                    continue;
                }
                const Vec2 q =
                    isCap ? capStrip[v]
                          : (isPompom ? from.texCoords[v] : project(from.positions[v], c.axis));
                const Vec2 uv{(c.x + kIslandGap + (q.x - c.u0) * density) / kImageSize,
                              (c.y + kIslandGap + (isCap ? (c.v1 - q.y) : (q.y - c.v0)) * density) /
                                  kImageSize};
                corners[k] = mesh.addVertex(from.positions[v], from.normals[v], uv);
                sources.push_back(
                    {isCap ? Vec3{capStrip[v].x, capStrip[v].y, 0} : from.positions[v], c.axis});
                local[v] = corners[k];
            }
            mesh.addTriangle(corners[0], corners[1], corners[2]);
        }
    }

    // Paint: every texel an island covers shows the body point under it.
    QImage open(kImageSize, kImageSize, QImage::Format_RGBA8888);
    open.fill(QColor::fromRgba(kBackground));
    QImage shut = open;
    // Each texel shows the nearest point of the triangles within reach: inside one, the
    // point under it; just outside (up to a texel and a half, however thin the triangle
    // lies in the picture), the nearest point of its edge, so islands end in coat.
    constexpr double kReach = 1.5;
    std::vector<std::uint8_t> covered(static_cast<std::size_t>(kImageSize) * kImageSize, 0);
    std::vector<float> nearest(covered.size(), static_cast<float>(kReach + 1));
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const std::uint32_t corner[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        Vec2 uv[3];
        for (int k = 0; k < 3; ++k)
            uv[k] = {mesh.texCoords[corner[k]].x * kImageSize,
                     mesh.texCoords[corner[k]].y * kImageSize};
        const Vec2 &a = uv[0], &b = uv[1], &c = uv[2];
        const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        const auto bound = [](double v, bool up) {
            return std::clamp(static_cast<int>(up ? std::ceil(v + kReach) : std::floor(v - kReach)),
                              0, kImageSize - 1);
        };
        const int x0 = bound(std::min({a.x, b.x, c.x}), false);
        const int x1 = bound(std::max({a.x, b.x, c.x}), true);
        const int y0 = bound(std::min({a.y, b.y, c.y}), false);
        const int y1 = bound(std::max({a.y, b.y, c.y}), true);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                double w[3] = {-1, -1, -1};
                if (std::abs(area) > 1e-12) {
                    w[0] = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                    w[1] = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                    w[2] = 1 - w[0] - w[1];
                }
                const bool inside = w[0] >= 0 && w[1] >= 0 && w[2] >= 0;
                double distance = 0;
                if (!inside) {
                    distance = 1e9;
                    for (int e = 0; e < 3; ++e) {
                        const Vec2 &p0 = uv[e], &p1 = uv[(e + 1) % 3];
                        const double dx = p1.x - p0.x, dy = p1.y - p0.y;
                        const double len2 = dx * dx + dy * dy;
                        const double s =
                            len2 > 0 ? clamp01(((px - p0.x) * dx + (py - p0.y) * dy) / len2) : 0;
                        const double d = std::hypot(px - p0.x - dx * s, py - p0.y - dy * s);
                        if (d < distance) {
                            distance = d;
                            w[e] = 1 - s;
                            w[(e + 1) % 3] = s;
                            w[(e + 2) % 3] = 0;
                        }
                    }
                    if (distance > kReach)
                        continue;
                }
                const std::size_t at = static_cast<std::size_t>(y) * kImageSize + x;
                if (covered[at] == 2 || (!inside && distance >= nearest[at]))
                    continue;
                covered[at] = inside ? 2 : 1;
                nearest[at] = static_cast<float>(distance);
                const Source& sa = sources[corner[0]];
                const Vec3 q = sa.design * w[0] + sources[corner[1]].design * w[1] +
                               sources[corner[2]].design * w[2];
                if (sa.axis >= 6) {
                    const QRgb colour = opaque(sa.axis == 6 ? capColour({q.x, q.y}, trimEnd)
                                                            : scaled(kCapWhite, 0.97));
                    open.setPixel(x, y, colour);
                    shut.setPixel(x, y, colour);
                } else {
                    open.setPixel(x, y, opaque(coatColour(body, q, true)));
                    shut.setPixel(x, y, opaque(coatColour(body, q, false)));
                }
            }
    }
    // Grow each island into the gap, diagonals too, so filtering never reaches the grey.
    for (int pass = 0; pass < kIslandGap; ++pass) {
        std::vector<std::uint8_t> next = covered;
        for (int y = 1; y + 1 < kImageSize; ++y)
            for (int x = 1; x + 1 < kImageSize; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * kImageSize + x;
                if (covered[at])
                    continue;
                for (const auto& [dx, dy] : {std::pair{1, 0},
                                             {-1, 0},
                                             {0, 1},
                                             {0, -1},
                                             {1, 1},
                                             {-1, -1},
                                             {1, -1},
                                             {-1, 1}}) {
                    const std::size_t from = static_cast<std::size_t>(y + dy) * kImageSize + x + dx;
                    if (covered[from]) {
                        open.setPixel(x, y, open.pixel(x + dx, y + dy));
                        shut.setPixel(x, y, shut.pixel(x + dx, y + dy));
                        next[at] = 1;
                        break;
                    }
                }
            }
        covered.swap(next);
    }

    // Size: the floor to the top of the cap exactly, and the eight horizontal reaches.
    {
        const poses::Target& target = poses::target("Model3D18");
        double low = 1e9, high = -1e9;
        for (const Vec3& p : mesh.positions) {
            low = std::min(low, p.y);
            high = std::max(high, p.y);
        }
        for (Vec3& p : mesh.positions)
            p.y = target.own.min.y +
                  (p.y - low) * (target.own.max.y - target.own.min.y) / (high - low);
        // Across and along: the declared own box exactly. The scene extent then follows
        // from the build of the body (the tests hold it to the declared one).
        Box got;
        for (const Vec3& p : mesh.positions)
            got.add(p);
        for (Vec3& p : mesh.positions) {
            p.x = target.own.min.x + (p.x - got.min.x) * (target.own.max.x - target.own.min.x) /
                                         (got.max.x - got.min.x);
            p.z = target.own.min.z + (p.z - got.min.z) * (target.own.max.z - target.own.min.z) /
                                         (got.max.z - got.min.z);
        }
    }
    dog.eyesOpen = open;
    dog.eyesClosed = shut;
    return dog;
}

Mesh coarseDog(const Dog& dog) {
    return decimated(dog.mesh, dog.mesh.triangleCount() / kCoarseShare);
}

} // namespace yelkora::assetgen

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SectorOrder.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace yelkora {

namespace {

// Sorts a mesh's triangles into wedges around an axis by the azimuth of each triangle's centre.
// sectorLayout() rewrites the index list so that each wedge's triangles lie together, starting at
// first[k], and records each wedge's corner bounds. sectorDrawOrder() then ranks the wedges by how
// far their middles turn away from the viewer's side and drops those beyond a given angle.
// boundsCentre() gives the middle of the mesh's box, a point the axis can pass through.
constexpr float kDegrees = 180.0f / 3.14159265358979f;
constexpr float kSectorDegrees = 360.0f / SectorLayout::kSectors;

// Any unit direction across `axis`.
QVector3D across(const QVector3D& axis) {
    // The helper is kept away from the axis's direction so that the cross product never nears zero
    // length before it is normalised.
    const QVector3D helper =
        std::abs(axis.x()) < 0.9f ? QVector3D(1.0f, 0.0f, 0.0f) : QVector3D(0.0f, 0.0f, 1.0f);
    return QVector3D::crossProduct(axis, helper).normalized();
}

// Angle in degrees between two azimuths, 0..180.
float azimuthDistance(float a, float b) {
    // fmod folds any difference into 0..360, and the far side is taken the short way round: 350
    // and 10 give 340, then 20.
    const float d = std::fmod(std::abs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

} // namespace

// Measured from zeroSide towards axis × zeroSide, in [0, 360); float rounding that lands on 360
// wraps to 0.
float SectorLayout::azimuth(const QVector3D& point) const {
    const QVector3D offset = point - centre;
    const QVector3D side = QVector3D::crossProduct(axis, zeroSide);
    float degrees =
        std::atan2(QVector3D::dotProduct(offset, side), QVector3D::dotProduct(offset, zeroSide)) *
        kDegrees;
    if (degrees < 0.0f)
        degrees += 360.0f;
    return degrees >= 360.0f ? 0.0f : degrees;
}

QVector3D boundsCentre(const MeshGeometry& geometry) {
    const std::size_t vertexCount = geometry.vertexCount();
    // A mesh with no vertices gives the origin.
    if (vertexCount == 0)
        return {};
    const float* p = geometry.positions.data();
    QVector3D low(p[0], p[1], p[2]);
    QVector3D high = low;
    for (std::size_t i = 1; i < vertexCount; ++i) {
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], p[3 * i + a]);
            high[a] = std::max(high[a], p[3 * i + a]);
        }
    }
    return (low + high) * 0.5f;
}

SectorLayout sectorLayout(const MeshGeometry& geometry, const QVector3D& axis,
                          const QVector3D& pointOnAxis) {
    SectorLayout layout;
    const std::size_t triangles = geometry.triangleCount();
    // Too few triangles or an axis of no length leaves the layout as default-constructed.
    if (triangles < SectorLayout::kMinTriangles || axis.lengthSquared() < 1e-12f)
        return layout;
    const float* p = geometry.positions.data();
    layout.axis = axis.normalized();
    layout.centre = pointOnAxis;
    layout.zeroSide = across(layout.axis);

    // Two passes, counting then placing: within a wedge the mesh's own order stays, as
    // neighbouring triangles share vertices and the rasteriser shades a vertex once only
    // while its triangles come close together. (Sorting them outermost first measured 15 %
    // dearer for that, and gained nothing.)
    static_assert(SectorLayout::kSectors <= 256, "a wedge number fits a byte");
    std::vector<std::uint8_t> wedgeOf(triangles);
    std::array<std::uint32_t, SectorLayout::kSectors + 1> count{};
    // The bounds start inverted so the first corner sets them; a wedge that gets no triangle keeps
    // them inverted.
    layout.lowest.fill(QVector3D(1e30f, 1e30f, 1e30f));
    layout.highest.fill(QVector3D(-1e30f, -1e30f, -1e30f));
    for (std::size_t t = 0; t < triangles; ++t) {
        std::array<QVector3D, 3> corners;
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t v = geometry.indices[3 * t + k];
            corners[static_cast<std::size_t>(k)] = QVector3D(p[3 * v], p[3 * v + 1], p[3 * v + 2]);
        }
        const QVector3D middle = (corners[0] + corners[1] + corners[2]) / 3.0f;
        // The clamp keeps an azimuth that rounds up to the last edge inside the last wedge.
        const int sector = std::min(static_cast<int>(layout.azimuth(middle) / kSectorDegrees),
                                    SectorLayout::kSectors - 1);
        wedgeOf[t] = static_cast<std::uint8_t>(sector);
        // Counts are stored one slot up, so the running sum below turns them straight into start
        // offsets.
        ++count[static_cast<std::size_t>(sector) + 1];
        QVector3D& lowest = layout.lowest[static_cast<std::size_t>(sector)];
        QVector3D& highest = layout.highest[static_cast<std::size_t>(sector)];
        for (const QVector3D& corner : corners) {
            lowest = QVector3D(std::min(lowest.x(), corner.x()), std::min(lowest.y(), corner.y()),
                               std::min(lowest.z(), corner.z()));
            highest =
                QVector3D(std::max(highest.x(), corner.x()), std::max(highest.y(), corner.y()),
                          std::max(highest.z(), corner.z()));
        }
    }
    // Each wedge starts where the one before ends; with first[0] at 0, counts of 2, 0 and 1
    // triangles give 0, 6, 6 and 9.
    for (std::size_t k = 0; k < SectorLayout::kSectors; ++k)
        layout.first[k + 1] = layout.first[k] + 3 * count[k + 1];
    std::array<std::uint32_t, SectorLayout::kSectors> next{};
    std::copy_n(layout.first.begin(), SectorLayout::kSectors, next.begin());
    layout.indices.resize(3 * triangles);
    for (std::size_t t = 0; t < triangles; ++t) {
        // Each wedge has its own write cursor, so its triangles keep the order they had in the
        // mesh.
        std::uint32_t& at = next[wedgeOf[t]];
        std::copy_n(geometry.indices.begin() + static_cast<std::ptrdiff_t>(3 * t), 3,
                    layout.indices.begin() + at);
        at += 3;
    }
    return layout;
}

SectorDrawOrder sectorDrawOrder(const SectorLayout& layout, const QVector3D& eye,
                                float hiddenAngle) {
    SectorDrawOrder order;
    // Wedges start in index order; stable_sort keeps that order among ties.
    std::iota(order.sectors.begin(), order.sectors.end(), 0);
    order.count = SectorLayout::kSectors;
    const QVector3D offset = eye - layout.centre;
    const QVector3D radial = offset - layout.axis * QVector3D::dotProduct(offset, layout.axis);
    // The eye's offset is projected across the axis; only its direction around the axis ranks the
    // wedges.
    if (radial.lengthSquared() < 1e-12f)
        return order; // looking along the axis: no side is nearer
    const float viewer = layout.azimuth(layout.centre + radial);
    std::array<float, SectorLayout::kSectors> distance{};
    for (int k = 0; k < SectorLayout::kSectors; ++k)
        distance[static_cast<std::size_t>(k)] =
            azimuthDistance((static_cast<float>(k) + 0.5f) * kSectorDegrees, viewer);
    std::stable_sort(order.sectors.begin(), order.sectors.end(), [&distance](int a, int b) {
        return distance[static_cast<std::size_t>(a)] < distance[static_cast<std::size_t>(b)];
    });
    // After sorting, the wedges farther than hiddenAngle are all at the end, so trimming them from
    // the back leaves the visible ones; a small enough hiddenAngle leaves none.
    while (order.count > 0 &&
           distance[static_cast<std::size_t>(order.sectors[order.count - 1])] > hiddenAngle)
        --order.count;
    return order;
}

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The crown's needles, the trunk with its branches and the dog are tens of thousands of
// small triangles each, most of them smaller than a pixel at the usual window size: on a
// software rasteriser a frame costs by the triangle, whether it shows or not. Such a mesh's
// triangles are kept in wedges around the scene's vertical axis (the axis the tree turns
// about). A frame draws the wedges nearest the viewer first, so what lies behind fails the
// depth test before it is shaded; a frame drawn while the tree turns leaves out the wedges
// on the far side, hidden behind the near ones, and the still frame after the motion draws
// them all again.
#pragma once

#include "SceneModel.h"

#include <array>
#include <cstdint>
#include <QVector3D>
#include <vector>

namespace yelkora {

struct SectorLayout {
    static constexpr int kSectors = 16;
    // Meshes with fewer triangles keep their own order: the gain would not pay the draws.
    static constexpr std::size_t kMinTriangles = 4096;

    std::vector<std::uint32_t> indices;              // the mesh's triangles, wedge by wedge
    std::array<std::uint32_t, kSectors + 1> first{}; // wedge k: indices[first[k], first[k+1])
    QVector3D axis;     // unit, model units: the direction the scene's vertical has there
    QVector3D centre;   // a point on the axis
    QVector3D zeroSide; // unit, across the axis: where wedge 0 starts
    // The mesh lies around the axis the tree turns about (the crown, the trunk), so its near
    // half hides its far half; false for a mesh beside it (the dog), which is only ordered.
    bool surroundsAxis = false;
    // The box around each wedge's triangles, model units: a frame drawn only in part skips
    // the wedges that cannot reach it.
    std::array<QVector3D, kSectors> lowest{}, highest{};

    bool empty() const { return indices.empty(); }
    // Azimuth in degrees [0, 360) of a model-space point around the axis.
    float azimuth(const QVector3D& point) const;
};

// The middle of the mesh's bounding box, model units.
QVector3D boundsCentre(const MeshGeometry& geometry);

// Sorts the triangles of `geometry` into wedges around the line through `pointOnAxis`
// along `axis` (model units; need not be unit length). Empty for a mesh below
// kMinTriangles or without a usable axis.
SectorLayout sectorLayout(const MeshGeometry& geometry, const QVector3D& axis,
                          const QVector3D& pointOnAxis);

// The wedges to draw, nearest the viewer first: the first `count` entries of `sectors`.
struct SectorDrawOrder {
    std::array<int, SectorLayout::kSectors> sectors{};
    int count = 0;
    const int* begin() const { return sectors.data(); }
    const int* end() const { return sectors.data() + count; }
};

// The wedges to draw for a viewer at `eye` (model units), nearest first. With
// `hiddenAngle` below 180, wedges whose middle is further round than that from the
// viewer's side are left out.
SectorDrawOrder sectorDrawOrder(const SectorLayout& layout, const QVector3D& eye,
                                float hiddenAngle = 180.0f);

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Fewer triangles for a mesh seen small: edges are collapsed one at a time, each time the
// one that moves the surface least (the squared distance to the planes of the triangles
// it had, summed) and changes its shading least (how far apart the two ends' normals are),
// until the mesh is down to the number asked for or no edge can go.
//
// A collapse moves one vertex onto a neighbour and keeps every remaining vertex as it was,
// with its normal and texture coordinates, so a texture painted for the fine mesh still
// fits: inside a texture island, where coordinates follow the surface, the coarse
// triangles span the same picture. A vertex on an open edge (a texture seam, where the
// islands' vertices are separate, or the rim of an open surface) never moves, so no crack
// opens and no island loses its outline. A collapse that would turn a triangle over, or
// pinch the surface where two sheets meet, is refused.
#pragma once

#include "Mesh.h"

#include <cstddef>

namespace yelkora::assetgen {

// `mesh` with at most `triangles` triangles, or as few as it can have under the rules above.
// The result's vertices are a subset of the mesh's, in their order.
Mesh decimated(const Mesh& mesh, std::size_t triangles);

} // namespace yelkora::assetgen

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// One model mesh as the generator builds it: an indexed triangle list with normals and
// texture coordinates, front faces counter-clockwise seen from outside, and the name of
// the material the file carries for it (empty when the tree window binds one itself).
#pragma once

#include "Geometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace yelkora::assetgen {

struct Mesh {
    std::string name;
    std::string material; // empty: bound by the tree window when it is created
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> texCoords;
    std::vector<std::uint32_t> indices;

    std::uint32_t addVertex(const Vec3& p, const Vec3& n, const Vec2& uv = {});
    void addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // a, b, c, d counter-clockwise seen from the front.
    void addQuad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
    // A flat convex polygon, counter-clockwise seen from the front, with its own vertices.
    void addFlatPolygon(const std::vector<Vec3>& corners);
    // Appends another mesh, its points mapped by `transform` and its normals by `normalMap`.
    void append(const Mesh& other, const std::function<Vec3(const Vec3&)>& transform = {},
                const std::function<Vec3(const Vec3&)>& normalMap = {});
    void transform(const Mat3& m, const Vec3& offset = {});
    // Area-weighted vertex normals from the triangles (for meshes built without them).
    void computeSmoothNormals();

    std::size_t vertexCount() const { return positions.size(); }
    std::size_t triangleCount() const { return indices.size() / 3; }
    Box bounds() const;
};

// A closed tube along a centre line, `sides` around; rings oriented by parallel transport.
// radius(i) gives the radius at point i; caps close the ends when the radius there is > 0.
struct TubeOptions {
    int sides = 8;
    bool capStart = true;
    bool capEnd = true;
    double vScale = 1.0; // texture v per unit of length
    Vec2 uvOrigin;       // where the tube's texture strip starts
    double uScale = 1.0; // texture u across the full circumference
};
void addTube(Mesh& mesh, const std::vector<Vec3>& centre, const std::vector<double>& radius,
             const TubeOptions& options);

// A solid of revolution about +y from a profile of (radius, height) points listed from
// bottom to top; points with radius 0 close the surface there.
void addLathe(Mesh& mesh, const std::vector<Vec2>& profile, int sides, double startAngle = 0,
              bool smooth = true);

// A sphere of the given radius around `centre`, `rings` bands from pole to pole.
void addSphere(Mesh& mesh, const Vec3& centre, double radius, int rings, int segments);

} // namespace yelkora::assetgen

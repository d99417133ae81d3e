// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Mesh.h"

#include <cmath>

namespace yelkora::assetgen {

// Positions, normals and texture coordinates are parallel arrays; pushing to all three keeps them
// the same length, and the returned index addresses the new vertex in each.
std::uint32_t Mesh::addVertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
    positions.push_back(p);
    normals.push_back(n);
    texCoords.push_back(uv);
    return static_cast<std::uint32_t>(positions.size() - 1);
}

void Mesh::addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices.insert(indices.end(), {a, b, c});
}

// Splits along the a-c diagonal into a,b,c and a,c,d, both keeping the quad's winding.
void Mesh::addQuad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    addTriangle(a, b, c);
    addTriangle(a, c, d);
}

void Mesh::addFlatPolygon(const std::vector<Vec3>& corners) {
    Vec3 n;
    // Sums the fan triangles' cross products, so larger triangles weigh more: the square
    // (0,0,0),(1,0,0),(1,0,-1),(0,0,-1), counter-clockwise seen from +y, gives (0,1,0). Fewer than
    // three corners or zero area leaves n zero, and normalize then returns (0,1,0).
    for (std::size_t i = 1; i + 1 < corners.size(); ++i)
        n += cross(corners[i] - corners[0], corners[i + 1] - corners[0]);
    n = normalize(n);
    const auto first = static_cast<std::uint32_t>(positions.size());
    // Corners get vertices of their own rather than shared ones, so the polygon shades flat; the
    // fan from corner 0 assumes a convex polygon.
    for (const Vec3& c : corners)
        addVertex(c, n);
    for (std::uint32_t i = 1; i + 1 < corners.size(); ++i)
        addTriangle(first, first + i, first + i + 1);
}

void Mesh::append(const Mesh& other, const std::function<Vec3(const Vec3&)>& transform,
                  const std::function<Vec3(const Vec3&)>& normalMap) {
    // Indices of the appended mesh are shifted by the current vertex count. Without a transform
    // positions are copied as they are; normals follow normalMap, not transform, so a caller that
    // moves geometry must pass both.
    const auto base = static_cast<std::uint32_t>(positions.size());
    for (std::size_t i = 0; i < other.positions.size(); ++i) {
        positions.push_back(transform ? transform(other.positions[i]) : other.positions[i]);
        normals.push_back(normalMap ? normalize(normalMap(other.normals[i])) : other.normals[i]);
        texCoords.push_back(other.texCoords[i]);
    }
    for (const std::uint32_t index : other.indices)
        indices.push_back(base + index);
}

void Mesh::transform(const Mat3& m, const Vec3& offset) {
    for (Vec3& p : positions)
        p = m * p + offset;
    // Normals are turned by m but not offset, and renormalised because m may scale.
    for (Vec3& n : normals)
        n = normalize(m * n);
}

void Mesh::computeSmoothNormals() {
    // Accumulates unnormalised face cross products, so each face counts in proportion to its area;
    // only vertices that share an index are smoothed together, and a vertex in no triangle gets
    // (0,1,0).
    std::vector<Vec3> sum(positions.size());
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vec3& a = positions[indices[t]];
        const Vec3& b = positions[indices[t + 1]];
        const Vec3& c = positions[indices[t + 2]];
        const Vec3 n = cross(b - a, c - a);
        for (int k = 0; k < 3; ++k)
            sum[indices[t + k]] += n;
    }
    normals.resize(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        normals[i] = normalize(sum[i]);
}

// An empty mesh returns a box whose min exceeds its max, so valid() is false.
Box Mesh::bounds() const {
    Box box;
    for (const Vec3& p : positions)
        box.add(p);
    return box;
}

void addTube(Mesh& mesh, const std::vector<Vec3>& centre, const std::vector<double>& radius,
             const TubeOptions& options) {
    const std::size_t count = centre.size();
    // A tube needs at least two centre points.
    if (count < 2)
        return;
    std::vector<Vec3> tangents(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Central differences inside, one-sided at the two ends, so the first and last rings face
        // along their end segments.
        const Vec3 a = centre[i == 0 ? 0 : i - 1];
        const Vec3 b = centre[i + 1 == count ? i : i + 1];
        tangents[i] = normalize(b - a);
    }
    // Parallel transport keeps the rings from twisting along curved lines.
    Vec3 side = perpendicular(tangents[0]);
    const int sides = options.sides;
    std::vector<std::uint32_t> rings(count);
    double along = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            along += length(centre[i] - centre[i - 1]);
            // Turns the previous side vector by the bend between consecutive tangents, then
            // removes any component left along the new tangent so rounding cannot drift it off the
            // ring plane.
            const Mat3 turn = Mat3::rotationBetween(tangents[i - 1], tangents[i]);
            side = normalize(turn * side);
            side = normalize(side - tangents[i] * dot(side, tangents[i]));
        }
        const Vec3 up = cross(tangents[i], side);
        // Normals lean with the taper so a cone shades like a cone.
        const double dr = (radius[i + 1 == count ? i : i + 1] - radius[i == 0 ? 0 : i - 1]);
        const double dl = length(centre[i + 1 == count ? i : i + 1] - centre[i == 0 ? 0 : i - 1]);
        const double lean = dl > 1e-12 ? -dr / dl : 0.0;
        rings[i] = static_cast<std::uint32_t>(mesh.positions.size());
        // sides + 1 vertices per ring: the seam vertex is repeated so u runs from the origin to
        // uScale without wrapping, while v grows with arc length.
        for (int s = 0; s <= sides; ++s) {
            const double a = 2 * std::numbers::pi * s / sides;
            const Vec3 dir = side * std::cos(a) + up * std::sin(a);
            const Vec3 n = normalize(dir + tangents[i] * lean);
            const Vec2 uv{options.uvOrigin.x + options.uScale * s / sides,
                          options.uvOrigin.y + along * options.vScale};
            mesh.addVertex(centre[i] + dir * radius[i], n, uv);
        }
    }
    for (std::size_t i = 0; i + 1 < count; ++i)
        for (int s = 0; s < sides; ++s) {
            const std::uint32_t a = rings[i] + s, b = rings[i] + s + 1;
            const std::uint32_t c = rings[i + 1] + s + 1, d = rings[i + 1] + s;
            // Ring direction turns counter-clockwise about the tangent, so this winding
            // faces outward.
            mesh.addQuad(a, b, c, d);
        }
    auto cap = [&](std::size_t i, bool atStart) {
        // A ring of zero radius ends in a point and needs no cap. Cap vertices are separate copies
        // carrying the flat normal along the tangent; the start cap's triangles are reversed so it
        // faces backward.
        if (radius[i] <= 0)
            return;
        const Vec3 n = atStart ? -tangents[i] : tangents[i];
        const auto middle = mesh.addVertex(centre[i], n, mesh.texCoords[rings[i]]);
        const auto first = static_cast<std::uint32_t>(mesh.positions.size());
        for (int s = 0; s <= sides; ++s)
            mesh.addVertex(mesh.positions[rings[i] + s], n, mesh.texCoords[rings[i] + s]);
        for (int s = 0; s < sides; ++s) {
            if (atStart)
                mesh.addTriangle(middle, first + s + 1, first + s);
            else
                mesh.addTriangle(middle, first + s, first + s + 1);
        }
    };
    if (options.capStart)
        cap(0, true);
    if (options.capEnd)
        cap(count - 1, false);
}

void addLathe(Mesh& mesh, const std::vector<Vec2>& profile, int sides, double startAngle,
              bool smooth) {
    // Profile points are (radius, height); a radius of zero or less puts the point on the axis.
    auto point = [&](const Vec2& rh, double a) {
        return Vec3{rh.x * std::cos(a), rh.y, -rh.x * std::sin(a)};
    };
    // Counter-clockwise seen from +y means the angle runs from +x towards -z.
    const std::size_t n = profile.size();
    if (smooth) {
        std::vector<std::uint32_t> rings(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Vec2 prev = profile[i == 0 ? 0 : i - 1];
            const Vec2 next = profile[i + 1 == n ? i : i + 1];
            // Profile tangent (dr, dh); the outward normal in the (r, h) plane is (dh, -dr).
            double nr = next.y - prev.y, nh = -(next.x - prev.x);
            // Normal in the profile plane from the neighbour difference, one-sided at the ends.
            const double l = std::hypot(nr, nh);
            nr /= l;
            nh /= l;
            rings[i] = static_cast<std::uint32_t>(mesh.positions.size());
            for (int s = 0; s <= sides; ++s) {
                const double a = startAngle + 2 * std::numbers::pi * s / sides;
                const Vec3 normal{nr * std::cos(a), nh, -nr * std::sin(a)};
                // u runs around the axis, v down the profile by point index rather than by length.
                mesh.addVertex(point(profile[i], a), normalize(normal),
                               {double(s) / sides, double(i) / (n - 1)});
            }
        }
        for (std::size_t i = 0; i + 1 < n; ++i)
            for (int s = 0; s < sides; ++s) {
                const std::uint32_t a = rings[i] + s, b = rings[i] + s + 1;
                const std::uint32_t c = rings[i + 1] + s + 1, d = rings[i + 1] + s;
                // When ring i sits on the axis, a and b are the same point, so only a,c,d is kept;
                // when ring i + 1 does, c and d coincide and a,b,c is kept.
                if (profile[i].x <= 0)
                    mesh.addTriangle(a, c, d);
                else if (profile[i + 1].x <= 0)
                    mesh.addTriangle(a, b, c);
                else
                    mesh.addQuad(a, b, c, d);
            }
        return;
    }
    // Flat mode emits each facet as its own polygon with its own normal, so six sides give a
    // hexagon with sharp edges.
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (int s = 0; s < sides; ++s) {
            const double a0 = startAngle + 2 * std::numbers::pi * s / sides;
            const double a1 = startAngle + 2 * std::numbers::pi * (s + 1) / sides;
            const Vec3 p00 = point(profile[i], a0), p01 = point(profile[i], a1);
            const Vec3 p11 = point(profile[i + 1], a1), p10 = point(profile[i + 1], a0);
            if (profile[i].x <= 0)
                mesh.addFlatPolygon({p00, p11, p10});
            else if (profile[i + 1].x <= 0)
                mesh.addFlatPolygon({p00, p01, p11});
            else
                mesh.addFlatPolygon({p00, p01, p11, p10});
        }
}

void addSphere(Mesh& mesh, const Vec3& centre, double radius, int rings, int segments) {
    const auto first = static_cast<std::uint32_t>(mesh.positions.size());
    for (int r = 0; r <= rings; ++r) {
        // Rows run from polar 0 at +y to pi at -y, each with segments + 1 vertices including the
        // repeated seam; the normal is the unit direction, so each vertex lies at centre + n *
        // radius.
        const double polar = std::numbers::pi * r / rings; // 0 at +y
        for (int s = 0; s <= segments; ++s) {
            const double a = 2 * std::numbers::pi * s / segments;
            const Vec3 n{std::sin(polar) * std::cos(a), std::cos(polar),
                         -std::sin(polar) * std::sin(a)};
            mesh.addVertex(centre + n * radius, n, {double(s) / segments, double(r) / rings});
        }
    }
    // Row stride in vertices, counting the seam copy.
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t a = first + r * row + s, b = first + r * row + s + 1;
            const std::uint32_t c = first + (r + 1) * row + s + 1, d = first + (r + 1) * row + s;
            // Rows go from the top pole downward; seen from outside this winding is CCW.
            if (r == 0)
                mesh.addTriangle(a, d, c); // a and b are both the top pole
            else if (r + 1 == rings)
                mesh.addTriangle(a, d, b); // c and d are both the bottom pole
            else
                mesh.addQuad(a, d, c, b);
        }
}

} // namespace yelkora::assetgen

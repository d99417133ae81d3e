// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Decimate.h"

#include <algorithm>
#include <array>
#include <map>
#include <queue>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace yelkora::assetgen {
namespace {

// The summed squared distance to a set of planes, as a function of the point: the
// symmetric 4 x 4 matrix of the plane equations' outer products, upper triangle.
struct Quadric {
    std::array<double, 10> q{};

    void addPlane(const Vec3& n, double d, double weight) {
        const double p[4] = {n.x, n.y, n.z, d};
        int k = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = i; j < 4; ++j)
                q[static_cast<std::size_t>(k++)] += weight * p[i] * p[j];
    }
    Quadric operator+(const Quadric& o) const {
        Quadric sum;
        for (std::size_t i = 0; i < q.size(); ++i)
            sum.q[i] = q[i] + o.q[i];
        return sum;
    }
    double error(const Vec3& p) const {
        const double x = p.x, y = p.y, z = p.z;
        return q[0] * x * x + 2 * q[1] * x * y + 2 * q[2] * x * z + 2 * q[3] * x + q[4] * y * y +
               2 * q[5] * y * z + 2 * q[6] * y + q[7] * z * z + 2 * q[8] * z + q[9];
    }
};

using Triangle = std::array<std::uint32_t, 3>;

// A collapse of `from` onto `to`, valid while both vertices are as they were when it was
// weighed (their stamps).
struct Candidate {
    double cost;
    std::uint32_t from, to;
    std::uint32_t fromStamp, toStamp;
    // The cheapest first; ties broken by the vertices so the result never depends on the
    // queue's internals.
    bool operator>(const Candidate& o) const {
        return std::tie(cost, from, to) > std::tie(o.cost, o.from, o.to);
    }
};

// A collapse may tilt a remaining triangle by at most this much (cosine of 60 degrees).
constexpr double kMostTilt = 0.5;
// What a vertex's own shading is worth against its place: where the normals of neighbours
// differ (rough fur, a crease) the light changes from vertex to vertex, and collapsing them
// would smooth that away, so such vertices go last.
constexpr double kShadingWeight = 4.0;
// Copies of a vertex whose normals differ by more than this cosine mark a crease.
constexpr double kSameNormal = 0.9999;

class Decimator {
public:
    explicit Decimator(const Mesh& mesh) : m_mesh(mesh) {
        const std::size_t vertices = mesh.positions.size();
        m_aroundVertex.resize(vertices);
        m_quadric.resize(vertices);
        m_area.assign(vertices, 0.0);
        m_locked.assign(vertices, false);
        m_gone.assign(vertices, false);
        m_stamp.assign(vertices, 0);
        std::unordered_map<std::uint64_t, int> edgeUses;
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const Triangle tri{mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
            const auto id = static_cast<std::uint32_t>(m_triangles.size());
            m_triangles.push_back(tri);
            for (const auto v : tri)
                m_aroundVertex[v].push_back(id);
            for (int k = 0; k < 3; ++k)
                ++edgeUses[edgeKey(tri[static_cast<std::size_t>(k)],
                                   tri[static_cast<std::size_t>((k + 1) % 3)])];
            const Vec3 n =
                cross(position(tri[1]) - position(tri[0]), position(tri[2]) - position(tri[0]));
            const double doubleArea = length(n);
            if (doubleArea <= 0)
                continue;
            const Vec3 unit = n / doubleArea;
            for (const auto v : tri)
                m_area[v] += doubleArea / 6.0;
            for (int k = 0; k < 3; ++k)
                m_edgeSquares += dot(position(tri[static_cast<std::size_t>(k)]) -
                                         position(tri[static_cast<std::size_t>((k + 1) % 3)]),
                                     position(tri[static_cast<std::size_t>(k)]) -
                                         position(tri[static_cast<std::size_t>((k + 1) % 3)]));
            for (const auto v : tri)
                m_quadric[v].addPlane(unit, -dot(unit, position(tri[0])), 0.5 * doubleArea);
        }
        m_edgeSquares /= std::max<double>(1.0, 3.0 * static_cast<double>(m_triangles.size()));
        m_triangleGone.assign(m_triangles.size(), false);
        m_live = m_triangles.size();
        // Open edges and edges shared by more than two triangles keep their vertices.
        for (const auto& [key, uses] : edgeUses)
            if (uses != 2) {
                m_locked[static_cast<std::size_t>(key >> 32)] = true;
                m_locked[static_cast<std::size_t>(key & 0xFFFFFFFFu)] = true;
            }
        pinCreasesAndCorners();
        for (std::uint32_t t = 0; t < m_triangles.size(); ++t)
            for (int k = 0; k < 3; ++k) {
                const auto a = m_triangles[t][static_cast<std::size_t>(k)];
                const auto b = m_triangles[t][static_cast<std::size_t>((k + 1) % 3)];
                weigh(a, b);
                weigh(b, a);
            }
    }

    void reduceTo(std::size_t triangles) {
        while (m_live > triangles && !m_queue.empty()) {
            const Candidate c = m_queue.top();
            m_queue.pop();
            if (m_gone[c.from] || m_gone[c.to] || m_stamp[c.from] != c.fromStamp ||
                m_stamp[c.to] != c.toStamp)
                continue;
            if (collapsible(c.from, c.to))
                collapse(c.from, c.to);
        }
    }

    Mesh result() const {
        Mesh out;
        out.name = m_mesh.name;
        out.material = m_mesh.material;
        std::vector<std::uint32_t> renumbered(m_mesh.positions.size(), 0);
        std::vector<bool> used(m_mesh.positions.size(), false);
        for (std::size_t t = 0; t < m_triangles.size(); ++t)
            if (!m_triangleGone[t])
                for (const auto v : m_triangles[t])
                    used[v] = true;
        for (std::size_t v = 0; v < used.size(); ++v) {
            if (!used[v])
                continue;
            renumbered[v] = out.addVertex(
                m_mesh.positions[v], v < m_mesh.normals.size() ? m_mesh.normals[v] : Vec3{},
                v < m_mesh.texCoords.size() ? m_mesh.texCoords[v] : Vec2{});
        }
        if (m_mesh.normals.empty())
            out.normals.clear();
        if (m_mesh.texCoords.empty())
            out.texCoords.clear();
        for (std::size_t t = 0; t < m_triangles.size(); ++t)
            if (!m_triangleGone[t])
                out.addTriangle(renumbered[m_triangles[t][0]], renumbered[m_triangles[t][1]],
                                renumbered[m_triangles[t][2]]);
        return out;
    }

private:
    static std::uint64_t edgeKey(std::uint32_t a, std::uint32_t b) {
        if (a > b)
            std::swap(a, b);
        return (static_cast<std::uint64_t>(a) << 32) | b;
    }
    const Vec3& position(std::uint32_t v) const { return m_mesh.positions[v]; }

    // Where copies of a vertex at one place carry different normals, the surface is creased
    // on purpose (a hat's rim on the fur); where three or more copies meet, three texture
    // islands do, or two sheets of the surface touch. There the triangles round the place
    // keep their shape: the light on each side depends on how they all lean together, and
    // no single copy's triangles tell that.
    void pinCreasesAndCorners() {
        m_pinned.assign(m_mesh.positions.size(), false);
        if (m_mesh.normals.empty())
            return;
        std::map<std::tuple<double, double, double>, std::vector<std::uint32_t>> places;
        for (std::uint32_t v = 0; v < m_mesh.positions.size(); ++v)
            places[{position(v).x, position(v).y, position(v).z}].push_back(v);
        for (const auto& [place, copies] : places) {
            const bool creased = std::any_of(copies.begin(), copies.end(), [&](std::uint32_t v) {
                return dot(m_mesh.normals[v], m_mesh.normals[copies.front()]) < kSameNormal;
            });
            if (creased || copies.size() > 2)
                for (const auto v : copies)
                    m_locked[v] = m_pinned[v] = true;
        }
    }

    void weigh(std::uint32_t from, std::uint32_t to) {
        if (m_locked[from] || m_pinned[to])
            return;
        double cost = (m_quadric[from] + m_quadric[to]).error(position(to));
        if (!m_mesh.normals.empty())
            cost += kShadingWeight * m_edgeSquares * m_area[from] *
                    (1.0 - dot(m_mesh.normals[from], m_mesh.normals[to]));
        m_queue.push({std::max(cost, 0.0), from, to, m_stamp[from], m_stamp[to]});
    }

    // The vertices sharing a live triangle with `v`, sorted.
    std::vector<std::uint32_t> neighbours(std::uint32_t v) const {
        std::vector<std::uint32_t> out;
        for (const auto t : m_aroundVertex[v])
            if (!m_triangleGone[t])
                for (const auto w : m_triangles[t])
                    if (w != v)
                        out.push_back(w);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    bool collapsible(std::uint32_t from, std::uint32_t to) const {
        // The edge must have a triangle on each side, and the two ends no other common
        // neighbour than the corners opposite it: otherwise the surface would pinch.
        std::vector<std::uint32_t> opposite;
        for (const auto t : m_aroundVertex[from]) {
            if (m_triangleGone[t])
                continue;
            const Triangle& tri = m_triangles[t];
            if (std::find(tri.begin(), tri.end(), to) == tri.end())
                continue;
            for (const auto w : tri)
                if (w != from && w != to)
                    opposite.push_back(w);
        }
        if (opposite.size() != 2)
            return false;
        const auto a = neighbours(from), b = neighbours(to);
        std::vector<std::uint32_t> common;
        std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common));
        std::sort(opposite.begin(), opposite.end());
        if (common != opposite)
            return false;
        // No remaining triangle may turn over or tilt far.
        for (const auto t : m_aroundVertex[from]) {
            if (m_triangleGone[t])
                continue;
            const Triangle& tri = m_triangles[t];
            if (std::find(tri.begin(), tri.end(), to) != tri.end())
                continue;
            Triangle moved = tri;
            std::replace(moved.begin(), moved.end(), from, to);
            const Vec3 before =
                cross(position(tri[1]) - position(tri[0]), position(tri[2]) - position(tri[0]));
            const Vec3 after = cross(position(moved[1]) - position(moved[0]),
                                     position(moved[2]) - position(moved[0]));
            const double lengths = length(before) * length(after);
            if (lengths <= 0 || dot(before, after) < kMostTilt * lengths)
                return false;
        }
        // Every vertex whose triangles change must still face the way its triangles do
        // together, or it would be lit from behind.
        if (!m_mesh.normals.empty())
            for (const auto w : a)
                if (!facesItsTriangles(w, from, to))
                    return false;
        return true;
    }

    // Whether `w`'s normal agrees with its triangles once `from` has moved onto `to`.
    bool facesItsTriangles(std::uint32_t w, std::uint32_t from, std::uint32_t to) const {
        Vec3 sum;
        const auto add = [&](std::uint32_t t) {
            if (m_triangleGone[t])
                return;
            Triangle tri = m_triangles[t];
            const bool hasFrom = std::find(tri.begin(), tri.end(), from) != tri.end();
            const bool hasTo = std::find(tri.begin(), tri.end(), to) != tri.end();
            if (hasFrom && hasTo)
                return; // collapses with the edge
            std::replace(tri.begin(), tri.end(), from, to);
            sum += cross(position(tri[1]) - position(tri[0]), position(tri[2]) - position(tri[0]));
        };
        for (const auto t : m_aroundVertex[w])
            add(t);
        if (w == to)
            for (const auto t : m_aroundVertex[from])
                if (std::find(m_triangles[t].begin(), m_triangles[t].end(), to) ==
                    m_triangles[t].end())
                    add(t);
        return dot(sum, m_mesh.normals[w]) > 0;
    }

    void collapse(std::uint32_t from, std::uint32_t to) {
        for (const auto t : m_aroundVertex[from]) {
            if (m_triangleGone[t])
                continue;
            Triangle& tri = m_triangles[t];
            if (std::find(tri.begin(), tri.end(), to) != tri.end()) {
                m_triangleGone[t] = true;
                --m_live;
            } else {
                std::replace(tri.begin(), tri.end(), from, to);
                m_aroundVertex[to].push_back(t);
            }
        }
        m_gone[from] = true;
        m_quadric[to] = m_quadric[to] + m_quadric[from];
        m_area[to] += m_area[from];
        ++m_stamp[to];
        for (const auto w : neighbours(to)) {
            weigh(to, w);
            weigh(w, to);
        }
    }

    const Mesh& m_mesh;
    std::vector<Triangle> m_triangles;
    std::vector<bool> m_triangleGone;
    std::vector<std::vector<std::uint32_t>> m_aroundVertex; // triangle ids, some gone
    std::vector<Quadric> m_quadric;
    std::vector<double> m_area; // a third of the triangles' around each vertex
    double m_edgeSquares = 0;   // mean squared edge length
    std::vector<bool> m_locked; // never moves
    std::vector<bool> m_pinned; // nothing moves onto it either
    std::vector<bool> m_gone;
    std::vector<std::uint32_t> m_stamp;
    std::size_t m_live = 0;
    std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> m_queue;
};

} // namespace

Mesh decimated(const Mesh& mesh, std::size_t triangles) {
    Decimator decimator(mesh);
    decimator.reduceTo(triangles);
    return decimator.result();
}

} // namespace yelkora::assetgen

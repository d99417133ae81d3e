// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Collapsing edges for a coarser mesh: fewer triangles, nothing opened or turned over, and
// every vertex kept exactly as it was, so the fine mesh's texture still fits.
#include "Decimate.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <QTest>
#include <set>
#include <tuple>

using yelkora::assetgen::Mesh;
using yelkora::assetgen::Vec3;
Q_DECLARE_METATYPE(Mesh)

namespace {

using Point = std::tuple<double, double, double>;
Point key(const Vec3& p) {
    return {p.x, p.y, p.z};
}

// The edges used by one triangle only, as pairs of positions: the rims and the seams.
std::set<std::pair<Point, Point>> openEdges(const Mesh& mesh) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            auto a = mesh.indices[t + k], b = mesh.indices[t + (k + 1) % 3];
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    std::set<std::pair<Point, Point>> open;
    for (const auto& [edge, count] : uses)
        if (count == 1)
            open.insert(
                std::minmax(key(mesh.positions[edge.first]), key(mesh.positions[edge.second])));
    return open;
}

// A square sheet of `n` x `n` cells in the x-z plane, facing +y, its texture coordinates
// following x and z; `bumps` raises it in a fine ripple (like the dog's fur).
Mesh sheet(int n, double bumps) {
    Mesh mesh;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double x = double(i) / n, z = double(j) / n;
            const double y = bumps * std::sin(37.0 * x) * std::sin(23.0 * z);
            mesh.addVertex({x, y, z}, {0, 1, 0}, {x, z});
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const auto a = std::uint32_t(j * (n + 1) + i);
            mesh.addQuad(a, a + std::uint32_t(n + 1), a + std::uint32_t(n + 2), a + 1);
        }
    mesh.computeSmoothNormals();
    return mesh;
}

// A thin three-sided tube along a wavy line, pointed at both ends and with no seam: a twig,
// whose every edge could pinch it.
Mesh twig() {
    Mesh mesh;
    constexpr int kRings = 40;
    for (int i = 0; i <= kRings; ++i)
        for (int k = 0; k < 3; ++k) {
            const double a = 2 * std::numbers::pi * k / 3;
            mesh.addVertex(
                {0.1 * std::sin(i * 0.3) + 0.01 * std::cos(a), i * 0.05, 0.01 * std::sin(a)},
                {std::cos(a), 0, std::sin(a)});
        }
    for (std::uint32_t i = 0; i < kRings; ++i)
        for (std::uint32_t k = 0; k < 3; ++k) {
            const std::uint32_t a = 3 * i + k, b = 3 * i + (k + 1) % 3;
            mesh.addQuad(a, a + 3, b + 3, b);
        }
    // Pointed ends.
    const std::uint32_t bottom = mesh.addVertex({0, -0.05, 0}, {0, -1, 0});
    const std::uint32_t top =
        mesh.addVertex({0.1 * std::sin(kRings * 0.3), kRings * 0.05 + 0.05, 0}, {0, 1, 0});
    for (std::uint32_t k = 0; k < 3; ++k) {
        mesh.addTriangle(bottom, k, (k + 1) % 3);
        mesh.addTriangle(top, 3 * kRings + (k + 1) % 3, 3 * kRings + k);
    }
    return mesh;
}

Mesh ball() {
    Mesh mesh;
    yelkora::assetgen::addSphere(mesh, {0.5, -1, 2}, 1.5, 24, 32);
    return mesh;
}

} // namespace

class TestDecimate : public QObject {
    Q_OBJECT

private slots:
    void aCoarserMeshKeepsItsRimsSeamsAndVertices_data() {
        QTest::addColumn<Mesh>("fine");
        QTest::addColumn<int>("share"); // keep one triangle in this many
        QTest::newRow("a ball, open at its seam and poles") << ball() << 4;
        QTest::newRow("a flat sheet") << sheet(30, 0.0) << 10;
        QTest::newRow("a rippled sheet") << sheet(30, 0.02) << 3;
        QTest::newRow("a twig") << twig() << 4;
    }

    void aCoarserMeshKeepsItsRimsSeamsAndVertices() {
        QFETCH(Mesh, fine);
        QFETCH(int, share);
        const std::size_t wanted = fine.triangleCount() / std::size_t(share);
        const Mesh coarse = yelkora::assetgen::decimated(fine, wanted);
        QVERIFY2(coarse.triangleCount() <= wanted,
                 qPrintable(QStringLiteral("%1 of %2 triangles left")
                                .arg(coarse.triangleCount())
                                .arg(fine.triangleCount())));
        // No crack opened and no rim or seam moved, and the surface nowhere pinched into
        // an edge of three or more triangles.
        QVERIFY(openEdges(coarse) == openEdges(fine));
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
        for (std::size_t t = 0; t < coarse.indices.size(); t += 3)
            for (int k = 0; k < 3; ++k) {
                const auto a = coarse.indices[t + k], b = coarse.indices[t + (k + 1) % 3];
                const std::pair edge(std::min(a, b), std::max(a, b));
                QVERIFY(++uses[edge] <= 2);
            }
        // Each vertex is one of the fine mesh's, with its normal and texture coordinates.
        std::map<std::tuple<Point, double, double>, Vec3> original;
        const auto vertex = [](const Mesh& mesh, std::size_t v) {
            return std::tuple(key(mesh.positions[v]), mesh.texCoords[v].x, mesh.texCoords[v].y);
        };
        for (std::size_t v = 0; v < fine.positions.size(); ++v)
            original.emplace(vertex(fine, v), fine.normals[v]);
        for (std::size_t v = 0; v < coarse.positions.size(); ++v) {
            const auto found = original.find(vertex(coarse, v));
            QVERIFY(found != original.end());
            QCOMPARE(key(coarse.normals[v]), key(found->second));
        }
        // No triangle turned over: each faces the way the surface does at its corners.
        for (std::size_t t = 0; t < coarse.indices.size(); t += 3) {
            const Vec3& a = coarse.positions[coarse.indices[t]];
            const Vec3 face = cross(coarse.positions[coarse.indices[t + 1]] - a,
                                    coarse.positions[coarse.indices[t + 2]] - a);
            Vec3 corners;
            for (int k = 0; k < 3; ++k)
                corners += coarse.normals[coarse.indices[t + k]];
            QVERIFY2(dot(face, corners) > 0, qPrintable(QStringLiteral("triangle %1").arg(t / 3)));
        }
    }

    // Where the surface's light changes from vertex to vertex (rough fur, whose normals
    // need not follow the triangles), the vertices that carry it are kept before those of a
    // smooth stretch, though both lie in one plane.
    void roughShadingKeepsItsVerticesLongerThanASmoothStretch() {
        Mesh fine = sheet(30, 0.0);
        for (std::size_t v = 0; v < fine.positions.size(); ++v) {
            const Vec3& p = fine.positions[v];
            if (p.x < 0.5)
                fine.normals[v] =
                    normalize(Vec3{0.4 * std::sin(37.0 * p.x), 1, 0.4 * std::sin(23.0 * p.z)});
        }
        const Mesh coarse = yelkora::assetgen::decimated(fine, fine.triangleCount() / 3);
        int rippled = 0, flat = 0;
        for (const Vec3& p : coarse.positions)
            (p.x < 0.5 ? rippled : flat) += 1;
        QVERIFY2(rippled > 3 * flat, qPrintable(QStringLiteral("%1 / %2").arg(rippled).arg(flat)));
    }
};

QTEST_APPLESS_MAIN(TestDecimate)
#include "tst_decimate.moc"

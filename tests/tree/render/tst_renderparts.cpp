// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The pure parts of the window's plumbing: the input-shape rectangles cut from a frame's
// alpha, the closed-surface test that decides which meshes are culled, the wedges large
// meshes are drawn in, the mipmap levels made on the CPU, the tiles a mix of the lamps'
// layers covers, the blink steps mixed over them on the CPU and the level of detail a frame's
// size picks.
#include "AssetLibrary.h"
#include "DetailLevel.h"
#include "EmbeddedAssets.h"
#include "LampLayers.h"
#include "LampTilePixels.h"
#include "Renderer.h"
#include "SectorOrder.h"
#include "X11Desktop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <QtTest>
#include <vector>

using yelkora::AlphaView;

namespace {

// A width x height alpha plane, top row first, one byte a pixel.
struct Plane {
    // Each plane holds width * height bytes, row y starting at byte y * width, so one row's stride
    // equals its width.
    int width;
    int height;
    std::vector<std::uint8_t> alpha;
    // Every pixel starts at alpha 0, fully transparent, so only the pixels a case sets are drawn.
    Plane(int w, int h) : width(w), height(h), alpha(static_cast<std::size_t>(w) * h, 0) {}
    // The default of 255 marks a pixel fully opaque; the faint-pixel and threshold tests pass
    // smaller alphas.
    void set(int x, int y, std::uint8_t a = 255) {
        alpha[static_cast<std::size_t>(y) * width + x] = a;
    }
    // The fields go in the order the tests use: data, width, height, bytes per row, bytes per
    // pixel, and whether rows are stored bottom first.
    AlphaView view() const { return {alpha.data(), width, height, width, 1, false}; }
    // The same plane stored bottom row first, as OpenGL reads it back.
    std::vector<std::uint8_t> flipped() const {
        // Row y of the plane is copied to row height - 1 - y of the result, so with height 14, row
        // 0 lands at row 13.
        std::vector<std::uint8_t> out(alpha.size());
        for (int y = 0; y < height; ++y)
            std::copy_n(alpha.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                        out.begin() + static_cast<std::ptrdiff_t>(height - 1 - y) * width);
        return out;
    }
};

using Rects = QList<QRect>;

// Turns the xcb rectangles into QRects so QCOMPARE can compare them and print them on a mismatch.
Rects toRects(const std::vector<xcb_rectangle_t>& rectangles) {
    Rects out;
    for (const xcb_rectangle_t& r : rectangles)
        out.append(QRect(r.x, r.y, r.width, r.height));
    return out;
}

// A unit cube as 12 triangles wound counter-clockwise seen from outside; `split` gives
// every face its own four vertices, as a mesh with per-face normals has.
yelkora::MeshGeometry cube(bool split) {
    // The eight corners of the unit cube, each an x, y, z triple of 0 or 1.
    const float corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                 {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Each face lists four corner indices in the order that gives the outward winding, so the two
    // triangles cut from it keep that winding.
    const std::uint32_t faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                       {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    yelkora::MeshGeometry mesh;
    // With shared corners the eight positions are written once, and the faces index them directly.
    if (!split) {
        for (const auto& c : corners)
            mesh.positions.insert(mesh.positions.end(), {c[0], c[1], c[2]});
    }
    for (const auto& f : faces) {
        std::uint32_t v[4];
        for (int k = 0; k < 4; ++k) {
            if (split) {
                // A split face takes the next free vertex number, so face f's corners become
                // vertices 4f to 4f + 3, 24 in all; vertex 0, 8 and 20 are all copies of corner 0.
                v[k] = static_cast<std::uint32_t>(mesh.positions.size() / 3);
                const auto& c = corners[f[k]];
                mesh.positions.insert(mesh.positions.end(), {c[0], c[1], c[2]});
            } else {
                v[k] = f[k];
            }
        }
        // The quad is fanned from its first corner into (v0, v1, v2) and (v0, v2, v3), which keeps
        // the face's winding in both triangles.
        mesh.indices.insert(mesh.indices.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
    }
    return mesh;
}

// Closed and consistently wound, counted the plain way: each edge between two distinct
// positions is used exactly once in each direction.
bool closedByCounting(const yelkora::MeshGeometry& mesh) {
    using Corner = std::array<float, 3>;
    // Edges are keyed by position, not index, so the split cube's copies of one corner count as
    // one corner; adding 0.0f turns a minus zero into plain zero.
    const auto corner = [&mesh](std::uint32_t v) {
        const float* p = mesh.positions.data() + 3 * std::size_t(v);
        return Corner{p[0] + 0.0f, p[1] + 0.0f, p[2] + 0.0f};
    };
    std::map<std::pair<Corner, Corner>, int> uses;
    // Only whole triangles are read; a trailing one or two indices are ignored.
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            const Corner a = corner(mesh.indices[t + k]);
            const Corner b = corner(mesh.indices[t + (k + 1) % 3]);
            // An edge whose ends are the same position is skipped, so a degenerate triangle adds
            // no uses.
            if (a != b)
                ++uses[{a, b}];
        }
    }
    // A mesh with no usable edge, such as an empty one, counts as open.
    if (uses.empty())
        return false;
    // Each directed edge must occur once and its reverse once: the shared-corner cube has 18 edges
    // (12 sides and 6 face diagonals), giving 36 directed uses.
    return std::all_of(uses.begin(), uses.end(), [&uses](const auto& use) {
        const auto reverse = uses.find({use.first.second, use.first.first});
        return use.second == 1 && reverse != uses.end() && reverse->second == 1;
    });
}

// Small triangles all round the y axis, alternately near it and further out, at a few
// heights: the shape of a crown of needles.
yelkora::MeshGeometry ring(int triangles) {
    // A test mesh large enough, at 4800 triangles, to be split into wedges, with triangles spread
    // evenly round the y axis.
    yelkora::MeshGeometry mesh;
    for (int i = 0; i < triangles; ++i) {
        // Triangle i sits at 360 * i / triangles degrees, turned 0.037 degrees further; for 4800
        // triangles that is a step of 0.075 degrees.
        const double angle = (360.0 * i / triangles + 0.037) * M_PI / 180.0;
        // Odd triangles lie at radius 2 and even ones at radius 1.
        const double radius = i % 2 ? 2.0 : 1.0;
        const auto x = static_cast<float>(radius * std::cos(angle));
        const auto z = static_cast<float>(radius * std::sin(angle));
        // The heights cycle through 0, 0.1, ..., 0.6, repeating every 7 triangles.
        const auto y = static_cast<float>(0.1 * (i % 7));
        // Each triangle has its own three vertices: a base point and two points 0.01 away from it.
        mesh.positions.insert(mesh.positions.end(),
                              {x, y, z, x + 0.01f, y, z, x, y + 0.01f, z + 0.01f});
        // Triangle i uses vertices 3i, 3i + 1 and 3i + 2, which the wedge test relies on when
        // checking that triangles stay whole.
        const auto first = static_cast<std::uint32_t>(3 * i);
        mesh.indices.insert(mesh.indices.end(), {first, first + 1, first + 2});
    }
    return mesh;
}

// The mean of the three corners that the three indices at `triangle` point to.
QVector3D centroid(const yelkora::MeshGeometry& mesh, const std::uint32_t* triangle) {
    QVector3D sum;
    for (int k = 0; k < 3; ++k) {
        const float* p = mesh.positions.data() + 3 * triangle[k];
        sum += QVector3D(p[0], p[1], p[2]);
    }
    return sum / 3.0f;
}

// Direction across the y axis in which a wedge's triangles lie, from the triangles themselves.
QVector3D wedgeDirection(const yelkora::MeshGeometry& mesh, const yelkora::SectorLayout& layout,
                         int wedge) {
    // Adds the unit horizontal direction of each triangle's centroid, with y dropped, and
    // normalizes the sum to get the wedge's mean direction.
    QVector3D sum;
    for (std::uint32_t i = layout.first[wedge]; i < layout.first[wedge + 1]; i += 3) {
        const QVector3D c = centroid(mesh, layout.indices.data() + i);
        sum += QVector3D(c.x(), 0.0f, c.z()).normalized();
    }
    return sum.normalized();
}

// Expects unit vectors; the clamp keeps acos defined when rounding pushes the dot product just
// past plus or minus 1.
double degreesBetween(const QVector3D& a, const QVector3D& b) {
    return std::acos(std::clamp(double(QVector3D::dotProduct(a, b)), -1.0, 1.0)) * 180.0 / M_PI;
}

} // namespace

// Each private slot is one test, and a slot ending in _data supplies the rows for the slot of the
// same name.
class TestRenderParts : public QObject {
    Q_OBJECT

private slots:
    // Every case uses an 18 x 14 frame cut in blocks of 4, so the block columns start at 0, 4, 8,
    // 12 and 16 and the last block row is only 2 pixels tall.
    void rectanglesFromAlpha_data() {
        QTest::addColumn<QList<QPoint>>("drawn");
        QTest::addColumn<Rects>("expected");

        QTest::newRow("a fully transparent frame takes no input") << QList<QPoint>{} << Rects{};
        // Pixel (5, 6) falls in the block spanning x 4-7 and y 4-7.
        QTest::newRow("one drawn pixel claims its whole 4-pixel block")
            << QList<QPoint>{{5, 6}} << Rects{QRect(4, 4, 4, 4)};
        // The points fall in block columns 0, 1 and 2 of block row 0, which join into one 12-wide
        // span.
        QTest::newRow("neighbouring drawn blocks of a row merge into one rectangle")
            << QList<QPoint>{{1, 1}, {5, 2}, {9, 3}} << Rects{QRect(0, 0, 12, 4)};
        QTest::newRow("a gap of one transparent block splits the row")
            << QList<QPoint>{{0, 0}, {8, 0}} << Rects{QRect(0, 0, 4, 4), QRect(8, 0, 4, 4)};
        // The points are listed bottom first; the block row at y 12 is clipped to the frame's 14
        // rows, so it is 2 tall.
        QTest::newRow("rows come top first")
            << QList<QPoint>{{2, 13}, {2, 1}} << Rects{QRect(0, 0, 4, 4), QRect(0, 12, 4, 2)};
        // Pixel (17, 13) falls in the block at (16, 12), which runs past the 18 x 14 frame on both
        // sides and so is cut to 2 x 2.
        QTest::newRow("blocks at the right and bottom edges are clipped to the frame")
            << QList<QPoint>{{17, 13}} << Rects{QRect(16, 12, 2, 2)};
        // Block rows 0, 1 and 2 each cover block columns 0 and 1, so the three identical spans
        // stack into one 8 x 12 rectangle.
        QTest::newRow("block rows that repeat the one above make it taller")
            << QList<QPoint>{{1, 1}, {5, 2}, {5, 5}, {1, 6}, {1, 9}, {6, 10}}
            << Rects{QRect(0, 0, 8, 12)};
        // Block rows 0 and 2 cover the same column, but the empty block row 1 between them keeps
        // them as two rectangles.
        QTest::newRow("a repeated row after a gap starts a band of its own")
            << QList<QPoint>{{1, 1}, {1, 9}} << Rects{QRect(0, 0, 4, 4), QRect(0, 8, 4, 4)};
    }

    void rectanglesFromAlpha() {
        QFETCH(QList<QPoint>, drawn);
        QFETCH(Rects, expected);
        Plane plane(18, 14);
        for (const QPoint& p : drawn)
            plane.set(p.x(), p.y());
        std::vector<xcb_rectangle_t> out;
        // The arguments are the plane, a block side of 4, and the vector that receives the
        // rectangles.
        yelkora::shapeRectangles(plane.view(), 4, out);
        QCOMPARE(toRects(out), expected);

        // The same frame read back bottom row first gives the same shape.
        const std::vector<std::uint8_t> stored = plane.flipped();
        AlphaView bottomUp{stored.data(), plane.width, plane.height, plane.width, 1, true};
        // The same `out` is passed again, so the second comparison only matches if shapeRectangles
        // replaces the earlier contents rather than appending to them.
        yelkora::shapeRectangles(bottomUp, 4, out);
        QCOMPARE(toRects(out), expected);
    }

    // With no threshold given, an alpha of 1 is enough to mark its block, so the pixel at (6, 6)
    // claims the 4 x 4 block at (4, 4).
    void faintPixelsStillTakeThePointer() {
        Plane plane(8, 8);
        plane.set(6, 6, 1);
        std::vector<xcb_rectangle_t> out;
        yelkora::shapeRectangles(plane.view(), 4, out);
        QCOMPARE(toRects(out), Rects{QRect(4, 4, 4, 4)});
    }

    // Without a compositor the window is cut to the pixels at least as opaque as the
    // threshold, one pixel at a time.
    void shownPixelsAreCutOnePixelAtATime() {
        // A 6 x 4 frame cut in blocks of 1 with a threshold of 128.
        Plane plane(6, 4);
        for (int y = 0; y < 2; ++y) {
            for (int x = 1; x < 5; ++x)
                plane.set(x, y);
        }
        // Row 2 checks the threshold: alpha 10 and 127 fall below it and are left out, while 128
        // (equal to it) and 255 are kept as two single pixels, split by the gap at x 2.
        plane.set(0, 2, 10);
        plane.set(1, 2, 128);
        plane.set(2, 2, 127);
        plane.set(3, 2);
        // An alpha of 1 on row 3 is below the threshold, so that row gives nothing.
        plane.set(4, 3, 1);
        std::vector<xcb_rectangle_t> out;
        // Rows 0 and 1 each cover x 1-4, so they merge into one 4 x 2 rectangle.
        yelkora::shapeRectangles(plane.view(), 1, out, 128);
        QCOMPARE(toRects(out), (Rects{QRect(1, 0, 4, 2), QRect(1, 2, 1, 1), QRect(3, 2, 1, 1)}));
    }

    void alphaIsReadAtThePixelStride() {
        // RGBA pixels: only the alpha byte counts, not a bright colour channel.
        std::vector<std::uint8_t> rgba(8 * 4 * 4, 0);
        // Byte 0 is pixel (0, 0)'s red channel; the view starts at byte 3, so this byte is never
        // read as alpha.
        rgba[0] = 255;         // red of pixel (0, 0), alpha 0
        // Pixel 6 begins at byte 24, so byte 27 is its alpha; x 6 falls in the block at x 4.
        rgba[4 * 6 + 3] = 200; // alpha of pixel (6, 0)
        // The view starts at the first alpha byte, steps 4 bytes a pixel and 32 bytes a row.
        AlphaView view{rgba.data() + 3, 8, 4, 8 * 4, 4, false};
        std::vector<xcb_rectangle_t> out;
        yelkora::shapeRectangles(view, 4, out);
        QCOMPARE(toRects(out), Rects{QRect(4, 0, 4, 4)});
    }

    void closedSurfaces_data() {
        // `split` chooses the cube's vertex layout, `change` names the edit made to it, and
        // `closed` is the answer meshIsClosed must give.
        QTest::addColumn<bool>("split");
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("closed");
        // change: 0 none, 1 drop the last face, 2 flip one triangle's winding
        QTest::newRow("a cube sharing its corners is closed") << false << 0 << true;
        QTest::newRow("a cube with per-face vertices is still closed") << true << 0 << true;
        QTest::newRow("a box with one face missing is open") << false << 1 << false;
        QTest::newRow("a box with a face missing and split vertices is open") << true << 1 << false;
        QTest::newRow("a wrongly wound triangle makes it unsafe to cull") << false << 2 << false;
        QTest::newRow("a face drawn twice uses its edges too often") << false << 3 << false;
        // Uses the split cube, since the extra triangle refers to vertices 8 and 20, which only
        // that layout has.
        QTest::newRow("a degenerate triangle says nothing") << true << 4 << true;
        QTest::newRow("minus zero is the same corner as zero") << true << 5 << true;
    }

    void closedSurfaces() {
        QFETCH(bool, split);
        QFETCH(int, change);
        QFETCH(bool, closed);
        yelkora::MeshGeometry mesh = cube(split);
        // The last six indices are the two triangles of the cube's last face, so its four sides
        // are each used in one direction only.
        if (change == 1)
            mesh.indices.resize(mesh.indices.size() - 6);
        // Swapping two indices of the first triangle reverses it, so its edges now run the same
        // way as its neighbours' edges.
        if (change == 2)
            std::swap(mesh.indices[1], mesh.indices[2]);
        // The first face's two triangles are added again, so each of their edges is used twice in
        // the same direction.
        if (change == 3)
            mesh.indices.insert(mesh.indices.end(), mesh.indices.begin(), mesh.indices.begin() + 6);
        // In the split cube, vertices 0, 8 and 20 are all copies of corner 0, so the triangle has
        // no edge of nonzero length.
        if (change == 4)
            mesh.indices.insert(mesh.indices.end(), {0, 8, 20}); // three copies of one corner
        // In the split cube, only vertex 0 becomes minus zero; vertices 8 and 20 stay plain zero,
        // and all three must still count as one corner.
        if (change == 5)
            std::fill_n(mesh.positions.begin(), 3, -0.0f); // one copy of the corner at the origin
        QCOMPARE(yelkora::meshIsClosed(mesh), closed);
    }

    // Every mesh the program draws, both levels, is judged as a plain count of its edges by
    // position judges it.
    void closedSurfacesOfTheAssets() {
        // The embedded assets must be set up before an AssetLibrary is made.
        QVERIFY(yelkora::initAssets());
        const yelkora::AssetLibrary library;
        int closedMeshes = 0;
        int openMeshes = 0;
        // Each .glb file in the library's root is loaded by its name with the four-character
        // ".glb" suffix cut off.
        for (const QString& asset : QDir(library.root()).entryList({QStringLiteral("*.glb")})) {
            QString error;
            const auto meshes = library.meshes(asset.chopped(4), &error);
            // An asset that yields no mesh fails the test, and the library's error text is printed
            // with the file name.
            QVERIFY2(!meshes.empty(), qPrintable(asset + QStringLiteral(": ") + error));
            for (const auto& fine : meshes) {
                // Each mesh is checked along with its coarser level, which may be null.
                for (const yelkora::MeshGeometry* mesh : {fine.get(), fine->coarser.get()}) {
                    if (!mesh)
                        continue;
                    const bool closed = closedByCounting(*mesh);
                    // meshIsClosed must agree with the plain edge count on every asset mesh.
                    QVERIFY2(yelkora::meshIsClosed(*mesh) == closed, qPrintable(asset));
                    ++(closed ? closedMeshes : openMeshes);
                }
            }
        }
        // Both answers occur, so the comparison means something.
        QVERIFY(closedMeshes > 0);
        QVERIFY(openMeshes > 0);
    }

    void textureLevels_data() {
        // Each row gives the image size, the largest texel count a level may have, and the level
        // sizes expected.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qsizetype>("maxTexels");
        QTest::addColumn<QList<QSize>>("levels");
        QTest::newRow("a small square keeps every level down to 1 x 1")
            << QSize(8, 8) << qsizetype(1024) << QList<QSize>{{8, 8}, {4, 4}, {2, 2}, {1, 1}};
        // The long side halves each time while the short side stops at 1: 8 x 2, 4 x 1, 2 x 1, 1 x
        // 1.
        QTest::newRow("a wide image halves both sides until the short one is 1")
            << QSize(8, 2) << qsizetype(1024) << QList<QSize>{{8, 2}, {4, 1}, {2, 1}, {1, 1}};
        // 16 x 8 is 128 texels, over the budget of 32, so the first level kept is 8 x 4, exactly
        // 32; a level equal to the budget is kept.
        QTest::newRow("levels above the texel budget are left out")
            << QSize(16, 8) << qsizetype(32) << QList<QSize>{{8, 4}, {4, 2}, {2, 1}, {1, 1}};
        // 5 / 2 rounds down to 2 and 3 / 2 to 1, then 2 x 1 halves to 1 x 1.
        QTest::newRow("odd sizes round down")
            << QSize(5, 3) << qsizetype(1024) << QList<QSize>{{5, 3}, {2, 1}, {1, 1}};
    }

    void textureLevels() {
        QFETCH(QSize, size);
        QFETCH(qsizetype, maxTexels);
        QFETCH(QList<QSize>, levels);
        QImage image(size, QImage::Format_RGBA8888);
        image.fill(QColor(10, 20, 30));
        const yelkora::TextureLevels prepared = yelkora::prepareTexture(image, maxTexels);
        QList<QSize> sizes;
        for (const QImage& level : prepared.levels)
            sizes.append(level.size());
        QCOMPARE(sizes, levels);
        // A QColor given three channels is fully opaque, so the prepared texture is marked opaque.
        QVERIFY(!prepared.transparent);
        // A flat colour stays that colour at every level.
        for (const QImage& level : prepared.levels)
            QCOMPARE(level.pixelColor(0, 0).rgba(), QColor(10, 20, 30).rgba());
    }

    void anOpaqueImageWithinTheBudgetIsNotCopied() {
        QImage image(4, 4, QImage::Format_RGBA8888);
        image.fill(Qt::red);
        const yelkora::TextureLevels prepared = yelkora::prepareTexture(image, 64);
        // 4 x 4 is 16 texels, within the budget of 64, so the top level must point at the same
        // pixel memory as the input image.
        QCOMPARE(prepared.levels.front().constBits(), image.constBits());
    }

    void transparentTexelsAreAveragedPremultiplied() {
        // Left column opaque white, right column fully transparent red: a straight average
        // would turn the edge pink; premultiplied it is half-covered white.
        QImage image(2, 2, QImage::Format_RGBA8888);
        for (int y = 0; y < 2; ++y) {
            image.setPixelColor(0, y, QColor(255, 255, 255, 255));
            image.setPixelColor(1, y, QColor(255, 0, 0, 0));
        }
        const yelkora::TextureLevels prepared = yelkora::prepareTexture(image, 64);
        QVERIFY(prepared.transparent);
        // A 2 x 2 image gives two levels, 2 x 2 and 1 x 1.
        QCOMPARE(prepared.levels.size(), std::size_t(2));
        const uchar* top = prepared.levels[0].constScanLine(0);
        // Byte 4 starts the second pixel of the top row; its red being 0 shows the top level is
        // stored premultiplied.
        QCOMPARE(top[4 + 3], uchar(0));
        QCOMPARE(top[4 + 0], uchar(0)); // the transparent red weighs nothing
        const uchar* mean = prepared.levels[1].constScanLine(0);
        // The mean of alphas 255, 0, 255, 0 is 127.5, which becomes 128; premultiplied red, green
        // and blue are each 255, 0, 255, 0, and also come out at 128.
        QCOMPARE(int(mean[3]), 128);
        QCOMPARE(int(mean[0]), 128);
        QCOMPARE(int(mean[1]), 128);
        QCOMPARE(int(mean[2]), 128);
    }

    void wedgesHoldEveryTriangleOnceInTheMeshsOwnOrder() {
        const yelkora::MeshGeometry mesh = ring(4800);
        const yelkora::SectorLayout layout =
            yelkora::sectorLayout(mesh, QVector3D(0, 3, 0), QVector3D(0, 0.3f, 0));
        // first holds one offset per wedge plus an end, so wedge k's indices run from first[k] up
        // to first[k + 1], and the offsets run from 0 to the full index count.
        QCOMPARE(layout.indices.size(), mesh.indices.size());
        QCOMPARE(layout.first.front(), 0u);
        QCOMPARE(std::size_t(layout.first.back()), mesh.indices.size());
        // The same triangles, each whole, once.
        std::vector<std::uint32_t> before = mesh.indices;
        std::vector<std::uint32_t> after = layout.indices;
        // Ring triangle i uses vertices 3i to 3i + 2, so a triangle kept whole starts at a
        // multiple of 3 followed by the next vertex.
        for (std::size_t i = 0; i < after.size(); i += 3) {
            QCOMPARE(after[i] % 3, 0u);
            QCOMPARE(after[i + 1], after[i] + 1);
        }
        // Sorted, the two index lists match only if no index is lost or repeated.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        QCOMPARE(after, before);
        const double wedgeDegrees = 360.0 / yelkora::SectorLayout::kSectors;
        for (int k = 0; k < yelkora::SectorLayout::kSectors; ++k) {
            // Every wedge must hold at least one triangle.
            QVERIFY(layout.first[k + 1] > layout.first[k]);
            const QVector3D middle = wedgeDirection(mesh, layout, k);
            std::uint32_t last = 0;
            for (std::uint32_t i = layout.first[k]; i < layout.first[k + 1]; i += 3) {
                const QVector3D c = centroid(mesh, layout.indices.data() + i);
                // Within half a wedge of the wedge's middle, in the order the mesh had them.
                QVERIFY(degreesBetween(QVector3D(c.x(), 0.0f, c.z()).normalized(), middle) <
                        wedgeDegrees / 2 + 0.1);
                // Within a wedge, first indices must rise, which means the triangles keep the
                // order they had in the mesh.
                QVERIFY(i == layout.first[k] || layout.indices[i] > last);
                last = layout.indices[i];
                // Inside the wedge's box.
                for (int corner = 0; corner < 3; ++corner) {
                    const std::uint32_t v = layout.indices[i + corner];
                    for (int axis = 0; axis < 3; ++axis) {
                        const float at = mesh.positions[3 * v + axis];
                        // Every vertex must lie inside the wedge's box of lowest and highest
                        // coordinates on each axis.
                        QVERIFY(at >= layout.lowest[k][axis] && at <= layout.highest[k][axis]);
                    }
                }
            }
        }
    }

    void smallMeshesKeepTheirOwnOrder() {
        // One triangle short of kMinTriangles is too few to split, so an empty layout tells the
        // caller to keep the mesh as it is.
        const yelkora::MeshGeometry mesh = ring(yelkora::SectorLayout::kMinTriangles - 1);
        QVERIFY(yelkora::sectorLayout(mesh, QVector3D(0, 1, 0), QVector3D()).empty());
        // Even a large mesh gives an empty layout when the first vector is zero.
        QVERIFY(yelkora::sectorLayout(ring(4800), QVector3D(), QVector3D()).empty());
    }

    void nearWedgesComeFirstAndTheFarSideIsLeftOut_data() {
        // Each row gives an eye position, the hidden angle, and the lowest and highest wedge count
        // allowed in the draw order.
        QTest::addColumn<QVector3D>("eye");
        QTest::addColumn<float>("hiddenAngle");
        QTest::addColumn<int>("fewest");
        QTest::addColumn<int>("most");
        QTest::newRow("every wedge when nothing is hidden")
            << QVector3D(9, 2, 1) << 180.0f << 16 << 16;
        QTest::newRow("two thirds of the round within 120 degrees")
            << QVector3D(-3, 5, 7) << 120.0f << 10 << 11;
        QTest::newRow("the near half within 90 degrees")
            << QVector3D(0.5f, -4, -8) << 90.0f << 8 << 8;
        // An eye on the y axis has no horizontal direction, so no wedge can be nearer and every
        // wedge is drawn.
        QTest::newRow("no side is nearer from the axis")
            << QVector3D(0, 12, 0) << 90.0f << 16 << 16;
    }

    void nearWedgesComeFirstAndTheFarSideIsLeftOut() {
        QFETCH(QVector3D, eye);
        QFETCH(float, hiddenAngle);
        QFETCH(int, fewest);
        QFETCH(int, most);
        const yelkora::MeshGeometry mesh = ring(4800);
        const yelkora::SectorLayout layout =
            yelkora::sectorLayout(mesh, QVector3D(0, 1, 0), QVector3D());
        const yelkora::SectorDrawOrder order = yelkora::sectorDrawOrder(layout, eye, hiddenAngle);
        QVERIFY2(order.count >= fewest && order.count <= most,
                 qPrintable(QString::number(order.count)));
        // After sorting, a repeated wedge would sit next to its copy, which adjacent_find would
        // find.
        std::vector<int> drawn(order.begin(), order.end());
        std::sort(drawn.begin(), drawn.end());
        QVERIFY(std::adjacent_find(drawn.begin(), drawn.end()) == drawn.end());
        // The eye's direction across the axis, with height dropped, is what wedges are measured
        // against.
        const QVector3D towardsEye = QVector3D(eye.x(), 0.0f, eye.z()).normalized();
        // From the axis the direction is the zero vector, so only the count and the no-repeat
        // check apply.
        if (towardsEye.isNull())
            return;
        double last = 0.0;
        // Each drawn wedge must lie within the hidden angle, and wedges must come in order of
        // growing angle from the eye, with half a degree of slack.
        for (const int k : order) {
            const double angle = degreesBetween(wedgeDirection(mesh, layout, k), towardsEye);
            QVERIFY(angle <= hiddenAngle + 0.5);
            QVERIFY(angle >= last - 0.5);
            last = angle;
        }
        // What was left out is further round than what was kept.
        for (int k = 0; k < yelkora::SectorLayout::kSectors; ++k) {
            if (std::find(order.begin(), order.end(), k) == order.end())
                QVERIFY(degreesBetween(wedgeDirection(mesh, layout, k), towardsEye) >
                        hiddenAngle - 0.5);
        }
    }

    void aFlatQuadIsOpen() {
        yelkora::MeshGeometry quad;
        // A single square in the y = 0 plane: its four outer edges are each used in one direction
        // only.
        quad.positions = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
        quad.indices = {0, 1, 2, 0, 2, 3};
        QVERIFY(!yelkora::meshIsClosed(quad));
        // An empty mesh has no edges and so counts as open.
        QVERIFY(!yelkora::meshIsClosed(yelkora::MeshGeometry{}));
    }

    void theFrameSizePicksTheLevelOfDetail_data() {
        // Each row gives a frame size, whether GL is software, and whether coarse detail is
        // expected.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("software");
        QTest::addColumn<bool>("coarse");
        QTest::newRow("a 540-pixel window on software GL draws coarse needles")
            << QSize(540, 540) << true << true;
        QTest::newRow("so does a 300-pixel one") << QSize(300, 300) << true << true;
        // Coarse detail is chosen when GL is software and both sides are at most
        // kCoarseDetailUpTo; the rows show 540 is within that limit and 1080 is past it.
        QTest::newRow("and one at the largest coarse size")
            << QSize(yelkora::kCoarseDetailUpTo, yelkora::kCoarseDetailUpTo) << true << true;
        QTest::newRow("a pixel larger keeps the fine needles")
            << QSize(yelkora::kCoarseDetailUpTo + 1, yelkora::kCoarseDetailUpTo + 1) << true
            << false;
        QTest::newRow("a 1080-pixel window keeps the fine needles")
            << QSize(1080, 1080) << true << false;
        // One side past the limit is enough to keep the fine needles.
        QTest::newRow("a window tall in one side only keeps them")
            << QSize(540, 1080) << true << false;
        QTest::newRow("a GPU keeps them at every size") << QSize(540, 540) << false << false;
        // A default QSize is invalid, and it keeps the fine needles.
        QTest::newRow("a size not yet known keeps them") << QSize() << true << false;
    }

    void theFrameSizePicksTheLevelOfDetail() {
        QFETCH(QSize, size);
        QFETCH(bool, software);
        QFETCH(bool, coarse);
        QCOMPARE(yelkora::coarseDetail(size, software), coarse);
    }

    void aLargeMovingFrameIsDrawnAtFewerPixels_data() {
        // Each row gives a frame size and the size it should be drawn at while moving.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("drawn");
        QTest::newRow("a 540-pixel frame is drawn as it is") << QSize(540, 540) << QSize(540, 540);
        QTest::newRow("so is one at the limit")
            << QSize(yelkora::kMovingFrameSide, yelkora::kMovingFrameSide)
            << QSize(yelkora::kMovingFrameSide, yelkora::kMovingFrameSide);
        QTest::newRow("a 1080-pixel one is scaled down to the limit")
            << QSize(1080, 1080) << QSize(yelkora::kMovingFrameSide, yelkora::kMovingFrameSide);
        // The longer side is brought down to kMovingFrameSide and the other side is scaled by the
        // same factor: twice as wide gives half as tall.
        QTest::newRow("keeping its shape")
            << QSize(2 * yelkora::kMovingFrameSide, yelkora::kMovingFrameSide)
            << QSize(yelkora::kMovingFrameSide, yelkora::kMovingFrameSide / 2);
        // The height of 2 scaled by 1/20 would be 0.1, so it is held at 1 pixel.
        QTest::newRow("a thin side keeps a pixel")
            << QSize(20 * yelkora::kMovingFrameSide, 2) << QSize(yelkora::kMovingFrameSide, 1);
    }

    void aLargeMovingFrameIsDrawnAtFewerPixels() {
        QFETCH(QSize, size);
        QFETCH(QSize, drawn);
        QCOMPARE(yelkora::movingFrameSize(size), drawn);
    }

    void tilesWhereTheLampsChangeTheFrame_data() {
        // Layers of 10 x 6 pixels in tiles of 4: columns 0-3, 4-7, 8-9; rows 0-3, 4-5. Each
        // case changes one colour channel of pixels in the layer given.
        QTest::addColumn<QList<QPoint>>("changed");
        QTest::addColumn<int>("layer");
        QTest::addColumn<Rects>("tiles");
        // The grey base has one alpha-only difference, so no tile may change.
        QTest::newRow("nothing changes") << QList<QPoint>{} << 1 << Rects{};
        QTest::newRow("one pixel, one tile") << QList<QPoint>{{5, 1}} << 1 << Rects{{4, 0, 4, 4}};
        // Rows 4 and 5 form the second tile row; pixels in column tiles 0, 1 and 2 join into one
        // rectangle 10 wide, cut off at the frame's edge.
        QTest::newRow("neighbours join, clipped at the edges")
            << QList<QPoint>{{3, 5}, {9, 4}, {4, 4}} << 2 << Rects{{0, 4, 10, 2}};
        // Column tiles 0 and 2 changed but tile 1 did not, so the two stay apart, the second 2
        // wide.
        QTest::newRow("a gap keeps them apart")
            << QList<QPoint>{{0, 0}, {8, 3}} << 2 << Rects{{0, 0, 4, 4}, {8, 0, 2, 4}};
    }

    void tilesWhereTheLampsChangeTheFrame() {
        QFETCH(QList<QPoint>, changed);
        QFETCH(int, layer);
        QFETCH(Rects, tiles);
        constexpr int kWidth = 10, kHeight = 6, kLayers = 3;
        // Every layer the same opaque grey, but where a pixel is changed in one of them; a
        // change of alpha alone is not a change a mix can make.
        std::vector<std::uint8_t> layers(kWidth * kHeight * 4 * kLayers, 90);
        for (std::size_t i = 3; i < layers.size(); i += 4)
            layers[i] = 255;
        // Pixel 2 of layer 1 gets alpha 0; the "nothing changes" row expects this alpha-only
        // difference to give no tile.
        layers[(kWidth * kHeight + 2) * 4 + 3] = 0;
        for (const QPoint& p : changed)
            layers[((layer * kHeight + p.y()) * kWidth + p.x()) * 4 + 1] += 1;
        const std::vector<QRect> found =
            yelkora::changingTiles(layers.data(), QSize(kWidth, kHeight), kLayers, 4);
        QCOMPARE(Rects(found.begin(), found.end()), tiles);
    }

    void boxesShowTheChangedTilesInFewRequests_data() {
        // Each row gives the tiles, the waste allowed for a join, and the boxes expected.
        QTest::addColumn<Rects>("tiles");
        QTest::addColumn<int>("waste");
        QTest::addColumn<Rects>("boxes");
        // The two tiles stack into one 32 x 32 box with no extra area; a waste of 1 lets that join
        // through.
        QTest::newRow("neighbours in a column make one box, wasting nothing")
            << Rects{{0, 0, 32, 16}, {0, 16, 32, 16}} << 1 << Rects{{0, 0, 32, 32}};
        // Joining the two squares gives 48 x 16, which is 768 pixels against 512 in the tiles, so
        // 256 are wasted; that equals the limit, so no join is made.
        QTest::newRow("a join that wastes as much as a request is not made")
            << Rects{{0, 0, 16, 16}, {32, 0, 16, 16}} << 256
            << Rects{{0, 0, 16, 16}, {32, 0, 16, 16}};
        // The same 256 wasted pixels fall below a limit of 257, so the tiles join.
        QTest::newRow("a join that wastes less is")
            << Rects{{0, 0, 16, 16}, {32, 0, 16, 16}} << 257 << Rects{{0, 0, 48, 16}};
        // The cheapest join (the two squares) comes to overlap the tile between them.
        QTest::newRow("a box that a join comes to overlap is taken in")
            << Rects{{0, 0, 32, 32}, {40, 0, 32, 32}, {32, 28, 8, 8}} << 300
            << Rects{{0, 0, 72, 36}};
        QTest::newRow("empty rectangles need no box") << Rects{{5, 5, 0, 3}} << 100 << Rects{};
    }

    void boxesShowTheChangedTilesInFewRequests() {
        QFETCH(Rects, tiles);
        QFETCH(int, waste);
        QFETCH(Rects, boxes);
        // The second argument is the largest waste of a join; the result comes in no set order.
        std::vector<QRect> found = yelkora::tileBoxes({tiles.begin(), tiles.end()}, waste);
        const auto byPlace = [](const QRect& a, const QRect& b) {
            // The boxes are sorted by row and then column so they can be compared with the
            // expected list.
            return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x());
        };
        std::sort(found.begin(), found.end(), byPlace);
        QCOMPARE(Rects(found.begin(), found.end()), boxes);
    }

    void boxesOfALampsTilesCoverThemWithoutOverlapping() {
        // The tiles of a round halo, rows of 16 pixels of changing width, and a second one
        // far off: every tile is in exactly one box, and the boxes add little.
        std::vector<QRect> tiles;
        for (const QPoint centre : {QPoint(200, 200), QPoint(600, 500)}) {
            for (int row = -5; row < 5; ++row) {
                // With integer division, rows -5 to 4 take half-widths 48, 64, 64, 80, 80, 80, 80,
                // 80, 64 and 64 times... more simply 16 * (5 - |row| / 2), from 48 at the ends to
                // 80 in the middle.
                const int half = 16 * (5 - std::abs(row) / 2);
                tiles.emplace_back(centre.x() - half, centre.y() + 16 * row, 2 * half, 16);
            }
        }
        // A waste limit of 64 * 64 pixels is allowed; both halos must end up as at least two
        // boxes, yet fewer boxes than tiles.
        const std::vector<QRect> boxes = yelkora::tileBoxes(tiles, 64 * 64);
        QVERIFY(boxes.size() >= 2 && boxes.size() < tiles.size());
        std::int64_t tileArea = 0, boxArea = 0;
        for (const QRect& tile : tiles) {
            tileArea += tile.width() * tile.height();
            // Each tile must lie whole inside exactly one box.
            QCOMPARE(std::count_if(boxes.begin(), boxes.end(),
                                   [&tile](const QRect& box) { return box.contains(tile); }),
                     1);
        }
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            boxArea += boxes[i].width() * boxes[i].height();
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                QVERIFY(!boxes[i].intersects(boxes[j]));
        }
        // The boxes may cover less than 30 percent more area than the tiles they hold.
        QVERIFY2(boxArea < tileArea * 13 / 10,
                 qPrintable(QStringLiteral("%1 of %2").arg(boxArea).arg(tileArea)));
    }

    void aMixOfTheTilesWeighsEachGroupsLayer_data() {
        // Every pixel of the base and of the two groups' layers is one colour, RGBA.
        using Colour = std::array<int, 4>;
        // Each row gives the base colour, the colours of the two groups' layers, the two groups'
        // weights, and the colour the mix must give.
        QTest::addColumn<Colour>("base");
        QTest::addColumn<Colour>("first");
        QTest::addColumn<Colour>("second");
        QTest::addColumn<float>("firstWeight");
        QTest::addColumn<float>("secondWeight");
        QTest::addColumn<Colour>("mixed");
        const Colour base{40, 80, 120, 200}, first{240, 80, 20, 254}, second{40, 180, 220, 210};
        QTest::newRow("no weight gives the base")
            << base << first << second << 0.0f << 0.0f << base;
        QTest::newRow("a whole weight gives that group's layer")
            << base << first << second << 1.0f << 0.0f << first;
        // Each channel is the base plus each weight times the layer minus the base: red 40 + 0.25
        // * 200 = 90, and alpha 200 + 0.25 * 54 + 0.5 * 10 = 218.5, which rounds up to 219.
        QTest::newRow("a share lies between, rounded half up")
            << base << first << second << 0.25f << 0.5f << Colour{90, 130, 145, 219};
        // Red 200 + 50 + 50 = 300 stops at 255, while blue 200 + 1 + 1 = 202.
        QTest::newRow("groups add up, and stop at full")
            << Colour{200, 200, 200, 255} << Colour{250, 255, 201, 255}
            << Colour{250, 255, 201, 255} << 1.0f << 1.0f << Colour{255, 255, 202, 255};
        // Red 100 - 100 - 100 = -100 stops at 0, while blue 100 - 100 + 100 = 100.
        QTest::newRow("a layer darker than the base takes no channel below nought")
            << Colour{100, 100, 100, 100} << Colour{0, 0, 0, 0} << Colour{0, 50, 200, 0} << 1.0f
            << 1.0f << Colour{0, 0, 100, 0};
    }

    void aMixOfTheTilesWeighsEachGroupsLayer() {
        using Colour = std::array<int, 4>;
        QFETCH(Colour, base);
        QFETCH(Colour, first);
        QFETCH(Colour, second);
        QFETCH(float, firstWeight);
        QFETCH(float, secondWeight);
        QFETCH(Colour, mixed);
        const QSize size(8, 4);
        const std::vector<QRect> rectangles{{0, 0, 3, 2}, {5, 1, 3, 3}};
        yelkora::LampTilePixels tiles;
        // Two rectangles and three layers: layer 0 is the base, and layers 1 and 2 belong to the
        // two groups.
        tiles.reset(rectangles, 3);
        int index = 0;
        for (const Colour& colour : {base, first, second}) {
            std::vector<std::uint8_t> frame;
            for (int pixel = 0; pixel < size.width() * size.height(); ++pixel)
                frame.insert(frame.end(), colour.begin(), colour.end());
            // `frame` ends with each pass of the loop, so mix later works only from what keepLayer
            // took from it.
            tiles.keepLayer(index++, frame.data(), size);
        }
        // One weight for each group layer, that is, the number of layers less the base.
        const std::array<float, 2> weights{firstWeight, secondWeight};
        for (std::size_t r = 0; r < rectangles.size(); ++r) {
            // The buffer is filled with 7, so any channel mix fails to write would show up as a
            // wrong value; largestRectangle counts pixels, hence the factor of 4.
            std::vector<std::uint8_t> out(tiles.largestRectangle() * 4, 7);
            // mix writes rectangle r's pixels packed row after row from the start of `out`.
            tiles.mix(r, weights.data(), out.data());
            const int pixels = rectangles[r].width() * rectangles[r].height();
            for (int pixel = 0; pixel < pixels; ++pixel) {
                const Colour got{out[4 * pixel], out[4 * pixel + 1], out[4 * pixel + 2],
                                 out[4 * pixel + 3]};
                QCOMPARE(got, mixed);
            }
        }
    }

    void aMixOfTheTilesReadsEachRectanglesOwnPixels() {
        // Every channel of every pixel differs, and so do the layers: a mix out of place or
        // out of order shows at once. Weights of a quarter and a half are exact.
        const QSize size(9, 5);
        const std::vector<QRect> rectangles{{1, 0, 4, 2}, {6, 2, 3, 3}, {0, 4, 2, 1}};
        const auto value = [](int layer, int x, int y, int c) {
            // The value changes with layer, x, y and channel, so a pixel read from the wrong
            // place, layer or channel gives a different number.
            return (7 * x + 31 * y + 5 * c + 60 * layer) % 256;
        };
        yelkora::LampTilePixels tiles;
        tiles.reset(rectangles, 3);
        for (int layer = 0; layer < 3; ++layer) {
            std::vector<std::uint8_t> frame;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    for (int c = 0; c < 4; ++c)
                        frame.push_back(static_cast<std::uint8_t>(value(layer, x, y, c)));
            tiles.keepLayer(layer, frame.data(), size);
        }
        // The rectangles hold 8, 9 and 2 pixels, so the largest is the 3 x 3 one.
        QCOMPARE(tiles.largestRectangle(), std::size_t(9));
        const std::array<float, 2> weights{0.25f, 0.5f};
        for (std::size_t r = 0; r < rectangles.size(); ++r) {
            std::vector<std::uint8_t> out(tiles.largestRectangle() * 4);
            tiles.mix(r, weights.data(), out.data());
            const QRect& rectangle = rectangles[r];
            const std::uint8_t* got = out.data();
            // QRect's bottom() and right() are inclusive, so these loops visit every pixel of the
            // rectangle in the order mix packs them.
            for (int y = rectangle.top(); y <= rectangle.bottom(); ++y) {
                for (int x = rectangle.left(); x <= rectangle.right(); ++x) {
                    for (int c = 0; c < 4; ++c, ++got) {
                        const double base = value(0, x, y, c);
                        const double sum = base + 0.25 * (value(1, x, y, c) - base) +
                                           0.5 * (value(2, x, y, c) - base);
                        // The same rule as the colour rows: base plus weighted differences,
                        // rounded half up and held to 0-255.
                        const int expected = std::clamp(int(std::floor(sum + 0.5)), 0, 255);
                        QVERIFY2(*got == expected,
                                 qPrintable(QStringLiteral("%1,%2 channel %3: %4, not %5")
                                                .arg(x)
                                                .arg(y)
                                                .arg(c)
                                                .arg(*got)
                                                .arg(expected)));
                    }
                }
            }
        }
    }
};

// Runs the test slots under a QCoreApplication, which is all these tests need since they show no
// window.
QTEST_GUILESS_MAIN(TestRenderParts)
#include "tst_renderparts.moc"

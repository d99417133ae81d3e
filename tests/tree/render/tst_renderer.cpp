// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The renderer drawing the declared scene offscreen. Pixels are checked at places computed
// from the scene (a lantern's projected glass, the frame's corners), with tolerance.
#include "SceneRendering.h"

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <QtTest>

using namespace yelkora;

namespace {

constexpr int kSide = 540;
// Own coordinates of the middle of a lantern's glass (the panels span y 0.195 .. 3.805).
const QVector3D kGlassCentre(0.0f, 2.0f, 0.0f);

const QStringList kLanterns = {"Model3D10", "Model3D11", "Model3D12", "Model3D13",
                               "Model3D14", "Model3D15", "Model3D16", "Model3D17"};

using Rgba = std::function<bool(const QColor&)>;

bool isAqua(const QColor& c) {
    return c.alpha() > 240 && c.green() > 150 && c.blue() > 150 && c.red() < 110;
}
bool isLime(const QColor& c) {
    return c.alpha() > 240 && c.green() > 150 && c.red() < 110 && c.blue() < 110;
}
bool isYellow(const QColor& c) {
    return c.alpha() > 240 && c.red() > 150 && c.green() > 150 && c.blue() < 110;
}
bool isRed(const QColor& c) {
    return c.alpha() > 240 && c.red() > 150 && c.green() < 100;
}

} // namespace

class TestRenderer : public QObject, private test::SceneRendering {
    Q_OBJECT

private:
    QImage draw(double time, int samples = 4) {
        m_renderer->setSamples(samples);
        m_renderer->render(*m_scene, QSize(kSide, kSide), time);
        return m_renderer->grabFrame();
    }

    QPointF project(const QString& model, const QVector3D& own = kGlassCentre) const {
        const QVector3D scene = m_scene->model(model)->localToScene().map(own);
        const QVector3D ndc =
            (m_scene->camera.projectionMatrix(kSide, kSide) * m_scene->camera.viewMatrix())
                .map(scene);
        return {(ndc.x() * 0.5 + 0.5) * kSide, (0.5 - ndc.y() * 0.5) * kSide};
    }

    // Whether a pixel within `radius` of `at` passes `test`.
    static bool near(const QImage& image, QPointF at, int radius, const Rgba& test) {
        const QPoint centre = at.toPoint();
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                const QPoint p = centre + QPoint(dx, dy);
                if (image.rect().contains(p) && test(image.pixelColor(p)))
                    return true;
            }
        }
        return false;
    }

    // Channel differences between two frames: the mean, and how many exceed a few levels.
    struct Difference {
        double mean = 0.0;
        int off = 0;
        int largest = 0;
    };
    static Difference difference(const QImage& a, const QImage& b) {
        Difference result;
        qint64 total = 0;
        for (int y = 0; y < a.height(); ++y) {
            const uchar* p = a.constScanLine(y);
            const uchar* q = b.constScanLine(y);
            for (int x = 0; x < 4 * a.width(); ++x) {
                const int d = std::abs(int(p[x]) - int(q[x]));
                result.largest = std::max(result.largest, d);
                total += d;
                result.off += d > 4 ? 1 : 0;
            }
        }
        result.mean = double(total) / (4.0 * a.width() * a.height());
        return result;
    }

    // The frame as drawn whole, reusing nothing.
    QImage drawWhole(double time) {
        m_renderer->setFrameReuse(false);
        const QImage drawn = draw(time);
        m_renderer->setFrameReuse(true);
        return drawn;
    }

    void stopTheLamps() {
        for (const auto& animation : m_scene->animations())
            animation->disable();
    }

    // Pixels with a channel more than 8 levels apart.
    static int pixelsApart(const QImage& a, const QImage& b) {
        int count = 0;
        for (int y = 0; y < a.height(); ++y) {
            const uchar* p = a.constScanLine(y);
            const uchar* q = b.constScanLine(y);
            for (int x = 0; x < a.width(); ++x) {
                bool apart = false;
                for (int c = 0; c < 4; ++c)
                    apart = apart || std::abs(int(p[4 * x + c]) - int(q[4 * x + c])) > 8;
                count += apart ? 1 : 0;
            }
        }
        return count;
    }

    void showOnly(const QStringList& names) {
        for (const auto& model : m_scene->models())
            model->visible = names.contains(model->name);
    }

private slots:
    void initTestCase() { QVERIFY(setUpContext()); }

    void init() {
        const QString error = loadDeclaredScene();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void cleanupTestCase() { releaseRenderer(); }

    void cornersAreTransparentAndTheTopLanternGlows() {
        const QImage frame = draw(0.0);
        QCOMPARE(frame.size(), QSize(kSide, kSide));
        for (const QPoint corner : {QPoint(0, 0), QPoint(kSide - 1, 0), QPoint(0, kSide - 1),
                                    QPoint(kSide - 1, kSide - 1)})
            QCOMPARE(frame.pixelColor(corner).alpha(), 0);
        // Model3D15 hangs in the thin top of the crown: its glass shows between the
        // whorls in the whole scene, within a few pixels of its centre.
        QVERIFY(near(frame, project("Model3D15"), 5, isAqua));
    }

    void lanternsShowTheirColoursAtTheStart_data() {
        QTest::addColumn<QString>("lantern");
        QTest::addColumn<Rgba>("colour");
        QTest::newRow("a blue lantern glows aqua") << "Model3D15" << Rgba(isAqua);
        QTest::newRow("the green lantern glows lime") << "Model3D12" << Rgba(isLime);
        QTest::newRow("a yellow lantern glows yellow") << "Model3D13" << Rgba(isYellow);
        QTest::newRow("a red lantern glows red") << "Model3D10" << Rgba(isRed);
        QTest::newRow("the lantern without a light still glows red") << "Model3D11" << Rgba(isRed);
    }

    void lanternsShowTheirColoursAtTheStart() {
        QFETCH(QString, lantern);
        QFETCH(Rgba, colour);
        // Only the lanterns, so that no branch in front decides the outcome.
        showOnly(kLanterns);
        const QImage frame = draw(0.0);
        QVERIFY(near(frame, project(lantern), 1, colour));
    }

    void blueLanternsAreDarkTwoSecondsIn() {
        showOnly(kLanterns);
        const QImage frame = draw(2.0);
        const QColor glass = frame.pixelColor(project("Model3D15").toPoint());
        QCOMPARE(glass.alpha(), 255);
        QVERIFY2(glass.green() < 80 && glass.blue() < 110, qPrintable(glass.name(QColor::HexArgb)));
        // The yellow ones wait 4.5 s before they start to fade.
        QVERIFY(near(frame, project("Model3D13"), 1, isYellow));
    }

    void aBlueLanternGlowsBackUpOverTheSecondHalfOfItsCycle_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("lit"); // share of the full aqua glow
        QTest::newRow("a quarter back at 2.5 s") << 2.5 << 0.25;
        QTest::newRow("half back at 3 s") << 3.0 << 0.5;
        QTest::newRow("three quarters back at 3.5 s") << 3.5 << 0.75;
        QTest::newRow("full again at 4 s") << 4.0 << 1.0;
    }

    void aBlueLanternGlowsBackUpOverTheSecondHalfOfItsCycle() {
        QFETCH(double, seconds);
        QFETCH(double, lit);
        showOnly(kLanterns);
        // The glass's own glow dominates its colour; the lanterns' light adds a little.
        const QColor glass = draw(seconds).pixelColor(project("Model3D15").toPoint());
        const QString shown = glass.name(QColor::HexArgb);
        QCOMPARE(glass.alpha(), 255);
        QVERIFY2(glass.red() < 60, qPrintable(shown));
        QVERIFY2(std::abs(glass.green() - 255 * lit) <= 32, qPrintable(shown));
        QVERIFY2(std::abs(glass.blue() - 255 * lit) <= 32, qPrintable(shown));
    }

    void hiddenModelsAndUnboundMeshesAreNotDrawn() {
        showOnly({"Model3D15"});
        QVERIFY(near(draw(0.0), project("Model3D15"), 1, isAqua));

        m_scene->model("Model3D15")->visible = false;
        QCOMPARE(draw(0.0).pixelColor(project("Model3D15").toPoint()).alpha(), 0);

        // Without its material the glass is not drawn: the lantern's inside shows through.
        m_scene->model("Model3D15")->visible = true;
        m_scene->model("Model3D15")->meshes[0].material = nullptr;
        QVERIFY(!near(draw(0.0), project("Model3D15"), 1, isAqua));
    }

    void opacityFadesTheFrameAsOneLayer() {
        showOnly({"Model3D15"});
        const QPoint glass = project("Model3D15").toPoint();
        m_scene->setOpacity(0.5);
        const QColor faded = draw(0.0).pixelColor(glass);
        // Premultiplied: alpha halves and no channel exceeds it.
        QVERIFY2(qAbs(faded.alpha() - 128) <= 2, qPrintable(QString::number(faded.alpha())));
        const QImage straight = m_renderer->grabFrame();
        const uchar* px = straight.constScanLine(glass.y()) + 4 * glass.x();
        QVERIFY(px[0] <= px[3] && px[1] <= px[3] && px[2] <= px[3]);

        QVERIFY(m_renderer->hasFadeLayer());

        m_scene->setOpacity(0.0);
        const QImage none = draw(0.0);
        QCOMPARE(none.pixelColor(glass).alpha(), 0);
        // At full opacity the fade's layer is given up, and made again for the next fade.
        m_scene->setOpacity(1.0);
        const QImage full = draw(0.0);
        QVERIFY(!m_renderer->hasFadeLayer());
        m_scene->setOpacity(0.5);
        QCOMPARE(draw(0.0).pixelColor(glass), faded);
        m_scene->setOpacity(1.0);
        QCOMPARE(draw(0.0), full);
    }

    void theLampsBlinkMixedFromLayersAsDrawn_data() {
        QTest::addColumn<bool>("software");
        QTest::newRow("the tiles mixed by the mixing shader, as on a GPU") << false;
        QTest::newRow("the tiles mixed on the CPU, as on a software rasteriser") << true;
    }

    void theLampsBlinkMixedFromLayersAsDrawn() {
        QFETCH(bool, software);
        const bool wasSoftware = m_renderer->softwareRasterizer();
        m_renderer->setSoftwareRasterizer(software);
        const auto restore = qScopeGuard([&] { m_renderer->setSoftwareRasterizer(wasSoftware); });
        // A still scene: after a few frames the blink is mixed from layers drawn once.
        QImage mixed;
        for (int frame = 0; frame < 8; ++frame)
            mixed = draw(0.5 + 0.05 * frame);
        QVERIFY(m_renderer->lastFrameMixed());
        for (const double time : {1.2, 2.7, 4.1, 5.9, 7.3}) {
            // The second of two mixes in a row covers only the tiles the lamps change.
            draw(time - 0.05);
            mixed = draw(time);
            QVERIFY(m_renderer->lastFrameMixed());
            QVERIFY(m_renderer->lastFrameRedrawn().isEmpty());
            const QImage drawn = drawWhole(time);
            QVERIFY(!m_renderer->lastFrameMixed());
            // Channel values more than a few levels apart: where light saturates a surface
            // (a lantern's glass) the mix is clamped after the sum, the drawn frame per light.
            const Difference d = difference(mixed, drawn);
            qInfo("t %.1f: mean %.3f largest %d off %d", time, d.mean, d.largest, d.off);
            QVERIFY2(d.mean < 0.25 && d.off < kSide * kSide * 4 / 1000,
                     qPrintable(QStringLiteral("mean %1, %2 off").arg(d.mean).arg(d.off)));
            // The lamps' halos are part of the mix: their light shows beyond the drawn pixels
            // (colour above coverage) in the mixed frame as in the drawn one.
            const auto haloPixels = [](const QImage& image) {
                int count = 0;
                for (int y = 0; y < image.height(); ++y) {
                    const uchar* p = image.constScanLine(y);
                    for (int x = 0; x < image.width(); ++x, p += 4)
                        count += std::max({p[0], p[1], p[2]}) > p[3] + 8 ? 1 : 0;
                }
                return count;
            };
            const int inDrawn = haloPixels(drawn);
            QVERIFY2(inDrawn > 500, qPrintable(QString::number(inDrawn)));
            QVERIFY2(std::abs(haloPixels(mixed) - inDrawn) < inDrawn / 20,
                     qPrintable(QStringLiteral("%1 vs %2").arg(haloPixels(mixed)).arg(inDrawn)));
        }
        // The dog's blink changes one model: the mix stays, with the dog's box drawn over it.
        Model* dog = m_scene->model("Model3D18");
        for (const QString eyes : {"LightMaterialSource7", "LightMaterialSource1"}) {
            dog->meshes.front().material = m_scene->material(eyes);
            for (const double time : {8.0, 8.05, 8.1}) {
                mixed = draw(time);
                QVERIFY(m_renderer->lastFrameMixed());
                const QRect box = m_renderer->lastFrameRedrawn();
                QCOMPARE(box.isEmpty(), eyes == "LightMaterialSource1");
                QVERIFY(box.width() * box.height() < kSide * kSide / 4);
                const Difference d = difference(mixed, drawWhole(time));
                QVERIFY2(d.mean < 0.25 && d.off < kSide * kSide * 4 / 1000,
                         qPrintable(QStringLiteral("%1 at %2: mean %3, %4 off")
                                        .arg(eyes)
                                        .arg(time)
                                        .arg(d.mean)
                                        .arg(d.off)));
            }
        }
    }

    void aBlinkStepChangesTheFrameOnlyInItsBoxes_data() {
        QTest::addColumn<double>("opacity");
        QTest::newRow("opaque") << 1.0;
        QTest::newRow("faded, the fade redone in the boxes alone") << 0.5;
    }

    void aBlinkStepChangesTheFrameOnlyInItsBoxes() {
        QFETCH(double, opacity);
        m_scene->setOpacity(opacity);
        const QRect frame(0, 0, kSide, kSide);
        QImage before;
        for (int step = 0; step < 8; ++step)
            before = draw(0.5 + 0.05 * step);
        QVERIFY(m_renderer->lastFrameMixed());
        for (const double time : {1.2, 2.7, 4.1}) {
            before = draw(time - 0.05);
            const QImage after = draw(time);
            const std::vector<QRect> boxes = m_renderer->lastFrameChanges();
            QVERIFY(!boxes.empty());
            int boxArea = 0;
            for (const QRect& box : boxes) {
                QVERIFY(frame.contains(box));
                boxArea += box.width() * box.height();
            }
            QVERIFY2(boxArea < kSide * kSide * 3 / 4, qPrintable(QString::number(boxArea)));
            int changed = 0;
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    if (before.pixel(x, y) == after.pixel(x, y))
                        continue;
                    ++changed;
                    const QPoint p(x, y);
                    QVERIFY2(std::any_of(boxes.begin(), boxes.end(),
                                         [p](const QRect& box) { return box.contains(p); }),
                             qPrintable(QStringLiteral("%1,%2 at %3").arg(x).arg(y).arg(time)));
                }
            }
            QVERIFY(changed > 100); // the lamps did change between the steps
            // The same frame faded whole: a new opacity, then the one before again.
            m_scene->setOpacity(opacity / 2);
            draw(time);
            m_scene->setOpacity(opacity);
            QCOMPARE(draw(time), after);
            QCOMPARE(m_renderer->lastFrameChanges(), std::vector<QRect>{frame});
        }
        m_scene->setOpacity(1.0);
    }

    void theLampLayersAreHeldOnlyWhileTheLampsBlinkOnAStillTree() {
        const auto drawStill = [this](double from) {
            for (int frame = 0; frame < 8; ++frame)
                draw(from + 0.05 * frame);
        };
        drawStill(0.5);
        QVERIFY(m_renderer->hasLampLayers());
        QVERIFY(m_renderer->lastFrameMixed());
        // A turning tree gives them up; standing still again, it draws them anew.
        const bool software = m_renderer->softwareRasterizer();
        m_renderer->setSoftwareRasterizer(true);
        m_renderer->render(*m_scene, QSize(kSide, kSide), 1.0, FrameQuality::Moving);
        m_renderer->setSoftwareRasterizer(software);
        QVERIFY(!m_renderer->hasLampLayers());
        drawStill(1.1);
        QVERIFY(m_renderer->hasLampLayers());
        // Dark lamps need none, and none are drawn while they stay dark.
        stopTheLamps();
        const QImage dark = draw(2.0);
        QVERIFY(!m_renderer->hasLampLayers());
        QVERIFY(!m_renderer->lastFrameMixed());
        drawStill(2.1);
        QVERIFY(!m_renderer->hasLampLayers());
        QCOMPARE(draw(2.5), dark);
    }

    void aChangeToFewModelsRedrawsTheirBoxAsDrawnWhole_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("change");
        // Of the whole frame's triangles, the most the box may draw: beside the tree, the
        // dog's box skips the wedges of the crown that cannot reach it.
        QTest::addColumn<int>("percentDrawn");
        enum { ShutEyes, Hide, Move };
        QTest::newRow("the dog's eyes shut") << "Model3D18" << int(ShutEyes) << 50;
        QTest::newRow("a lantern hidden") << "Model3D10" << int(Hide) << 100;
        QTest::newRow("the dog moved") << "Model3D18" << int(Move) << 50;
    }

    void aChangeToFewModelsRedrawsTheirBoxAsDrawnWhole() {
        QFETCH(QString, model);
        QFETCH(int, change);
        QFETCH(int, percentDrawn);
        stopTheLamps();
        const QImage before = draw(1.0);
        QCOMPARE(m_renderer->lastFrameRedrawn(), QRect(0, 0, kSide, kSide));
        // Nothing changed: nothing is drawn.
        QCOMPARE(draw(1.05), before);
        QVERIFY(m_renderer->lastFrameRedrawn().isEmpty());

        Model* changed = m_scene->model(model);
        if (change == 0)
            changed->meshes.front().material = m_scene->material("LightMaterialSource7");
        else if (change == 1)
            changed->visible = false;
        else
            changed->position += QVector3D(0.3f, 0.0f, 0.0f);
        const QImage boxed = draw(1.1);
        const std::size_t boxedTriangles = m_renderer->lastFrame().trianglesDrawn;
        const QRect box = m_renderer->lastFrameRedrawn();
        QVERIFY2(!box.isEmpty() && box.width() * box.height() < kSide * kSide / 4,
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(box.x())
                                .arg(box.y())
                                .arg(box.width())
                                .arg(box.height())));
        QVERIFY(boxed != before);
        // Exactly the pixels a whole frame has: the same triangles cover each pixel inside
        // the box, and outside it nothing changed.
        QCOMPARE(boxed, drawWhole(1.1));
        const std::size_t wholeTriangles = m_renderer->lastFrame().trianglesDrawn;
        QVERIFY2(boxedTriangles * 100 <= wholeTriangles * static_cast<std::size_t>(percentDrawn),
                 qPrintable(QStringLiteral("%1 of %2").arg(boxedTriangles).arg(wholeTriangles)));
    }

    void aSceneBackAsItWasGetsTheFrameBefore() {
        stopTheLamps();
        Model* dog = m_scene->model("Model3D18");
        Material* open = dog->meshes.front().material;
        Material* shut = m_scene->material("LightMaterialSource7");
        const QImage opened = draw(1.0);
        dog->meshes.front().material = shut;
        const QImage closed = draw(1.1);
        QVERIFY(closed != opened);
        for (int blink = 0; blink < 2; ++blink) {
            dog->meshes.front().material = open;
            QCOMPARE(draw(2.0 + blink), opened);
            QVERIFY(m_renderer->lastFrameRedrawn().isEmpty());
            dog->meshes.front().material = shut;
            QCOMPARE(draw(2.1 + blink), closed);
            QVERIFY(m_renderer->lastFrameRedrawn().isEmpty());
        }
        // Anything else changed: drawn again.
        m_scene->model("Model3D18")->visible = false;
        draw(4.0);
        QVERIFY(!m_renderer->lastFrameRedrawn().isEmpty());
    }

    void multisamplingSoftensTheEdges() {
        const auto partlyCovered = [](const QImage& image) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y) {
                const uchar* line = image.constScanLine(y);
                for (int x = 0; x < image.width(); ++x)
                    count += line[4 * x + 3] > 0 && line[4 * x + 3] < 255;
            }
            return count;
        };
        // A lit lamp's halo covers a little too, and is not an edge: left out here.
        const ShadingParameters shading = m_renderer->shading();
        ShadingParameters noHaloCover = shading;
        noHaloCover.haloCover = 0.0f;
        m_renderer->setShading(noHaloCover);
        const auto restore = qScopeGuard([&] { m_renderer->setShading(shading); });
        // Untextured models only: a texture's own soft edges would blur the picture.
        showOnly(kLanterns);
        QCOMPARE(partlyCovered(draw(0.0, 0)), 0);
        QVERIFY(partlyCovered(draw(0.0, 4)) > 100);
    }

    void wedgeOrderKeepsTheStillPicture() {
        // Nearest wedges first changes only which of two surfaces at one depth wins.
        m_renderer->setFrameReuse(false);
        const QImage ordered = draw(0.5);
        const std::size_t all = m_renderer->lastFrame().trianglesDrawn;
        m_renderer->setWedgeOrder(false);
        const QImage own = draw(0.5);
        m_renderer->setWedgeOrder(true);
        m_renderer->setFrameReuse(true);
        QCOMPARE(m_renderer->lastFrame().trianglesDrawn, all);
        QVERIFY2(pixelsApart(ordered, own) < kSide * kSide / 1000,
                 qPrintable(QString::number(pixelsApart(ordered, own))));
    }

    void meshArraysGoOnceUploadedAndThePictureStays() {
        const QImage before = drawWhole(0.5);
        const std::size_t triangles = m_renderer->lastFrame().trianglesDrawn;
        m_renderer->releaseUploadedArrays(*m_scene);
        for (const auto& model : m_scene->models()) {
            for (const ModelMesh& mesh : model->meshes) {
                if (!mesh.geometry)
                    continue;
                // Their memory, not just their contents.
                QCOMPARE(mesh.geometry->positions.capacity() + mesh.geometry->normals.capacity() +
                             mesh.geometry->texCoords.capacity() +
                             mesh.geometry->indices.capacity(),
                         std::size_t(0));
                QVERIFY(!mesh.geometry->name.isEmpty());
            }
        }
        QCOMPARE(drawWhole(0.5), before);
        QCOMPARE(m_renderer->lastFrame().trianglesDrawn, triangles);
        // Still frames after the release reuse and mix as before.
        m_renderer->setFrameReuse(true);
        QImage mixed;
        for (int frame = 0; frame < 8; ++frame)
            mixed = draw(0.5 + 0.05 * frame);
        QVERIFY(m_renderer->lastFrameMixed());
    }

    void aMovingFrameOnSoftwareGlLeavesOutTheCrownsFarSide() {
        m_renderer->setFrameReuse(false);
        draw(0.5);
        const std::size_t all = m_renderer->lastFrame().trianglesDrawn;
        const bool software = m_renderer->softwareRasterizer();
        m_renderer->setSoftwareRasterizer(true);
        m_renderer->setSamples(4);
        m_renderer->render(*m_scene, QSize(kSide, kSide), 0.5, FrameQuality::Moving);
        const QImage reduced = m_renderer->grabFrame();
        QCOMPARE(m_renderer->lastFrameSamples(), 0);
        const std::size_t drawn = m_renderer->lastFrame().trianglesDrawn;
        // The far third of the crown and the trunk: a fifth of the scene's triangles.
        QVERIFY2(drawn < all * 85 / 100 && drawn > all * 60 / 100,
                 qPrintable(QStringLiteral("%1 of %2").arg(drawn).arg(all)));
        // Hidden behind the near side: only a few gaps in the crown show the difference.
        m_renderer->setWedgeOrder(false);
        m_renderer->render(*m_scene, QSize(kSide, kSide), 0.5, FrameQuality::Moving);
        const QImage whole = m_renderer->grabFrame();
        m_renderer->setWedgeOrder(true);
        QCOMPARE(m_renderer->lastFrame().trianglesDrawn, all);
        QVERIFY2(pixelsApart(reduced, whole) < kSide * kSide / 100,
                 qPrintable(QString::number(pixelsApart(reduced, whole))));
        // The still frame after the motion, and every frame of a GPU, draw it all.
        m_renderer->render(*m_scene, QSize(kSide, kSide), 0.6, FrameQuality::Still);
        QCOMPARE(m_renderer->lastFrame().trianglesDrawn, all);
        m_renderer->setSoftwareRasterizer(false);
        // (A GPU draws the finer needles.)
        m_renderer->render(*m_scene, QSize(kSide, kSide), 0.6, FrameQuality::Still);
        const std::size_t allFine = m_renderer->lastFrame().trianglesDrawn;
        m_renderer->render(*m_scene, QSize(kSide, kSide), 0.6, FrameQuality::Moving);
        QCOMPARE(m_renderer->lastFrame().trianglesDrawn, allFine);
        QCOMPARE(m_renderer->lastFrameSamples(), 4);
        m_renderer->setSoftwareRasterizer(software);
        m_renderer->setFrameReuse(true);
    }

    void aLargeMovingFrameOnSoftwareGlIsDrawnSmallerAndScaledUp() {
        const bool software = m_renderer->softwareRasterizer();
        m_renderer->setSoftwareRasterizer(true);
        m_renderer->setSamples(4);
        const QSize large(1080, 1080);
        m_renderer->setFrameReuse(false);
        m_renderer->render(*m_scene, large, 0.5, FrameQuality::Still);
        const std::size_t fine = m_renderer->lastFrame().trianglesDrawn;
        QVERIFY(!m_renderer->drawsCoarseDetail());
        m_renderer->render(*m_scene, large, 0.5, FrameQuality::Moving);
        QVERIFY(m_renderer->lastFrameReduced());
        QCOMPARE(m_renderer->frameSize(), large);
        // Drawn small, it draws the coarse needles, as a small window does.
        QVERIFY2(
            m_renderer->lastFrame().trianglesDrawn < fine / 2,
            qPrintable(
                QStringLiteral("%1 of %2").arg(m_renderer->lastFrame().trianglesDrawn).arg(fine)));
        const QImage moving = m_renderer->grabFrame();
        m_renderer->render(*m_scene, large, 0.5, FrameQuality::Still);
        QVERIFY(!m_renderer->lastFrameReduced());
        QCOMPARE(m_renderer->lastFrameSamples(), 4);
        QCOMPARE(m_renderer->lastFrame().trianglesDrawn, fine);
        m_renderer->setFrameReuse(true);
        const QImage still = m_renderer->grabFrame();
        // The same tree at the same place, only softer: most pixels agree (an empty frame
        // differs from the still one in over a third of its pixels).
        QCOMPARE(moving.size(), still.size());
        const int apart = pixelsApart(moving, still);
        QVERIFY2(apart < large.width() * large.height() / 5, qPrintable(QString::number(apart)));
        m_renderer->setSoftwareRasterizer(software);
    }

    void smallFramesOnSoftwareGlDrawCoarseNeedlesThatLookTheSame() {
        const bool software = m_renderer->softwareRasterizer();
        m_renderer->setFrameReuse(false);
        const auto frame = [this](bool softwareGl, int side) {
            m_renderer->setSoftwareRasterizer(softwareGl);
            m_renderer->setSamples(4);
            m_renderer->render(*m_scene, QSize(side, side), 0.5);
            return std::pair{m_renderer->grabFrame(), m_renderer->lastFrame().trianglesDrawn};
        };
        const auto [fine, fineTriangles] = frame(false, kSide);
        QVERIFY(!m_renderer->drawsCoarseDetail());
        const auto [coarse, coarseTriangles] = frame(true, kSide);
        QVERIFY(m_renderer->drawsCoarseDetail());
        // A large window keeps the fine needles, as a GPU does at every size.
        const std::size_t largeTriangles = frame(true, 1080).second;
        QVERIFY(!m_renderer->drawsCoarseDetail());
        QCOMPARE(largeTriangles, fineTriangles);
        // A window whose arrays went after the upload reads the other level again when it
        // grows or shrinks across the sizes.
        m_renderer->releaseUploadedArrays(*m_scene);
        QCOMPARE(frame(true, kSide), std::pair(coarse, coarseTriangles));
        QCOMPARE(frame(true, 1080).second, fineTriangles);
        m_renderer->setSoftwareRasterizer(software);
        m_renderer->setFrameReuse(true);
        QVERIFY2(coarseTriangles < fineTriangles * 75 / 100,
                 qPrintable(QStringLiteral("%1 of %2").arg(coarseTriangles).arg(fineTriangles)));

        // As much of the window covered, no thinner, and the crown as bright and as green.
        const auto measure = [](const QImage& image) {
            double covered = 0, red = 0, green = 0, blue = 0;
            for (int y = 0; y < image.height(); ++y) {
                const uchar* line = image.constScanLine(y);
                for (int x = 0; x < image.width(); ++x) {
                    covered += line[4 * x + 3] / 255.0;
                    red += line[4 * x];
                    green += line[4 * x + 1];
                    blue += line[4 * x + 2];
                }
            }
            return std::array{covered, red / covered, green / covered, blue / covered};
        };
        const auto a = measure(fine), b = measure(coarse);
        const QString figures = QStringLiteral("covered %1 / %2, rgb %3 %4 %5 / %6 %7 %8")
                                    .arg(a[0])
                                    .arg(b[0])
                                    .arg(a[1])
                                    .arg(a[2])
                                    .arg(a[3])
                                    .arg(b[1])
                                    .arg(b[2])
                                    .arg(b[3]);
        QVERIFY2(std::abs(b[0] - a[0]) < 0.01 * a[0], qPrintable(figures));
        for (int c = 1; c <= 3; ++c)
            QVERIFY2(std::abs(b[c] - a[c]) < 1.5, qPrintable(figures));
    }

    // Where the meshes are coarse, so are the dog's, the bark's and the needles' textures: a
    // small window never samples their largest level. The rug keeps it; a window grown large
    // again reads the largest levels back and shows what it showed before.
    void smallFramesOnSoftwareGlLeaveOutTheTexturesLargestLevel() {
        const bool software = m_renderer->softwareRasterizer();
        m_renderer->setSoftwareRasterizer(true);
        m_renderer->setFrameReuse(false);
        const QStringList keys = QStringList(m_scene->coarseTextures().begin(),
                                             m_scene->coarseTextures().end())
                                 << m_scene->material("LightMaterialSource5")->texture; // rug
        m_renderer->uploadPendingTextures(); // the dog's closed eyes too
        const auto frame = [this, &keys](int side, QList<QSize>* sizes) {
            m_renderer->render(*m_scene, QSize(side, side), 0.5);
            sizes->clear();
            for (const QString& key : keys)
                sizes->append(m_renderer->textureSize(key));
            return m_renderer->grabFrame();
        };
        QList<QSize> large, small, largeAgain;
        const QImage first = frame(1080, &large);
        frame(kSide, &small);
        const QImage again = frame(1080, &largeAgain);
        m_renderer->setSoftwareRasterizer(software);
        m_renderer->setFrameReuse(true);
        QCOMPARE(small.size(), keys.size());
        for (int i = 0; i < keys.size(); ++i) {
            const bool coarse = i < keys.size() - 1;
            QVERIFY2(!large[i].isEmpty(), qPrintable(keys[i]));
            QCOMPARE(small[i], coarse ? large[i] / 2 : large[i]);
        }
        QCOMPARE(largeAgain, large);
        QVERIFY(again == first);
    }

    void aLanternsLightTintsWhatIsAroundIt() {
        // The branches around the top blue lantern darken when the blue lights go out.
        const QPointF lantern = project("Model3D15", QVector3D(0.0f, -1.0f, 0.0f));
        const QRect area(lantern.toPoint() - QPoint(30, 30), QSize(60, 60));
        const auto sum = [&area](const QImage& image) {
            qint64 total = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    total += c.green() + c.blue();
                }
            return total;
        };
        m_scene->model("Model3D15")->visible = false; // its own glass is not the point
        const qint64 lit = sum(draw(0.0));
        m_scene->light("L6")->enabled = false;
        m_scene->light("L7")->enabled = false;
        const qint64 unlit = sum(draw(0.0));
        qInfo() << "green + blue around the lantern, lit and unlit:" << lit << unlit;
        QVERIFY2(lit > unlit + unlit / 20,
                 qPrintable(QStringLiteral("%1 vs %2").arg(lit).arg(unlit)));
    }

    void texturesOfBoundMaterialsAreReadyAndKeptSmall() {
        // A renderer of its own: which textures are still to come depends on its history.
        Renderer renderer;
        QVERIFY(renderer.initialize());
        renderer.upload(*m_scene, AssetLibrary());
        for (const auto& material : m_scene->materials()) {
            if (material->texture.isEmpty())
                continue;
            const bool bound = std::any_of(
                m_scene->models().begin(), m_scene->models().end(), [&](const auto& model) {
                    return std::any_of(
                        model->meshes.begin(), model->meshes.end(),
                        [&](const ModelMesh& m) { return m.material == material.get(); });
                });
            const QSize size = renderer.textureSize(material->texture);
            if (bound)
                QVERIFY2(!size.isEmpty(), qPrintable(material->name));
            if (!size.isEmpty())
                QVERIFY2(qsizetype(size.width()) * size.height() <= kMaxTextureTexels,
                         qPrintable(material->texture));
        }
        // The dog's closed eyes are bound only during a blink: uploaded after the first frame.
        const QString closedEyes = m_scene->material("LightMaterialSource7")->texture;
        QVERIFY(renderer.hasPendingTextures());
        QVERIFY(renderer.textureSize(closedEyes).isEmpty());
        renderer.uploadPendingTextures();
        QVERIFY(!renderer.hasPendingTextures());
        QVERIFY(!renderer.textureSize(closedEyes).isEmpty());
        renderer.release();
    }

    void aFrameUsesAtMostEightLightsInRegistrationOrder() {
        const auto used = [this] {
            QStringList names;
            const Renderer::Statistics& frame = m_renderer->lastFrame();
            for (int i = 0; i < frame.lightsUsed; ++i)
                names << frame.lights[static_cast<std::size_t>(i)]->name;
            return names;
        };
        // Frames drawn whole, not mixed. Light1 and seven lanterns (L2 is off), all at full
        // colour at the start, in the order the scene declares them: L4 comes last.
        drawWhole(0.0);
        QCOMPARE(used(), QStringList({"Light1", "L1", "L3", "L5", "L6", "L7", "L8", "L4"}));
        // With L2 on as well nine are enabled, and the last one declared is left out.
        m_scene->light("L2")->enabled = true;
        drawWhole(0.0);
        QCOMPARE(used(), QStringList({"Light1", "L1", "L2", "L3", "L5", "L6", "L7", "L8"}));
        // Two seconds in, L6 and L7 have faded to black: they add nothing, but still hold
        // their places among the eight, so L4 stays out.
        drawWhole(2.0);
        QCOMPARE(used(), QStringList({"Light1", "L1", "L2", "L3", "L5", "L8"}));
    }
};

QTEST_MAIN(TestRenderer)
#include "tst_renderer.moc"

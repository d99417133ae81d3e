// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// How the scene looks, checked on pixels at places computed from the scene: the rug stays
// opaque along its centre lines at small sizes, the baubles read as glass, a lit lantern
// glows in its own colour, and the crown's top stays visible over a near-black desktop.
#include "SceneRendering.h"

#include <array>
#include <memory>
#include <QtTest>

using namespace yelkora;

namespace {

// Own coordinates of the middle of a lantern's glass (the panels span y 0.195 .. 3.805).
const QVector3D kGlassCentre(0.0f, 2.0f, 0.0f);

struct Ball {
    QVector3D centre; // scene frame
    float radius = 0;
    Argb diffuse = 0;
};

int brightest(const QColor& c) {
    return std::max({c.red(), c.green(), c.blue()});
}

} // namespace

class TestLook : public QObject, private test::SceneRendering {
    Q_OBJECT

private:
    QImage draw(int side, double time, FrameQuality quality = FrameQuality::Still) {
        m_renderer->setSamples(4);
        m_renderer->render(*m_scene, QSize(side, side), time, quality);
        return m_renderer->grabFrame().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    QPointF project(const QVector3D& scene, int side) const {
        const QVector3D ndc =
            (m_scene->camera.projectionMatrix(side, side) * m_scene->camera.viewMatrix())
                .map(scene);
        return {(ndc.x() * 0.5 + 0.5) * side, (0.5 - ndc.y() * 0.5) * side};
    }

    void showOnly(const QStringList& names) {
        for (const auto& model : m_scene->models())
            model->visible = names.contains(model->name);
    }

    std::vector<Ball> balls() const {
        std::vector<Ball> found;
        for (const auto& model : m_scene->models()) {
            for (const ModelMesh& mesh : model->meshes) {
                if (!mesh.geometry || !mesh.material || !mesh.geometry->name.startsWith("ball"))
                    continue;
                const auto& p = mesh.geometry->positions;
                QVector3D low(p[0], p[1], p[2]), high = low;
                for (std::size_t i = 0; i + 2 < p.size(); i += 3) {
                    const QVector3D v(p[i], p[i + 1], p[i + 2]);
                    low = QVector3D(std::min(low.x(), v.x()), std::min(low.y(), v.y()),
                                    std::min(low.z(), v.z()));
                    high = QVector3D(std::max(high.x(), v.x()), std::max(high.y(), v.y()),
                                     std::max(high.z(), v.z()));
                }
                const QMatrix4x4 toScene = model->localToScene();
                const QVector3D centre = toScene.map((low + high) * 0.5f);
                const float radius = (toScene.map(high) - toScene.map(low)).length() / 3.4641f;
                found.push_back({centre, radius, mesh.material->diffuse});
            }
        }
        return found;
    }

private slots:
    void initTestCase() { QVERIFY(setUpContext()); }

    void init() {
        const QString error = loadDeclaredScene();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void cleanupTestCase() { releaseRenderer(); }

    void rugStaysOpaqueAlongItsCentreLines_data() {
        QTest::addColumn<int>("side");
        QTest::newRow("300 px") << 300;
        QTest::newRow("200 px") << 200;
        QTest::newRow("540 px") << 540;
    }
    // Small windows read the rug's picture from its coarse mip levels; the two halves of
    // the picture meet on the centre lines, which must not turn see-through there.
    void rugStaysOpaqueAlongItsCentreLines() {
        QFETCH(int, side);
        showOnly({"Model3D19"});
        const QImage frame = draw(side, 0.0);
        const Model* rug = m_scene->model("Model3D19");
        int checked = 0;
        for (float t = -1.3f; t <= 1.3f; t += 0.05f) {
            // Own units: the rug spans -1.5 .. 1.5; stay clear of its rim.
            for (const QVector3D own : {QVector3D(t, 0, 0), QVector3D(0, 0, t)}) {
                const QPoint at = project(rug->localToScene().map(own), side).toPoint();
                if (!frame.rect().contains(at))
                    continue;
                const int alpha = qAlpha(frame.pixel(at));
                QVERIFY2(alpha >= 250, qPrintable(QStringLiteral("alpha %1 at own (%2, %3)")
                                                      .arg(alpha)
                                                      .arg(own.x())
                                                      .arg(own.z())));
                ++checked;
            }
        }
        QVERIFY(checked > 60);
    }

    void baublesReadAsGlass_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("moving");
        QTest::newRow("still, 1080 px") << 1080 << false;
        // A software rasteriser's frames of a turning tree are cheaper, but still of glass.
        QTest::newRow("moving, 540 px") << 540 << true;
        QTest::newRow("moving, 1080 px") << 1080 << true;
    }

    // Glass: every ball keeps its own colour in its lower half, and shows a bright,
    // nearly white highlight somewhere on its face.
    void baublesReadAsGlass() {
        QFETCH(int, side);
        QFETCH(bool, moving);
        const bool software = m_renderer->softwareRasterizer();
        if (moving)
            m_renderer->setSoftwareRasterizer(true);
        showOnly({"Model3D5", "Model3D6", "Model3D7", "Model3D8", "Model3D9"});
        const QImage frame = draw(side, 0.0, moving ? FrameQuality::Moving : FrameQuality::Still);
        m_renderer->setSoftwareRasterizer(software);
        const std::vector<Ball> all = balls();
        QCOMPARE(int(all.size()), 10);
        for (const Ball& ball : all) {
            const QString name = QStringLiteral("ball of colour %1").arg(ball.diffuse, 8, 16);
            const QColor declared = QColor::fromRgba(ball.diffuse);
            // Lower half (up is -y): the mean of a small patch below the centre.
            const QPointF below = project(ball.centre + QVector3D(0, ball.radius * 0.55f, 0), side);
            int r = 0, g = 0, b = 0, n = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const QColor c = frame.pixelColor(below.toPoint() + QPoint(dx, dy));
                    r += c.red();
                    g += c.green();
                    b += c.blue();
                    ++n;
                }
            const QColor mean(r / n, g / n, b / n);
            QVERIFY2(brightest(mean) >= 60,
                     qPrintable(name + " is near black below: " + mean.name()));
            // Its own hue: the declared dominant channel stays dominant.
            const int want = brightest(declared);
            if (declared.red() == want)
                QVERIFY2(mean.red() >= mean.green() && mean.red() >= mean.blue(), qPrintable(name));
            if (declared.blue() == want)
                QVERIFY2(mean.blue() >= mean.red() && mean.blue() >= mean.green(),
                         qPrintable(name));

            // A highlight within the ball's disc.
            const QPointF centre = project(ball.centre, side);
            const double pixels =
                (project(ball.centre + QVector3D(ball.radius, 0, 0), side) - centre).x();
            int whitest = 0;
            for (int dy = -int(pixels); dy <= int(pixels); ++dy)
                for (int dx = -int(pixels); dx <= int(pixels); ++dx) {
                    if (dx * dx + dy * dy > pixels * pixels * 0.8)
                        continue;
                    const QColor c = frame.pixelColor(centre.toPoint() + QPoint(dx, dy));
                    whitest = std::max(whitest, std::min({c.red(), c.green(), c.blue()}));
                }
            QVERIFY2(whitest >= 200, qPrintable(name + " has no highlight"));
        }
    }

    void litLanternGlowsInItsColour_data() {
        QTest::addColumn<QString>("lantern");
        QTest::addColumn<double>("lit");  // seconds: full colour
        QTest::addColumn<double>("dark"); // seconds: faded to black
        QTest::addColumn<QColor>("colour");
        QTest::newRow("blue") << "Model3D15" << 0.0 << 2.0 << QColor(0, 255, 255);
        QTest::newRow("green") << "Model3D12" << 0.0 << 3.5 << QColor(0, 255, 0);
        QTest::newRow("red") << "Model3D10" << 0.0 << 5.0 << QColor(255, 0, 102);
        QTest::newRow("yellow") << "Model3D13" << 0.0 << 6.5 << QColor(255, 255, 0);
    }
    // Beside the glass, outside the lantern, the halo adds the lamp's colour to a dark
    // desktop while the lamp is lit, half of it at half brightness, and nothing once the lamp
    // has faded. On a white desktop, where added light shows nothing, it tints the white with
    // the lamp's colour. Its coverage stays below the half that takes the pointer.
    void litLanternGlowsInItsColour() {
        QFETCH(QString, lantern);
        QFETCH(double, lit);
        QFETCH(double, dark);
        QFETCH(QColor, colour);
        constexpr int side = 540;
        const QColor desktop(0x10, 0x10, 0x10);
        showOnly({lantern});
        const Model* model = m_scene->model(lantern);
        const QVector3D glass = model->localToScene().map(kGlassCentre);
        // Half a unit to the side in the scene: past the lantern's 0.375 radius.
        const QPoint beside = project(glass + QVector3D(0.55f, 0, 0), side).toPoint();
        const QColor white(255, 255, 255);
        QColor onWhite;
        const auto glowAt = [&](double time) {
            m_scene->startAnimations(0.0);
            const QImage frame = draw(side, time);
            const int coverage = qAlpha(frame.pixel(beside));
            const QColor seen = overBackground(frame, desktop).pixelColor(beside);
            onWhite = overBackground(frame, white).pixelColor(beside);
            return std::pair{coverage,
                             QVector3D(seen.red() - desktop.red(), seen.green() - desktop.green(),
                                       seen.blue() - desktop.blue())};
        };

        const auto [coverage, glow] = glowAt(lit);
        QVERIFY2(coverage > 0 && coverage < 128, qPrintable(QString::number(coverage)));
        // On white the channels the lamp lacks are taken down; the ones it has stay full.
        const std::array<int, 3> whiteSeen{onWhite.red(), onWhite.green(), onWhite.blue()};
        const float strongest = std::max({glow.x(), glow.y(), glow.z()});
        QVERIFY2(strongest >= 30, qPrintable(QString::number(strongest)));
        // The channels the lamp has are lit, the ones it lacks stay low.
        const std::array<int, 3> have{colour.red(), colour.green(), colour.blue()};
        for (int c = 0; c < 3; ++c) {
            if (have[c] == 255) {
                QVERIFY2(glow[c] >= strongest * 0.8f, qPrintable(QString::number(glow[c])));
                QVERIFY2(whiteSeen[c] >= 250, qPrintable(onWhite.name()));
            }
            if (have[c] == 0) {
                QVERIFY2(glow[c] <= strongest * 0.2f, qPrintable(QString::number(glow[c])));
                QVERIFY2(whiteSeen[c] <= 225, qPrintable(onWhite.name()));
            }
        }
        // A second into the fade the lamp is at half its colour, and so is its halo.
        const float half =
            glowAt(dark - 1.0)
                .second[int(std::max_element(have.begin(), have.end()) - have.begin())];
        const float full = glow[int(std::max_element(have.begin(), have.end()) - have.begin())];
        QVERIFY2(std::abs(half - full * 0.5f) <= full * 0.15f + 2.0f,
                 qPrintable(QStringLiteral("%1 of %2").arg(half).arg(full)));

        const QVector3D faded = glowAt(dark).second;
        QVERIFY2(
            std::max({faded.x(), faded.y(), faded.z()}) <= 2.0f,
            qPrintable(QStringLiteral("%1 %2 %3").arg(faded.x()).arg(faded.y()).arg(faded.z())));
    }

    // Over #101010 the top of the crown must not sink into the desktop.
    void crownTopStaysVisibleOnADarkDesktop() {
        constexpr int side = 540;
        const QImage frame = draw(side, 0.0);
        const QImage desktop = overBackground(frame, QColor(0x10, 0x10, 0x10));
        // The top two units of the tree: from the treetop (y -7.0) down to y -5.
        const QPointF top = project({0, -7.0f, 0}, side);
        const QPointF lower = project({0, -5.0f, 0}, side);
        const int halfWidth = int((lower.y() - top.y()) * 0.35);
        qint64 sum = 0, count = 0;
        for (int y = int(top.y()); y <= int(lower.y()); ++y)
            for (int x = int(top.x()) - halfWidth; x <= int(top.x()) + halfWidth; ++x) {
                if (qAlpha(frame.pixel(x, y)) < 200)
                    continue;
                sum += brightest(desktop.pixelColor(x, y));
                ++count;
            }
        QVERIFY(count > 50);
        QVERIFY2(sum / count >= 45, qPrintable(QString::number(sum / count)));
    }
};

QTEST_MAIN(TestLook)
#include "tst_look.moc"

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What the tree window does by itself, on the test display: its timers stepped by hand, the
// mouse (synthesised events, and one real drag through the X server without a window
// manager), the screen clamps and the save at the close.
#include "AssetLibrary.h"
#include "Autostart.h"
#include "EmbeddedAssets.h"
#include "PanelLink.h"
#include "RotationStep.h"
#include "SettingsFile.h"
#include "TreeMotion.h"
#include "TTreeW.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <QWheelEvent>
#include <xcb/xcb.h>

using namespace yelkora;

namespace {

// The trunk's (Model3D1) declared Y angle, which the motion also reports as its start angle. Turn
// expectations add to it: 5 degrees for 20 ticks gives 350, for 30 ticks gives 400, which compares
// as 40, and -15 for 20 ticks gives -50, which compares as 310.
constexpr double kDeclaredTrunkAngle = 250.0;
// The primary monitor at the origin; the screen lists below are given to the window through
// setScreens.
const QRect kPrimary(0, 0, 1920, 1080);
// Directly under the primary and as large, covering y from 1080 to 2159.
const QRect kScreenBelow(0, 1080, 1920, 1080);
// Left of the primary and 1024 high from y 56, so its bottom row is y 1079, the same as the
// primary's.
const QRect kLeftScreen(-1280, 56, 1280, 1024);

// The settings panel as far as the tree window sees it: its control values and a log of
// what the tree window asked it to do.
class FakePanel : public PanelLink {
public:
    // Defaults to true, so a left press starts a drag unless a test switches it off.
    bool mobile = true;
    // Zero here lets the wheel turn the tree; the wheel rows with a non-zero speed expect no turn.
    int speed = 0;
    int opacity = 255;
    bool lamps = false;
    bool exitFade = false;
    // The size the panel reports for any point; with it, a right press at the bottom-left corner
    // of kLeftScreen places the panel at 1079 + 1 - 200 = 880.
    QSize size{300, 200};
    // What collectSettings hands back when the window asks for the panel's settings at the close.
    SettingsValues controls;
    // Each request the window makes, in order, as text such as "placeAndShow -1280,880" or
    // "showhide h". Tests compare the whole list.
    QStringList calls;

    bool mobility() const override { return mobile; }
    int speedPosition() const override { return speed; }
    int opacityPosition() const override { return opacity; }
    bool lampsOn() const override { return lamps; }
    bool exitFadeRunning() const override { return exitFade; }
    QSize panelSize(const QPoint&) const override { return size; }
    void placeAndShow(const QPoint& topLeft) override {
        calls << QStringLiteral("placeAndShow %1,%2").arg(topLeft.x()).arg(topLeft.y());
    }
    void showhide(const QString& direction) override {
        calls << QStringLiteral("showhide ") + direction;
    }
    // Replaces every value with the panel's controls, then restores top, left and rotate from the
    // copy taken first.
    void collectSettings(SettingsValues& values) const override {
        const SettingsValues own = values;
        values = controls;
        // The tree window's own three stay as the caller holds them.
        values.top = own.top;
        values.left = own.left;
        values.rotate = own.rotate;
    }
};

// The declared scene without its heavy meshes; only the dog gets one triangle, so that its
// material can be swapped and drawn.
std::unique_ptr<Scene> lightScene() {
    // Starts from the declared scene, whose models here carry no meshes except the one added
    // below.
    auto scene = Scene::declared();
    auto triangle = std::make_shared<MeshGeometry>();
    triangle->name = QStringLiteral("dog");
    // Three vertices in the z = 0 plane with normals along -z, enough to draw one face.
    triangle->positions = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    triangle->normals = {0.0f, 0.0f, -1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, -1.0f};
    triangle->texCoords = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    triangle->indices = {0, 1, 2};
    // Model3D18 is the dog; the triangle becomes its only mesh, which the blink test reads as
    // meshes.front().
    scene->model(QStringLiteral("Model3D18"))->meshes.push_back({triangle, nullptr});
    // Binds materials after the dog's mesh exists, so the triangle gets a material that the blink
    // can swap.
    bindCreationMaterials(*scene);
    return scene;
}

// The model's Y rotation in degrees; the name must exist in the scene, since the pointer is used
// unchecked.
float angleY(const Scene& scene, const char* model) {
    return scene.model(QString::fromLatin1(model))->rotationY();
}

// (a - b) brought into [-180, 180).
double angleDifference(double a, double b) {
    // std::fmod keeps the sign of a - b, so the inner result lies in (-360, 360). Adding 540 makes
    // it positive, and the outer fmod brings it to [0, 360). Example: a = 350, b = 10 gives 340,
    // then 880, then 160, then -20.
    return std::fmod(std::fmod(a - b, 360.0) + 540.0, 360.0) - 180.0;
}

// Builds a mouse event with no keyboard modifiers. button is the one that changed; held is every
// button down after the event, so a move while dragging passes NoButton with LeftButton held.
QMouseEvent mouseEvent(QEvent::Type type, QPoint local, QPoint global, Qt::MouseButton button,
                       Qt::MouseButtons held) {
    return QMouseEvent(type, QPointF(local), QPointF(global), button, held, Qt::NoModifier);
}

} // namespace

class TestTreeBehaviour : public QObject {
    Q_OBJECT

private:
    // A fresh temporary directory for each test, pointed to by XDG_CONFIG_HOME. It is replaced in
    // init.
    std::unique_ptr<QTemporaryDir> m_config;
    FakePanel m_panel;
    // Created in init and destroyed in cleanup, so every test starts from a newly created window.
    std::unique_ptr<TTreeW> m_tree;

    Scene& scene() { return m_tree->scene(); }

    // Delivers the event synchronously to the window's handler, without going through the event
    // loop, so its effects can be checked on the next line.
    void send(QEvent& event) { QCoreApplication::sendEvent(m_tree.get(), &event); }

    // Shown at a known place, with the first frame drawn, so that every later frame is one
    // that a handler asked for.
    bool showTree(const QRect& geometry = QRect(200, 150, 300, 300)) {
        // Geometry is set before show so the window maps at a known place, which drag and clamp
        // expectations start from.
        m_tree->setTreeGeometry(geometry);
        m_tree->show();
        if (!QTest::qWaitForWindowExposed(m_tree.get()))
            return false;
        // Draws the first frame by hand, so the frame counter afterwards moves only for frames
        // that later handlers request.
        m_tree->renderNow();
        return true;
    }

    // Delivers the update request a repaint asks for, as the event loop would; true when a
    // frame was drawn for it.
    bool drawsAFrame() {
        // Counts frames around one update request. A window with no repaint pending draws nothing
        // and gives false, which lets tests check that a handler asked for no frame.
        const quint64 before = m_tree->framesRendered();
        QEvent update(QEvent::UpdateRequest);
        send(update);
        return m_tree->framesRendered() > before;
    }

    void setScreens(const QList<QRect>& screens) {
        // The lambda captures its own copy of the list, so the caller's list may go out of scope.
        m_tree->setScreens([screens] { return screens; });
    }

    // Where the X server has the window, as opposed to what Qt last asked for.
    QPoint serverPosition() const {
        // Goes to the X server through Qt's native XCB connection rather than trusting Qt's cached
        // geometry.
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11->connection();
        const auto window = static_cast<xcb_window_t>(m_tree->winId());
        // Takes the root window of the first screen of the connection, which translation is
        // measured against.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        auto* reply = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
        // Translating the window's (0, 0) into root coordinates gives its on-screen top-left. No
        // reply yields (-1, -1), which no expected position matches.
        const QPoint position = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-1, -1);
        // XCB replies are malloc'd and owned by the caller; free on a null reply does nothing.
        free(reply);
        return position;
    }

private slots:
    // Assets are loaded once for the whole run, before any window is made.
    void initTestCase() { QVERIFY(initAssets()); }

    void init() {
        // Each test has a config folder of its own: the settings file and the autostart entry
        // never reach the user's.
        m_config = std::make_unique<QTemporaryDir>();
        QVERIFY(m_config->isValid());
        // Set before the window is created, so the settings file path and ShortcutPath both
        // resolve inside the temporary folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
        // RotationStep and ShortcutPending are globals shared with the window; they are reset so
        // no test inherits another's speed or pending autostart entry.
        RotationStep = 0.0f;
        ShortcutPending = false;
        m_panel = FakePanel();

        // Built on the light scene, so tests do not pay for the full meshes; the one test needing
        // the real drawing builds its own window.
        m_tree = std::make_unique<TTreeW>(lightScene());
        QVERIFY2(m_tree->ready(), qPrintable(m_tree->failure()));
        // A clock frozen at 0 makes every time-dependent animation reproducible from run to run.
        m_tree->setClock([] { return 0.0; });
        m_tree->setPanel(&m_panel);
        setScreens({kPrimary});
        // FormCreate runs after the panel and screens are set, as it reads from them; it starts
        // the three timers checked in the first test.
        m_tree->FormCreate();
    }

    void cleanup() {
        // The window goes first, while the globals still hold the test's values, and only then are
        // they cleared.
        m_tree.reset();
        RotationStep = 0.0f;
        ShortcutPending = false;
    }

    void creationPreparesTheFadeInTheTimersAndTheAutostartPath() {
        QCOMPARE(scene().opacity(), 0.0f);
        // The autostart path follows XDG_CONFIG_HOME as set in init, under
        // autostart/Yelkora.desktop.
        QCOMPARE(ShortcutPath, m_config->filePath(QStringLiteral("autostart/Yelkora.desktop")));
        QVERIFY(m_tree->motion());
        QCOMPARE(m_tree->motion()->startAngle(), kDeclaredTrunkAngle);
        // vrashenie is the turning timer, poyavlenie the fade-in and morganie the dog's blink; the
        // first two tick every 50 ms and the blink waits 10 s.
        QVERIFY(m_tree->vrashenie().isActive());
        QCOMPARE(m_tree->vrashenie().interval(), 50);
        QVERIFY(m_tree->poyavlenie().isActive());
        QCOMPARE(m_tree->poyavlenie().interval(), 50);
        QVERIFY(m_tree->morganie().isActive());
        QCOMPARE(m_tree->morganie().interval(), 10000);
    }

    void theFirstTickKeepsTheSatellitesWhereTheyAreDeclared() {
        const auto declared = Scene::declared();
        // One tick with RotationStep still 0 from init, so the satellites should not move.
        m_tree->vrashenieTimer();
        for (int i = 0; i <= 8; ++i) {
            const QString name = QStringLiteral("Model3D1%1").arg(i);
            const QVector3D now = scene().model(name)->position;
            const QVector3D then = declared->model(name)->position;
            QVERIFY2(std::abs(now.x() - then.x()) < 1e-5f && std::abs(now.z() - then.z()) < 1e-5f,
                     qPrintable(name));
            // The height is compared exactly: the tick writes only x and z.
            QCOMPARE(now.y(), then.y());
        }
        // Its own side to the viewer: 198.435 + 175, not the declared 165.
        QVERIFY(std::abs(angleY(scene(), "Model3D18") - 13.435f) < 1e-3f);
        QCOMPARE(angleY(scene(), "Model3D1"), float(kDeclaredTrunkAngle));
    }

    void eachTickTurnsTheTreeAndCarriesTheSatellites_data() {
        QTest::addColumn<float>("step");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<double>("trunkAngle");
        // 20 ticks of 50 ms make one second. 5 times 20 is 100, and 250 + 100 = 350.
        QTest::newRow("5 degrees a tick for a second turn it 100 degrees") << 5.0f << 20 << 350.0;
        // 30 times 5 is 150, and 250 + 150 = 400, which wraps to 40.
        QTest::newRow("past 360 it goes on from 0") << 5.0f << 30 << 40.0;
        // -15 times 20 is -300, and 250 - 300 = -50, the same angle as 310.
        QTest::newRow("the fastest the other way, a second") << -15.0f << 20 << 310.0;
    }

    void eachTickTurnsTheTreeAndCarriesTheSatellites() {
        QFETCH(float, step);
        QFETCH(int, ticks);
        QFETCH(double, trunkAngle);
        const auto declared = Scene::declared();
        const TreeMotion& motion = *m_tree->motion();
        // The step is set directly in the global the window reads on each tick, bypassing the
        // panel's speed control.
        RotationStep = step;

        const QVector3D lantern0 = scene().model(QStringLiteral("Model3D10"))->position;
        // Tracked as a polar angle in the x–z plane, because the lantern circles the axis.
        double lanternTheta = polarPlace(lantern0.x(), lantern0.z()).theta;
        for (int tick = 0; tick < ticks; ++tick) {
            m_tree->vrashenieTimer();
            // Every tick moves the lantern by the step along its circle, never by a jump.
            const QVector3D p = scene().model(QStringLiteral("Model3D10"))->position;
            const double theta = polarPlace(p.x(), p.z()).theta;
            // Each tick the change, taken in [-180, 180), must equal the step, so a sudden wrap
            // from 359 to 0 counts as an ordinary step.
            QVERIFY2(std::abs(angleDifference(theta, lanternTheta) - step) < 1e-3,
                     qPrintable(QStringLiteral("tick %1").arg(tick)));
            lanternTheta = theta;
        }

        QVERIFY(std::abs(angleDifference(angleY(scene(), "Model3D1"), trunkAngle)) < 1e-3);
        // Everything on the axis turns by the same amount from its own declared angle.
        const double turned = step * ticks;
        for (const char* model : {"Model3D2", "Model3D3", "Model3D4", "Model3D19", "Model3D20"}) {
            const double expected = angleY(*declared, model) + turned;
            QVERIFY2(std::abs(angleDifference(angleY(scene(), model), expected)) < 1e-3, model);
        }
        // Models 5 to 9 turn about their own Z axis rather than Y.
        for (int i = 5; i <= 9; ++i) {
            const QString name = QStringLiteral("Model3D%1").arg(i);
            const double expected = declared->model(name)->rotationZ() + turned;
            QVERIFY2(std::abs(angleDifference(scene().model(name)->rotationZ(), expected)) < 1e-3,
                     qPrintable(name));
        }
        for (int i = 0; i <= 8; ++i) {
            const QString name = QStringLiteral("Model3D1%1").arg(i);
            const PolarPlace place = motion.rPosition()[i];
            // Each satellite's polar place is taken from the motion's table, advanced by the total
            // turn and converted to radians.
            const double phi = (place.theta + turned) * std::numbers::pi / 180.0;
            const QVector3D p = scene().model(name)->position;
            // x = r·cos(phi) and z = r·sin(phi), so the satellite keeps its declared radius.
            QVERIFY2(std::abs(p.x() - place.r * std::cos(phi)) < 1e-4 &&
                         std::abs(p.z() - place.r * std::sin(phi)) < 1e-4,
                     qPrintable(name));
        }
        // The dog keeps its side to the viewer as it goes round.
        const double dog = motion.rPosition()[8].theta + turned + 175.0;
        QVERIFY(std::abs(angleDifference(angleY(scene(), "Model3D18"), dog)) < 1e-3);
    }

    void theRotationTickDrawsOnlyWhenSomethingMoves_data() {
        QTest::addColumn<float>("step");
        QTest::addColumn<bool>("lamps");
        QTest::addColumn<bool>("fadingIn");
        QTest::addColumn<bool>("exitFade");
        QTest::addColumn<bool>("draws");
        // Nothing moves, so the tick must not ask for a frame.
        QTest::newRow("standing still with dark lanterns: no frame")
            << 0.0f << false << false << false << false;
        // Lit lanterns blink, so a frame follows each tick even at step 0.
        QTest::newRow("blinking lanterns: a frame every tick")
            << 0.0f << true << false << false << true;
        QTest::newRow("turning: a frame every tick") << 5.0f << false << false << false << true;
        // The fade-in timer draws its own frames, so the turning tick leaves drawing to it.
        QTest::newRow("while fading in, the fade draws instead")
            << 5.0f << true << true << false << false;
        // The exit fade is read from the panel through exitFadeRunning.
        QTest::newRow("during the exit fade, the fade draws instead")
            << 5.0f << true << false << true << false;
    }

    void theRotationTickDrawsOnlyWhenSomethingMoves() {
        QFETCH(float, step);
        QFETCH(bool, lamps);
        QFETCH(bool, fadingIn);
        QFETCH(bool, exitFade);
        QFETCH(bool, draws);
        // The window must be shown, or drawsAFrame could not draw at all.
        QVERIFY(showTree());
        RotationStep = step;
        m_panel.lamps = lamps;
        m_panel.exitFade = exitFade;
        // The fade is started or stopped by hand, because showing the window ran the event loop
        // and with it the real fade timer.
        if (fadingIn)
            m_tree->poyavlenie().start();
        else
            m_tree->poyavlenie().stop();
        // Three ticks show that the rule holds on every tick, not only the first.
        for (int tick = 0; tick < 3; ++tick) {
            m_tree->vrashenieTimer();
            QCOMPARE(drawsAFrame(), draws);
        }
    }

    void theFadeInStopsAtTheFirstStepReachingTheOpacity_data() {
        QTest::addColumn<int>("opacity");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<float>("reached");
        // The three rows fit steps of 0.06 that stop at the first value reaching opacity / 255:
        // 128 / 255 is about 0.502, eight steps give 0.48, nine give 0.54.
        QTest::newRow("fully opaque: 17 ticks up to 1") << 255 << 17 << 1.0f;
        QTest::newRow("half: 9 ticks up to 0.54") << 128 << 9 << 0.54f;
        // 15 / 255 is about 0.059, already reached by one step of 0.06.
        QTest::newRow("the faintest: one tick to 0.06") << 15 << 1 << 0.06f;
    }

    void theFadeInStopsAtTheFirstStepReachingTheOpacity() {
        QFETCH(int, opacity);
        QFETCH(int, ticks);
        QFETCH(float, reached);
        QVERIFY(showTree());
        // Showing the window ran the event loop, and with it the real timer.
        scene().setOpacity(0.0);
        m_tree->poyavlenie().start();
        m_panel.opacity = opacity;
        int count = 0;
        // The limit of 100 ends the loop if the fade never stops, so the count comparison fails
        // instead of hanging.
        while (m_tree->poyavlenie().isActive() && count < 100) {
            m_tree->poyavlenieTimer();
            ++count;
            QVERIFY2(drawsAFrame(), "every step of the fade is drawn");
        }
        QCOMPARE(count, ticks);
        QVERIFY2(std::abs(scene().opacity() - reached) < 1e-5f,
                 qPrintable(QString::number(scene().opacity())));
    }

    void theDogBlinksForATenthOfASecondEveryTenSeconds() {
        QVERIFY(showTree());
        // The dog's single triangle from lightScene. Its material pointer is compared against
        // named scene materials.
        const ModelMesh& eyes = scene().model(QStringLiteral("Model3D18"))->meshes.front();
        Material* open = scene().material(QStringLiteral("LightMaterialSource1"));
        Material* shut = scene().material(QStringLiteral("LightMaterialSource7"));
        QCOMPARE(eyes.material, open);
        QCOMPARE(m_tree->morganie().interval(), 10000);

        // Shuts the eyes and shortens the interval to 100 ms, so the eyes reopen a tenth of a
        // second later.
        m_tree->morganieTimer();
        QCOMPARE(eyes.material, shut);
        QCOMPARE(m_tree->morganie().interval(), 100);
        QVERIFY(drawsAFrame());

        // The second call reopens the eyes and restores the 10 s wait; the timer stays active for
        // the next blink.
        m_tree->morganieTimer();
        QCOMPARE(eyes.material, open);
        QCOMPARE(m_tree->morganie().interval(), 10000);
        QVERIFY(drawsAFrame());
        QVERIFY(m_tree->morganie().isActive());
    }

    void theWheelTurnsTheTreeByHand_data() {
        QTest::addColumn<bool>("mobile");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("delta");
        QTest::addColumn<double>("turned");
        // One notch of 120 gives 8 degrees, so one degree per 15 units of angle delta.
        QTest::newRow("one notch away from the user turns 8 degrees") << true << 0 << 120 << 8.0;
        // -360 divided by 15 is -24.
        QTest::newRow("a delta of -360 turns 24 degrees back") << true << 0 << -360 << -24.0;
        QTest::newRow("with Mobility off nothing turns") << false << 0 << 120 << 0.0;
        // A non-zero speed position means the tree turns by itself, and the wheel is then ignored.
        QTest::newRow("while the tree turns by itself nothing turns") << true << 3 << 120 << 0.0;
    }

    void theWheelTurnsTheTreeByHand() {
        QFETCH(bool, mobile);
        QFETCH(int, speed);
        QFETCH(int, delta);
        QFETCH(double, turned);
        QVERIFY(showTree());
        // Stopped so the only frame requested is the wheel's.
        m_tree->poyavlenie().stop();
        m_panel.mobile = mobile;
        m_panel.speed = speed;
        // A turn faces the lantern along its new direction; no turn leaves it as declared.
        const float lanternBefore = angleY(scene(), "Model3D10");
        // With no turn the lantern keeps whatever angle it had; with a turn it faces its polar
        // direction plus the turn.
        const double lanternAfter =
            turned != 0.0 ? m_tree->motion()->rPosition()[0].theta + turned : lanternBefore;

        // Local position (150, 150), global (350, 300). The pixel delta is empty and the vertical
        // angle delta carries the notches.
        QWheelEvent wheel(QPointF(150, 150), QPointF(350, 300), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        send(wheel);

        const double trunk = kDeclaredTrunkAngle + turned;
        QVERIFY(std::abs(angleDifference(angleY(scene(), "Model3D1"), trunk)) < 1e-3);
        QVERIFY(std::abs(angleDifference(angleY(scene(), "Model3D10"), lanternAfter)) < 1e-3);
        QCOMPARE(drawsAFrame(), turned != 0.0);
    }

    void theWheelLeavesTheDrawingToARunningFade() {
        QVERIFY(showTree());
        m_tree->poyavlenie().start();
        // The handler is called directly with one notch: 250 + 8 = 258.
        m_tree->Viewport3D1MouseWheel(120);
        QVERIFY(std::abs(angleDifference(angleY(scene(), "Model3D1"), 258.0)) < 1e-3);
        // The turn still happens, but the running fade draws, so the wheel asks for no frame.
        QVERIFY(!drawsAFrame());
    }

    void aLeftDragMovesTheWindowByThePointersDisplacement() {
        QVERIFY(showTree(QRect(200, 150, 300, 300)));
        // A press at local (100, 100) on a window whose top-left is (200, 150), so global (300,
        // 250).
        auto press = mouseEvent(QEvent::MouseButtonPress, {100, 100}, {300, 250}, Qt::LeftButton,
                                Qt::LeftButton);
        send(press);
        QVERIFY(m_tree->dragging());
        // A left press hides the panel ("h") before anything moves.
        QCOMPARE(m_panel.calls, QStringList{"showhide h"});

        const struct {
            QPoint pointer;
            QPoint window;
        } moves[] = {{{337, 229}, {237, 129}}, {{400, 300}, {300, 200}}, {{290, 240}, {190, 140}}};
        for (const auto& move : moves) {
            // The local position is recomputed from the window's current place, as the pointer
            // moves with it.
            auto event =
                mouseEvent(QEvent::MouseMove, move.pointer - m_tree->treeGeometry().topLeft(),
                           move.pointer, Qt::NoButton, Qt::LeftButton);
            send(event);
            QCOMPARE(m_tree->treeGeometry().topLeft(), move.window);
        }
        auto release = mouseEvent(QEvent::MouseButtonRelease, {100, 100}, {290, 240},
                                  Qt::LeftButton, Qt::NoButton);
        send(release);
        QVERIFY(!m_tree->dragging());
        // The X server follows, with no window manager to do the moving.
        QTRY_COMPARE(serverPosition(), QPoint(190, 140));
        QTRY_COMPARE(m_tree->position(), QPoint(190, 140));
    }

    void aLeftPressWithMobilityOffOnlyFadesThePanelOut() {
        QVERIFY(showTree(QRect(200, 150, 300, 300)));
        m_panel.mobile = false;
        auto press = mouseEvent(QEvent::MouseButtonPress, {100, 100}, {300, 250}, Qt::LeftButton,
                                Qt::LeftButton);
        send(press);
        // With Mobility off the press does not start a drag, so the move below leaves the window
        // where it was.
        QVERIFY(!m_tree->dragging());
        auto move =
            mouseEvent(QEvent::MouseMove, {200, 200}, {400, 350}, Qt::NoButton, Qt::LeftButton);
        send(move);
        auto release = mouseEvent(QEvent::MouseButtonRelease, {200, 200}, {400, 350},
                                  Qt::LeftButton, Qt::NoButton);
        send(release);
        QCOMPARE(m_tree->treeGeometry().topLeft(), QPoint(200, 150));
        // The panel is still hidden, exactly once.
        QCOMPARE(m_panel.calls, QStringList{"showhide h"});
    }

    // Where the panel goes for each layout of monitors is tst_treemotion's table; here the
    // press reaches it with the pointer and the screens as the window has them.
    void aRightPressOpensThePanelAtThePointer() {
        setScreens({kPrimary, kLeftScreen});
        // Mobility is off to show that the right button ignores it.
        m_panel.mobile = false; // does not matter for the right button
        // At the left monitor's bottom-left corner: flush with that monitor's edges.
        auto press = mouseEvent(QEvent::MouseButtonPress, {10, 10}, QPoint(-1280, 1079),
                                Qt::RightButton, Qt::RightButton);
        send(press);
        // 1079 + 1 - 200 = 880 keeps the 200-high panel above the monitor's bottom edge; x -1280
        // is that monitor's left edge. The panel is placed, then shown with "s".
        QCOMPARE(m_panel.calls, (QStringList{"placeAndShow -1280,880", "showhide s"}));
        // A right press never starts a drag.
        QVERIFY(!m_tree->dragging());
    }

    // The rule itself is tst_treemotion's table; here the release applies it to the window,
    // measured on the monitor below the primary that holds the window's centre.
    void theReleaseKeepsHalfOfTheWindowOnAScreen() {
        setScreens({kPrimary, kScreenBelow});
        // The window's centre (570, 2370) lies on kScreenBelow, whose bottom edge is at 2160,
        // while the window reaches down to 2640.
        const QRect window(300, 2100, 540, 540);
        m_tree->setTreeGeometry(window);
        // A right-button release, with no press before it, still applies the clamp.
        auto release = mouseEvent(QEvent::MouseButtonRelease, {10, 10},
                                  window.topLeft() + QPoint(10, 10), Qt::RightButton, Qt::NoButton);
        send(release);
        // Half the 540 height, 270, must stay on the monitor: 2160 - 270 = 1890. The x position
        // and size are unchanged.
        QCOMPARE(m_tree->treeGeometry(), QRect(QPoint(300, 2160 - 270), window.size()));
    }

    void theCloseWritesEverySettingAndTheTreesOwnPlaceAndAngle() {
        m_panel.controls.autorun = true;
        m_panel.controls.ontop = false;
        m_panel.controls.mobility = false;
        m_panel.controls.size = 700;
        m_panel.controls.rotation = -5;
        m_panel.controls.lang = 2;
        m_panel.controls.opacity = 128;
        m_panel.controls.ts1 = true;
        m_panel.controls.ts2 = false;
        m_panel.controls.ts3 = true;
        // The tree's own place, to be written as top 45 and left 123 beside the panel's controls.
        m_tree->setTreeGeometry(QRect(123, 45, 700, 700));
        // 359.6 rounds to 360, which the file keeps as it is.
        scene().model(QStringLiteral("Model3D1"))->setRotationY(359.6);
        // The spy shows that the close emits closed exactly once.
        QSignalSpy closed(m_tree.get(), &TTreeW::closed);

        QVERIFY(m_tree->close());
        QCOMPARE(closed.count(), 1);

        QFile text(SettingsFile::defaultPath());
        QVERIFY(text.open(QIODevice::ReadOnly | QIODevice::Text));
        QStringList keys;
        // Matches a key at the start of a line, skipping ';' and '#' comments and '[' section
        // headers, and captures the name before '='.
        const QRegularExpression keyLine(QStringLiteral("^\\s*([^=;#\\[\\s]+)\\s*="));
        for (const QByteArray& line : text.readAll().split('\n')) {
            const QRegularExpressionMatch match = keyLine.match(QString::fromUtf8(line));
            if (match.hasMatch())
                keys << match.captured(1);
        }
        // The keys must appear in exactly this order, each once.
        QCOMPARE(keys, (QStringList{"autorun", "ontop", "Mobility", "size", "rotation", "Lang",
                                    "Opacity", "top", "left", "ts1", "ts2", "ts3", "Rotate"}));

        const SettingsFile file(SettingsFile::defaultPath());
        const struct {
            const char* key;
            int value;
        } expected[] = {{"autorun", 1},   {"ontop", 0}, {"Mobility", 0},  {"size", 700},
                        {"rotation", -5}, {"Lang", 2},  {"Opacity", 128}, {"top", 45},
                        {"left", 123},    {"ts1", 1},   {"ts2", 0},       {"ts3", 1},
                        {"Rotate", 360}};
        // The -9999 default makes a missing key fail the comparison instead of passing unnoticed.
        for (const auto& [key, value] : expected)
            QVERIFY2(file.readInteger(SettingsSection, key, -9999) == value, key);
    }

    void theCloseWritesTheAutostartEntryWhenItIsPending_data() {
        QTest::addColumn<bool>("pending");
        QTest::newRow("autostart checked during the run: the entry is written") << true;
        QTest::newRow("not checked: no entry appears") << false;
    }

    void theCloseWritesTheAutostartEntryWhenItIsPending() {
        QFETCH(bool, pending);
        ShortcutPending = pending;
        // FormClose is called directly; the entry is written only when the pending flag is set.
        m_tree->FormClose();
        QFile entry(m_config->filePath(QStringLiteral("autostart/Yelkora.desktop")));
        QCOMPARE(entry.exists(), pending);
        if (pending) {
            QVERIFY(entry.open(QIODevice::ReadOnly));
            QCOMPARE(entry.readAll(),
                     autostartEntry(QFile::encodeName(QCoreApplication::applicationFilePath())));
        }
        // The settings are saved whether or not an autostart entry is pending.
        QVERIFY(QFile::exists(SettingsFile::defaultPath()));
    }

    void aSaveThatFailsSaysSoOnceAndTheWindowStillCloses() {
        // A plain file where the config folder should be: nothing can be created under it.
        const QString blocker = m_config->filePath(QStringLiteral("not-a-folder"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Changed after the window was made, so the save at the close resolves its path under a
        // regular file and cannot create its folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker));
        QSignalSpy closed(m_tree.get(), &TTreeW::closed);

        // Exactly this warning is expected. failOnWarning then makes any other warning fail the
        // test, so the failure is reported once.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot save settings to"));
        QTest::failOnWarning(QRegularExpression("."));
        // close() still returns true and closed is emitted despite the failed save.
        QVERIFY(m_tree->close());
        QCOMPARE(closed.count(), 1);
        QVERIFY(!QFile::exists(SettingsFile::defaultPath()));
    }

    // The whole path through the X server: a real pointer (XTest) pressed on a drawn pixel of
    // the full scene, moved and released, with no window manager running.
    void aRealPointerDragMovesTheDrawnTree() {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        // The default constructor builds the full scene, so the grab lands on real drawn pixels;
        // FormCreate is not called on this window.
        m_tree = std::make_unique<TTreeW>();
        QVERIFY2(m_tree->ready(), qPrintable(m_tree->failure()));
        m_tree->setClock([] { return 0.0; });
        m_tree->setPanel(&m_panel);
        setScreens({kPrimary});
        // The fade is stopped before the window is shown.
        m_tree->poyavlenie().stop();
        QVERIFY(showTree(QRect(300, 200, 400, 400)));

        // The trunk's middle is drawn whatever the tree's decoration.
        const QImage frame = m_tree->grabFrame();
        QPoint grab(-1, -1);
        // Scans every fourth pixel in the band x 160–239, y 150–349 for a fully opaque pixel; both
        // loops end at the first hit.
        for (int y = 150; y < 350 && grab.x() < 0; y += 4)
            for (int x = 160; x < 240 && grab.x() < 0; x += 4)
                if (frame.pixelColor(x, y).alpha() == 255)
                    grab = {x, y};
        QVERIFY2(grab.x() >= 0, "no drawn pixel near the middle of the tree");

        // The window's top-left (300, 200) plus the pixel found gives the pointer's start on
        // screen.
        const QPoint start = QPoint(300, 200) + grab;
        const QPoint end = start + QPoint(80, 50);
        QProcess xdotool;
        // Pauses of 0.3 s between steps let the X server deliver each event before the next one.
        xdotool.start(QStringLiteral("xdotool"),
                      {"mousemove", "--sync", QString::number(start.x()),
                       QString::number(start.y()), "sleep", "0.3", "mousedown", "1", "sleep", "0.3",
                       "mousemove", QString::number(end.x()), QString::number(end.y()), "sleep",
                       "0.3", "mouseup", "1"});
        // Waits up to 10 s for xdotool to exit before reading its exit code.
        QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, 10000);
        QCOMPARE(xdotool.exitCode(), 0);
        // The window follows the pointer's (80, 50): (300 + 80, 200 + 50).
        QTRY_COMPARE(serverPosition(), QPoint(380, 250));
        QVERIFY(!m_tree->dragging());
        // The real press hid the panel once, as the synthesised one did.
        QCOMPARE(m_panel.calls, QStringList{"showhide h"});
    }
};

// Provides main(), which creates the GUI application needed for the windows and runs every test in
// this class.
QTEST_MAIN(TestTreeBehaviour)
#include "tst_treebehaviour.moc"

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The real tree window on the test display (Xvfb with xcompmgr): its window-manager state,
// its input shape following the drawn pixels, and drawing only when asked.
#include "DetailLevel.h"
#include "RotationStep.h"
#include "TTreeW.h"
#include "X11Desktop.h"

#include <memory>
#include <QElapsedTimer>
#include <QExposeEvent>
#include <QtTest>
#include <utility>
#include <vector>

using namespace yelkora;

namespace {

constexpr int kSide = 540;

bool shapeContains(const std::vector<xcb_rectangle_t>& shape, QPoint p) {
    return std::any_of(shape.begin(), shape.end(), [p](const xcb_rectangle_t& r) {
        return QRect(r.x, r.y, r.width, r.height).contains(p);
    });
}

// The same pixels, however the rectangles are cut.
bool sameShape(const std::vector<xcb_rectangle_t>& a, const std::vector<xcb_rectangle_t>& b) {
    QRegion first, second;
    for (const xcb_rectangle_t& r : a)
        first += QRect(r.x, r.y, r.width, r.height);
    for (const xcb_rectangle_t& r : b)
        second += QRect(r.x, r.y, r.width, r.height);
    return first == second;
}

} // namespace

class TestTreeWindow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TTreeW> m_window;
    std::unique_ptr<X11Desktop> m_desktop;

    xcb_window_t windowId() const { return static_cast<xcb_window_t>(m_window->winId()); }

    // The window's pixels as the X server holds them.
    QImage windowPixels() const {
        xcb_connection_t* c = m_desktop->connection();
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, windowId(), 0, 0, kSide, kSide, ~0u),
            nullptr);
        if (!reply)
            return QImage();
        QImage image = QImage(xcb_get_image_data(reply), kSide, kSide, kSide * 4,
                              QImage::Format_ARGB32_Premultiplied)
                           .copy();
        std::free(reply);
        return image;
    }

    QImage keptFrame() const {
        return m_window->grabFrame().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    QPoint project(const QString& model, const QVector3D& own) const {
        const Scene& scene = m_window->scene();
        const QVector3D ndc =
            (scene.camera.projectionMatrix(kSide, kSide) * scene.camera.viewMatrix())
                .map(scene.model(model)->localToScene().map(own));
        return QPointF((ndc.x() * 0.5 + 0.5) * kSide, (0.5 - ndc.y() * 0.5) * kSide).toPoint();
    }

private slots:
    void initTestCase() {
        m_window = std::make_unique<TTreeW>();
        QVERIFY2(m_window->ready(), qPrintable(m_window->failure()));
        m_window->setClock([] { return 0.0; });
        m_window->setGeometry(100, 100, kSide, kSide);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_desktop = X11Desktop::fromApplication();
        QVERIFY(m_desktop);
    }

    void cleanupTestCase() { m_window.reset(); }

    void keepsNoCopyOfTheMeshesOnceUploaded() {
        std::size_t kept = 0, meshes = 0;
        for (const auto& model : m_window->scene().models()) {
            for (const ModelMesh& mesh : model->meshes) {
                meshes += mesh.geometry ? 1 : 0;
                if (mesh.geometry)
                    kept += mesh.geometry->positions.capacity() + mesh.geometry->indices.capacity();
            }
        }
        QVERIFY(meshes > 0);
        QCOMPARE(kept, std::size_t(0));
    }

    void isAFramelessToolWindowCalledForm2() {
        QCOMPARE(m_window->title(), QStringLiteral("Form2"));
        QVERIFY(m_window->flags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(m_window->stayOnTop());
        QCOMPARE(m_window->flags() & Qt::WindowType_Mask, Qt::Tool);
        // No window manager frames, places or restacks it.
        QVERIFY(m_desktop->overrideRedirect(windowId()));
        QCOMPARE(m_window->format().alphaBufferSize(), 8);
    }

    void staysAboveAndOffTheTaskbarAndPager_data() {
        QTest::addColumn<QString>("state");
        QTest::newRow("above the other windows") << "_NET_WM_STATE_ABOVE";
        QTest::newRow("no taskbar button") << "_NET_WM_STATE_SKIP_TASKBAR";
        QTest::newRow("not in the pager") << "_NET_WM_STATE_SKIP_PAGER";
    }

    void staysAboveAndOffTheTaskbarAndPager() {
        QFETCH(QString, state);
        const std::vector<QString> states = m_desktop->windowStates(windowId());
        QVERIFY2(std::find(states.begin(), states.end(), state) != states.end(),
                 qPrintable(QStringList(states.begin(), states.end()).join(' ')));
    }

    void theStateIsWrittenAgainBeforeEveryShow() {
        m_window->hide();
        // A window manager removes the state of a withdrawn window.
        xcb_delete_property(m_desktop->connection(), windowId(), [this] {
            const auto cookie = xcb_intern_atom(m_desktop->connection(), 0, 13, "_NET_WM_STATE");
            auto* reply = xcb_intern_atom_reply(m_desktop->connection(), cookie, nullptr);
            const xcb_atom_t atom = reply ? reply->atom : 0;
            free(reply);
            return atom;
        }());
        m_desktop->flush();
        QVERIFY(m_desktop->windowStates(windowId()).empty());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const std::vector<QString> states = m_desktop->windowStates(windowId());
        QVERIFY(std::find(states.begin(), states.end(), "_NET_WM_STATE_SKIP_TASKBAR") !=
                states.end());
    }

    void thePointerFallsThroughTransparentPixelsOnly() {
        m_window->renderNow();
        QVERIFY(m_window->compositorRunning());
        const std::vector<xcb_rectangle_t> shape = m_desktop->inputShape(windowId());
        QVERIFY(!shape.empty());
        QVERIFY(!shapeContains(shape, QPoint(2, 2)));
        QVERIFY(!shapeContains(shape, QPoint(kSide - 3, 2)));
        // The top lantern's glass is drawn and takes the pointer.
        const QPoint lantern = project("Model3D15", QVector3D(0.0f, 2.0f, 0.0f));
        QVERIFY(shapeContains(shape, lantern));
        QVERIFY(m_window->grabFrame().pixelColor(lantern).alpha() > 0);
    }

    void theInputShapeFollowsTheScene() {
        m_window->scene().model("Model3D15")->visible = false;
        const QPoint lantern = project("Model3D15", QVector3D(0.0f, 2.0f, 0.0f));
        // Hidden lantern and the branches behind it: whether its 4-pixel block holds a drawn
        // pixel is read from the frame itself.
        m_window->renderNow();
        const QImage frame = m_window->grabFrame();
        const QPoint block(lantern.x() / 4 * 4, lantern.y() / 4 * 4);
        bool drawnThere = false;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                drawnThere = drawnThere || frame.pixelColor(block + QPoint(x, y)).alpha() >=
                                               m_window->inputThreshold();
        QCOMPARE(shapeContains(m_desktop->inputShape(windowId()), lantern), drawnThere);
        for (const auto& model : m_window->scene().models())
            model->visible = false;
        m_window->renderNow();
        QVERIFY(m_desktop->inputShape(windowId()).empty());
        for (const auto& model : m_window->scene().models())
            model->visible = true;
        m_window->renderNow();
        QVERIFY(shapeContains(m_desktop->inputShape(windowId()), lantern));
    }

    // A lit lamp's halo covers the desktop a little; the pointer still goes through it to the
    // window beneath. Every pixel is in the shape exactly when its block holds one opaque
    // enough.
    void aLitLampsHaloDoesNotTakeThePointer() {
        for (const auto& model : m_window->scene().models())
            model->visible = model->name == "Model3D15"; // lit at the clock's 0
        m_window->renderNow();
        const QImage frame = m_window->grabFrame().convertToFormat(QImage::Format_ARGB32);
        const std::vector<xcb_rectangle_t> shape = m_desktop->inputShape(windowId());
        for (const auto& model : m_window->scene().models())
            model->visible = true;
        const int threshold = m_window->inputThreshold();
        const auto blockTakes = [&](QPoint p) {
            const QRect block = QRect(p.x() / 4 * 4, p.y() / 4 * 4, 4, 4) & frame.rect();
            for (int y = block.top(); y <= block.bottom(); ++y)
                for (int x = block.left(); x <= block.right(); ++x)
                    if (qAlpha(frame.pixel(x, y)) >= threshold)
                        return true;
            return false;
        };
        int haloOnly = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                const QPoint p(x, y);
                const bool taken = shapeContains(shape, p);
                QVERIFY2(taken == blockTakes(p), qPrintable(QStringLiteral("%1,%2 alpha %3")
                                                                .arg(x)
                                                                .arg(y)
                                                                .arg(qAlpha(frame.pixel(p)))));
                haloOnly += !taken && qAlpha(frame.pixel(p)) > 0 ? 1 : 0;
            }
        }
        QVERIFY2(haloOnly > 500, qPrintable(QString::number(haloOnly)));
    }

    void drawsOnlyWhenAsked() {
        m_window->renderNow();
        const quint64 frames = m_window->framesRendered();
        // An expose shows the kept frame again without drawing.
        QExposeEvent expose(QRegion(0, 0, kSide, kSide));
        QCoreApplication::sendEvent(m_window.get(), &expose);
        QCOMPARE(m_window->framesRendered(), frames);
        // An update request with nothing asked for draws nothing either.
        QEvent update(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(m_window.get(), &update);
        QCOMPARE(m_window->framesRendered(), frames);
        // Asking twice before the update draws once.
        m_window->Viewport3D1Repaint();
        m_window->Viewport3D1Repaint();
        QCoreApplication::sendEvent(m_window.get(), &update);
        QCoreApplication::sendEvent(m_window.get(), &update);
        QCOMPARE(m_window->framesRendered(), frames + 1);
    }

    void blinkStepsShownInPartsLeaveTheWholeFrameOnTheWindow() {
        // The lamps blink on a still tree: a step mixed over the tiles of the step before is
        // shown by copying only the boxes it changed to the window, which still holds the
        // whole frame afterwards, exactly.
        QVERIFY(m_window->presentsInParts());
        double time = 1.0;
        m_window->setClock([&time] { return time; });
        const Renderer& renderer = m_window->renderer();
        int shownInParts = 0;
        for (int step = 0; step < 16; ++step, time += 0.05) {
            m_window->renderNow();
            if (renderer.lastFrameMixed() &&
                renderer.lastFrameChanges().front() != QRect(0, 0, kSide, kSide))
                ++shownInParts;
        }
        QVERIFY2(shownInParts >= 8, qPrintable(QString::number(shownInParts)));
        // Read before the event loop runs again, so that no frame of the window's own
        // timers comes between: the X server has the copies before this request.
        QCOMPARE(windowPixels(), keptFrame());
        m_window->setClock([] { return 0.0; });
    }

    void redrawsWhileTheLanternsBlink() {
        // Animations run from creation, so frames come at the animation rate without asking.
        const quint64 frames = m_window->framesRendered();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->framesRendered() >= frames + 2, 5000);
        for (const auto& animation : m_window->scene().animations())
            animation->disable();
        // The dog's blink, ten seconds after creation on a slow run, would ask for a frame.
        m_window->morganie().stop();
        // A frame already asked for is drawn now, by hand; after it, the turning timer's
        // ticks ask for none while nothing moves.
        QEvent update(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(m_window.get(), &update);
        const quint64 settled = m_window->framesRendered();
        // Nothing moves: the turning timer stops rather than wake the program for nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->vrashenie().isActive(), 10000);
        QCOMPARE(m_window->framesRendered(), settled);
        // A new speed starts it again, and the tree turns.
        RotationStep = 5.0f;
        m_window->speedChanged();
        QVERIFY(m_window->vrashenie().isActive());
        QTRY_VERIFY_WITH_TIMEOUT(m_window->framesRendered() > settled, 10000);
        RotationStep = 0.0f;
        // So does a redraw asked for (the lamps switched on, the dog's blink).
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->vrashenie().isActive(), 10000);
        m_window->Viewport3D1Repaint();
        QVERIFY(m_window->vrashenie().isActive());
    }

    void aFrameShownAgainGetsItsShapeBack() {
        // The dog goes and comes back (the lamps stand still since the test before): the
        // second frame is the first one again, kept by the renderer, and its shape comes back
        // with it.
        Model* dog = m_window->scene().model("Model3D18");
        QVERIFY(dog);
        m_window->renderNow();
        const std::vector<xcb_rectangle_t> with = m_desktop->inputShape(windowId());
        const QPoint middle = project("Model3D18", QVector3D());
        QVERIFY(shapeContains(with, middle));
        dog->visible = false;
        m_window->renderNow();
        QVERIFY(!shapeContains(m_desktop->inputShape(windowId()), middle));
        dog->visible = true;
        m_window->renderNow();
        QVERIFY(m_window->renderer().lastFrameRedrawn().isEmpty()); // the kept frame came back
        QVERIFY(sameShape(m_desktop->inputShape(windowId()), with));
        QVERIFY(sameShape(m_window->inputRectangles(), with));
        // And so on, as the dog blinks: each frame is one of the two kept ones.
        dog->visible = false;
        m_window->renderNow();
        QVERIFY(m_window->renderer().lastFrameRedrawn().isEmpty());
        QVERIFY(!shapeContains(m_desktop->inputShape(windowId()), middle));
        dog->visible = true;
        m_window->renderNow();
        QVERIFY(sameShape(m_desktop->inputShape(windowId()), with));
    }

    // The dog blinks on a still tree with its lamps dark (since the tests before): its eyes
    // shut and open again, and each step draws and shows only a box around the dog.
    // The window holds the whole frame after each step, exactly, and its shape stays.
    void theDogsBlinkIsShownInParts() {
        QVERIFY(m_window->presentsInParts());
        const Renderer& renderer = m_window->renderer();
        const QRect whole(0, 0, kSide, kSide);
        const QPoint dog = project("Model3D18", QVector3D());
        m_window->renderNow();
        const std::vector<xcb_rectangle_t> shape = m_desktop->inputShape(windowId());
        QImage before = keptFrame();
        for (int step = 0; step < 4; ++step) { // shut, open, shut, open
            m_window->morganieTimer();
            m_window->renderNow();
            // Read before the event loop runs again: no other frame comes between.
            const QImage frame = keptFrame();
            QCOMPARE(windowPixels(), frame);
            QVERIFY(sameShape(m_desktop->inputShape(windowId()), shape));
            const std::vector<QRect> changes = renderer.lastFrameChanges();
            QCOMPARE(changes.size(), std::size_t(1));
            const QRect box = changes.front();
            QVERIFY2(whole.contains(box) && box.width() * box.height() < kSide * kSide / 4,
                     qPrintable(QStringLiteral("step %1: %2,%3 %4x%5")
                                    .arg(step)
                                    .arg(box.x())
                                    .arg(box.y())
                                    .arg(box.width())
                                    .arg(box.height())));
            QVERIFY(box.contains(dog));
            QVERIFY(frame.copy(box) != before.copy(box)); // the eyes did change
            before = frame;
        }
    }

    void movingFramesAreReducedOnSoftwareGLOnly_data() {
        QTest::addColumn<bool>("software");
        QTest::addColumn<int>("movingSamples");
        QTest::newRow("a software rasteriser turns without multisampling") << true << 0;
        QTest::newRow("a GPU keeps full quality while turning") << false << 4;
    }

    void movingFramesAreReducedOnSoftwareGLOnly() {
        QFETCH(bool, software);
        QFETCH(int, movingSamples);
        Renderer& renderer = m_window->renderer();
        const bool detected = renderer.softwareRasterizer();
        renderer.setSoftwareRasterizer(software);
        QEvent update(QEvent::UpdateRequest);
        m_window->repaintMoving();
        QCoreApplication::sendEvent(m_window.get(), &update);
        QCOMPARE(renderer.lastFrameSamples(), movingSamples);
        // Once the motion has stopped, the frame that stays is drawn in full by itself.
        const quint64 frames = m_window->framesRendered();
        QTRY_VERIFY_WITH_TIMEOUT(renderer.lastFrameSamples() == 4, 5000);
        QCOMPARE(m_window->framesRendered(), frames + (software ? 1 : 0));
        renderer.setSoftwareRasterizer(detected);
    }

    // On a software rasteriser a window larger than the moving frames' pixels draws its moving
    // frames at most every kLargeMovingFrameMs; a smaller one draws each as it is asked for.
    void largeMovingFramesComeAtMostFifteenASecond() {
        Renderer& renderer = m_window->renderer();
        const bool detected = renderer.softwareRasterizer();
        renderer.setSoftwareRasterizer(true);
        const QRect small = m_window->treeGeometry();
        QEvent update(QEvent::UpdateRequest);
        m_window->repaintMoving();
        QCoreApplication::sendEvent(m_window.get(), &update);
        m_window->repaintMoving();
        QCOMPARE(m_window->movingFrameWait(), 0);

        m_window->setTreeGeometry(QRect(small.topLeft(), QSize(1080, 1080)));
        QTRY_COMPARE(m_window->pixelSize(), QSize(1080, 1080));
        // An empty scene draws in a few milliseconds: only the pace can hold its frames back.
        std::vector<Model*> shown;
        for (const auto& model : m_window->scene().models())
            if (std::exchange(model->visible, false))
                shown.push_back(model.get());
        int moving = 0;
        const auto counter =
            connect(m_window.get(), &TTreeW::frameRendered, this,
                    [&moving, &renderer] { moving += renderer.lastFrameReduced(); });
        // Asked for every few milliseconds: each frame starts at least the pace after the one
        // before, so a span holds no more of them than it has paces, plus one.
        QElapsedTimer span;
        span.start();
        while (span.elapsed() < 1000) {
            m_window->repaintMoving();
            QTest::qWait(5);
        }
        const qint64 spanMs = span.elapsed();
        disconnect(counter);
        for (Model* model : shown)
            model->visible = true;
        QVERIFY2(moving >= 3, qPrintable(QString::number(moving)));
        QVERIFY2(moving <= spanMs / TTreeW::kLargeMovingFrameMs + 1,
                 qPrintable(QStringLiteral("%1 frames in %2 ms").arg(moving).arg(spanMs)));
        m_window->setTreeGeometry(small);
        QTRY_COMPARE(m_window->pixelSize(), small.size());
        renderer.setSoftwareRasterizer(detected);
        m_window->renderNow(); // the whole scene again, and its shape
        QVERIFY(!m_desktop->inputShape(windowId()).empty());
    }

    void stayOnTopCanBeSwitchedOffAndOn() {
        const auto has = [this](const char* state) {
            const std::vector<QString> states = m_desktop->windowStates(windowId());
            return std::find(states.begin(), states.end(), QLatin1String(state)) != states.end();
        };
        m_window->setStayOnTop(false);
        QVERIFY(!m_window->stayOnTop());
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(!has("_NET_WM_STATE_ABOVE"));
        QVERIFY(has("_NET_WM_STATE_SKIP_TASKBAR"));
        // The new native window takes the pointer where the scene is drawn, as before.
        QVERIFY(!m_desktop->inputShape(windowId()).empty());

        m_window->setStayOnTop(true);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(has("_NET_WM_STATE_ABOVE"));
        QVERIFY(has("_NET_WM_STATE_SKIP_PAGER"));
    }

    // The program builds its settings panel while the tree's context is still being made:
    // what the panel sets before the start is finished holds for the native window made then.
    void aWindowFinishedLaterKeepsWhatWasSetBefore_data() {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("onTop");
        QTest::newRow("a small window near the corner stays above the others")
            << QRect(40, 60, 300, 300) << true;
        QTest::newRow("a large window further in does not") << QRect(500, 120, 900, 900) << false;
    }

    void aWindowFinishedLaterKeepsWhatWasSetBefore() {
        QFETCH(QRect, geometry);
        QFETCH(bool, onTop);
        TTreeW tree(nullptr, nullptr, TTreeW::OpenGLSetup::Overlapped);
        QVERIFY(!tree.ready());
        QVERIFY(!tree.handle());
        tree.setTreeGeometry(geometry);
        tree.setStayOnTop(onTop);
        QVERIFY2(tree.finishStart(), qPrintable(tree.failure()));
        QVERIFY(tree.finishStart()); // once done, nothing more to do
        // The meshes went up at the level of detail the size given before asks for.
        const Renderer& renderer = tree.renderer();
        QCOMPARE(renderer.drawsCoarseDetail(),
                 coarseDetail(geometry.size(), renderer.softwareRasterizer()));

        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QTRY_VERIFY_WITH_TIMEOUT(tree.framesRendered() > 0, 10000);
        QCOMPARE(tree.treeGeometry(), geometry);
        const auto window = static_cast<xcb_window_t>(tree.winId());
        const std::vector<QString> states = m_desktop->windowStates(window);
        QCOMPARE(std::find(states.begin(), states.end(), "_NET_WM_STATE_ABOVE") != states.end(),
                 onTop);
        QVERIFY(!m_desktop->inputShape(window).empty()); // the scene was drawn
    }
};

QTEST_MAIN(TestTreeWindow)
#include "tst_treewindow.moc"

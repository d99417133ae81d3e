// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TTreeW.h"

#include "AssetLibrary.h"
#include "DesktopScreens.h"
#include "EmbeddedAssets.h"
#include "PanelLink.h"
#include "TreeMotion.h"
#include "X11Desktop.h"

#include <algorithm>
#include <QCloseEvent>
#include <QExposeEvent>
#include <QOpenGLExtraFunctions>
#include <QPlatformSurfaceEvent>
#include <QSurfaceFormat>

namespace yelkora {

TTreeW* TreeW = nullptr;

namespace {

constexpr int kShapeBlock = 4; // pixels per side of one input-shape block
// Without a compositor the window shows only the pixels at least this opaque (of 255, at
// full opacity). Over the copy of the wallpaper the faint edge pixels blend and only the
// faintest, which would look no different, are left out; over nothing they would show as a
// dark fringe, so then only the more opaque half is kept.
constexpr int kEdgeAlphaOverWallpaper = 16;
constexpr int kEdgeAlphaOverNothing = 128;
// The pointer is taken by pixels at least half opaque (at full opacity). A lamp's halo covers
// the desktop faintly, up to about two fifths next to the glass, and must not take it: the
// tree is not bigger for a lamp being lit. A fainter pixel of the tree's own edge shows
// little, and its block of the input shape nearly always holds a more opaque one.
constexpr int kInputAlpha = 128;
constexpr int kDefaultSamples = 4;

// The frame is faded as a whole by the opacity: scaled by it, a threshold finds the edge at
// the same place whatever the opacity, and a faint tree does not vanish.
int alphaAtOpacity(int full, float opacity) {
    return std::max(1, qRound(full * std::clamp(opacity, 0.0f, 1.0f)));
}

QSurfaceFormat windowFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setAlphaBufferSize(8);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setDepthBufferSize(24);
    // Antialiasing happens in the renderer's own multisampled framebuffer.
    format.setSamples(0);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    return format;
}

// One byte for each pixel of `areas` (pixels from the top left) of a frame read back bottom
// row first: bit 0 set where the pixel takes the pointer, bit 1 where it shows without a
// compositor (a bounding threshold of 0: there is one).
void classifyAlpha(const std::vector<std::uint8_t>& pixels, const QSize& frame,
                   const std::vector<QRect>& areas, int input, int bounding,
                   std::vector<std::uint8_t>& out) {
    out.clear();
    const QRect whole(QPoint(), frame);
    for (const QRect& change : areas) {
        const QRect area = change & whole;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const std::uint8_t* pixel =
                pixels.data() +
                (static_cast<std::size_t>(frame.height() - 1 - y) * frame.width() + area.x()) * 4;
            for (int x = 0; x < area.width(); ++x, pixel += 4) {
                const int a = pixel[3];
                out.push_back(static_cast<std::uint8_t>((a >= input ? 1 : 0) |
                                                        (bounding > 0 && a >= bounding ? 2 : 0)));
            }
        }
    }
}

bool sameRectangles(const std::vector<xcb_rectangle_t>& a, const std::vector<xcb_rectangle_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const xcb_rectangle_t& p, const xcb_rectangle_t& q) {
                          return p.x == q.x && p.y == q.y && p.width == q.width &&
                                 p.height == q.height;
                      });
}

} // namespace

TTreeW::TTreeW(std::unique_ptr<Scene> scene, QWindow* parent, OpenGLSetup setup)
    : QWindow(parent), m_scene(std::move(scene)) {
    m_elapsed.start();
    m_clock = [this] {
        return static_cast<double>(m_elapsed.nsecsElapsed()) * 1e-9;
    };

    // Flags, title and format must all be in place before the native window exists.
    setTitle(QStringLiteral("Form2"));
    // Qt's own stay-on-top flag is left off: changing it makes Qt build a new native window
    // at the next show, and a window manager would not apply it to this window anyway.
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    setSurfaceType(QSurface::OpenGLSurface);
    setFormat(windowFormat());
    // Loading the driver takes longer than anything else of the start-up; it goes first.
    m_contextStart = std::make_unique<ContextStart>(windowFormat());

    if (!m_scene) {
        initAssets();
        m_scene = Scene::declared();
        QString error;
        if (!loadSceneMeshes(*m_scene, AssetLibrary(), &error))
            m_failure = QStringLiteral("the scene's assets cannot be read: %1").arg(error);
        bindCreationMaterials(*m_scene);
    }
    // The textures need no OpenGL: decoding them overlaps the context's creation.
    m_renderer.prepareTextures(*m_scene, AssetLibrary());

    initBehaviour();

    if (setup == OpenGLSetup::Now)
        finishStart();
}

bool TTreeW::finishStart() {
    if (!m_contextStart)
        return ready();
    m_context = m_contextStart->take();
    m_contextStart.reset();
    m_started = true;
    const bool created = m_context->isValid();
    const QSurfaceFormat got = m_context->format();
    if (!created || got.version() < qMakePair(3, 3)) {
        m_failure = created
                        ? QStringLiteral("OpenGL 3.3 or later is needed, but this display "
                                         "offers OpenGL %1.%2")
                              .arg(got.majorVersion())
                              .arg(got.minorVersion())
                        : QStringLiteral("no OpenGL 3.3 context can be created on this display");
        return false;
    }

    create();
    m_desktop = X11Desktop::fromApplication();
    // Qt made the native window at its logical geometry, which at a fractional scale may be
    // a pixel off the device geometry asked for.
    if (m_desktop && m_deviceGeometry.isValid())
        m_desktop->setWindowGeometry(static_cast<xcb_window_t>(winId()), m_deviceGeometry);
    applyDesktopState();
    if (m_desktop) {
        m_rootWatcher = std::make_unique<RootWatcher>();
        connect(m_rootWatcher.get(), &RootWatcher::stackingChanged, this, &TTreeW::keepOnTop);
        connect(m_rootWatcher.get(), &RootWatcher::activeWindowChanged, this,
                &TTreeW::stepBehindActiveWindow);
        m_compositorWatched = m_rootWatcher->watchingCompositor();
        connect(m_rootWatcher.get(), &RootWatcher::compositorChanged, this,
                [this] { setCompositorRunning(m_desktop->compositorRunning()); });
        connect(m_rootWatcher.get(), &RootWatcher::backgroundChanged, this, [this] {
            m_backdropArea = QRect();
            if (!m_compositor && isExposed() && makeCurrent())
                present();
        });
    }

    if (!makeCurrent()) {
        m_failure = QStringLiteral("the OpenGL context cannot be used with the tree window");
        return false;
    }
    QString error;
    if (!m_renderer.initialize(&error)) {
        m_failure = QStringLiteral("the renderer cannot start: %1").arg(error.trimmed());
        return false;
    }
    m_renderer.setSamples(kDefaultSamples);
    // Where a swap is a copy of the whole window by the CPU.
    if (m_renderer.softwareRasterizer())
        m_subBuffer.resolve(m_context.get());
    // A size given before the start (the stored one) picks the meshes' level of detail now.
    if (!pixelSize().isEmpty())
        m_renderer.expectFrameSize(pixelSize());
    m_renderer.upload(*m_scene, AssetLibrary());
    // The window never uploads its scene again: the meshes live in their buffers alone.
    m_renderer.releaseUploadedArrays(*m_scene);
    m_uploaded = true;
    releaseAssetPages();

    // The animations start when the window has finished loading.
    m_scene->startAnimations(now());
    return ready();
}

TTreeW::~TTreeW() {
    // After the native window is gone the context cannot be made current; deleting the
    // context then frees what the renderer made.
    if (makeCurrent()) {
        m_backdrop.release();
        m_renderer.release();
    }
    if (TreeW == this)
        TreeW = nullptr;
}

QSize TTreeW::pixelSize() const {
    return m_deviceGeometry.isValid() ? m_deviceGeometry.size() : size() * devicePixelRatio();
}

QPoint TTreeW::devicePlace() const {
    return m_deviceGeometry.isValid() ? m_deviceGeometry.topLeft() : position();
}

void TTreeW::setTreeGeometry(const QRect& geometry) {
    m_deviceGeometry = geometry;
    if (m_desktop && handle()) {
        m_desktop->setWindowGeometry(static_cast<xcb_window_t>(winId()), geometry);
        return;
    }
    const double scale = scaleAtDevice(geometry.topLeft());
    setGeometry(QRect(toLogical(geometry.topLeft()),
                      QSize(qRound(geometry.width() / scale), qRound(geometry.height() / scale))));
}

void TTreeW::moveTree(const QPoint& place) {
    setTreeGeometry(QRect(place, pixelSize()));
}

bool TTreeW::makeCurrent() {
    return m_context && handle() && m_context->makeCurrent(this);
}

void TTreeW::setClock(Clock clock) {
    m_clock = std::move(clock);
}

void TTreeW::setSamples(int samples) {
    m_renderer.setSamples(samples);
    Viewport3D1Repaint();
}

void TTreeW::Viewport3D1Repaint() {
    wakeTicks();
    m_redrawPending = true;
    requestUpdate();
}

void TTreeW::repaintMoving() {
    m_movingPending = true;
    Viewport3D1Repaint();
}

int TTreeW::movingFrameWait() const {
    if (!m_movingPending || !m_lastMovingFrame.isValid() || !m_renderer.softwareRasterizer() ||
        movingFrameSize(pixelSize()) == pixelSize())
        return 0;
    return static_cast<int>(std::max<qint64>(0, kLargeMovingFrameMs - m_lastMovingFrame.elapsed()));
}

void TTreeW::renderNow() {
    if (!ready() || !makeCurrent())
        return;
    m_redrawPending = false;
    const FrameQuality quality = m_movingPending ? FrameQuality::Moving : FrameQuality::Still;
    m_movingPending = false;
    m_movingPace.stop();
    if (quality == FrameQuality::Moving)
        m_lastMovingFrame.start();
    m_renderer.render(*m_scene, pixelSize(), now(), quality);
    if (m_renderer.lastFrameReduced())
        m_settle.start(); // restarted by every reduced frame
    else
        m_settle.stop();
    ++m_framesRendered;
    if (m_desktop && !m_compositorWatched)
        setCompositorRunning(m_desktop->compositorRunning());
    // A blink step mixed from the lamps' layers takes the pointer at the same pixels as the
    // frame before: only the halos' faint coverage changes with the lamps. The shape comes
    // before the frame: without a compositor the server drops what is drawn outside the
    // window's bounding shape, and a frame that shows more than the one before (the dog back
    // again) would leave those pixels unshown.
    if (!m_renderer.shapeKept() && !takeBackShape())
        updateShape();
    present(true);
    emit frameRendered();
}

void TTreeW::present(bool changesOnly) {
    if (!isExposed() || !m_renderer.hasFrame()) {
        m_shown.reset(); // a frame made meanwhile is not on the window
        return;
    }
    const bool newBackdrop = !m_compositor && updateBackdrop();
    const QSize size = m_renderer.frameSize();
    const Shown shown{winId(), size, overWallpaper()};
    const bool partial = changesOnly && m_subBuffer.available() && !newBackdrop && m_shown == shown;
    // In OpenGL's rows, from the bottom; none for the whole frame.
    std::vector<QRect> areas;
    if (partial) {
        for (const QRect& box : m_renderer.lastFrameChanges())
            areas.emplace_back(box.x(), size.height() - box.y() - box.height(), box.width(),
                               box.height());
    }
    if (!partial || !areas.empty()) { // a mix that changed nothing has nothing to show
        m_renderer.present(m_context->defaultFramebufferObject(), areas);
        if (overWallpaper()) {
            QOpenGLExtraFunctions& gl = *m_context->extraFunctions();
            gl.glViewport(0, 0, size.width(), size.height());
            m_backdrop.drawUnder(gl, areas);
        }
    }
    if (partial) {
        for (const QRect& area : areas)
            m_subBuffer.copy(area);
    } else {
        // A swap also tells the driver the window's size, which the copies never ask.
        m_context->swapBuffers(this);
    }
    // The software rasteriser's swap copies the back buffer to the window and leaves it as
    // it was, as the copies do.
    if (m_subBuffer.available())
        m_shown = shown;
    if (!m_presentedOnce) {
        m_presentedOnce = true;
        emit firstFramePresented();
        // Textures bound only later (the dog's shut eyes) are uploaded once the window
        // shows: nothing before the first frame waits for them, and their first use does
        // not stall a frame.
        QTimer::singleShot(0, this, [this] {
            if (makeCurrent() && m_renderer.hasPendingTextures()) {
                m_renderer.uploadPendingTextures();
                releaseAssetPages();
            }
        });
    }
}

QImage TTreeW::grabFrame() {
    if (!makeCurrent())
        return {};
    return m_renderer.grabFrame();
}

void TTreeW::updateShape() {
    if (!m_desktop || !m_renderer.hasFrame())
        return;
    const QSize frame = m_renderer.frameSize();
    const CutThresholds thresholds{inputThreshold(), m_compositor ? 0 : boundingThreshold()};
    const std::vector<QRect>& changes = m_renderer.lastFrameChanges();
    // The shapes are the frame before's, cut at the same thresholds, and the read-back buffer
    // holds that frame: where the parts that changed cross the thresholds at the same pixels
    // as before (the dog's blink), the shapes stand as they are.
    const bool compareParts =
        thresholds == m_cutAt && (m_compositor || m_bounded) &&
        m_renderer.readBufferHoldsFrameBefore() &&
        !std::any_of(changes.begin(), changes.end(), [frame](const QRect& change) {
            return change.contains(QRect(QPoint(), frame));
        });
    if (compareParts)
        classifyAlpha(m_renderer.readBuffer(), frame, changes, thresholds.input,
                      thresholds.bounding, m_partsBefore);
    // Only the parts that changed are read when the buffer holds the frame before.
    const std::vector<std::uint8_t>& pixels = m_renderer.readFrameChanges();
    const ShapeSource source{m_renderer.coverage(), m_scene->opacity()};
    if (compareParts) {
        classifyAlpha(pixels, frame, changes, thresholds.input, thresholds.bounding, m_partsNow);
        if (m_partsNow == m_partsBefore) {
            m_nextRectangles = m_rectangles;
            m_nextShapeSource = m_shapeSource;
            m_shapeSource = source;
            return;
        }
    }
    AlphaView alpha;
    alpha.data = pixels.data() + 3;
    alpha.width = frame.width();
    alpha.height = frame.height();
    alpha.rowStride = frame.width() * 4;
    alpha.pixelStride = 4;
    alpha.bottomUp = true;
    const auto window = static_cast<xcb_window_t>(winId());

    shapeRectangles(alpha, kShapeBlock, m_nextRectangles, thresholds.input);
    // Either way the spare rectangles hold the shape of the frame before.
    m_nextShapeSource = m_shapeSource;
    m_shapeSource = source;
    m_cutAt = thresholds;
    if (!sameRectangles(m_nextRectangles, m_rectangles)) {
        m_rectangles.swap(m_nextRectangles);
        m_desktop->setInputShape(window, m_rectangles);
    }
    if (m_compositor)
        return;
    // The input shape is coarser, but the server takes input only inside the bounding
    // shape: the pointer falls through wherever nothing shows.
    shapeRectangles(alpha, 1, m_nextBounding, thresholds.bounding);
    if (!m_bounded || !sameRectangles(m_nextBounding, m_bounding)) {
        m_bounding.swap(m_nextBounding);
        m_desktop->setBoundingShape(window, m_bounding);
        m_bounded = true;
    }
}

bool TTreeW::takeBackShape() {
    // Without a compositor the bounding shape goes with it: that is always made anew.
    const ShapeSource source{m_renderer.coverage(), m_scene->opacity()};
    if (!m_desktop || !m_compositor || source.coverage == 0 || !(source == m_nextShapeSource))
        return false;
    m_rectangles.swap(m_nextRectangles);
    std::swap(m_shapeSource, m_nextShapeSource);
    if (!sameRectangles(m_nextRectangles, m_rectangles))
        m_desktop->setInputShape(static_cast<xcb_window_t>(winId()), m_rectangles);
    return true;
}

int TTreeW::boundingThreshold() const {
    return alphaAtOpacity(m_backdrop.hasPicture() ? kEdgeAlphaOverWallpaper : kEdgeAlphaOverNothing,
                          m_scene->opacity());
}

int TTreeW::inputThreshold() const {
    return alphaAtOpacity(kInputAlpha, m_scene->opacity());
}

void TTreeW::applyHaloCover() {
    // Without a compositor the frame is cut to its bounding shape, which stays as it is
    // between blink steps mixed from layers: a halo's faint coverage would show there as a
    // disc with a hard rim, or not at all, by the lamp's state when the shape was last cut.
    // There the halo stays pure light, as it shows over a dark desktop.
    ShadingParameters shading = m_renderer.shading();
    const float cover = m_compositor ? ShadingParameters{}.haloCover : 0.0f;
    if (shading.haloCover == cover)
        return;
    shading.haloCover = cover;
    m_renderer.setShading(shading);
    Viewport3D1Repaint();
}

void TTreeW::setCompositorRunning(bool running) {
    if (running == m_compositor)
        return;
    m_compositor = running;
    applyHaloCover();
    if (!m_desktop || !handle())
        return;
    const auto window = static_cast<xcb_window_t>(winId());
    if (m_compositor) {
        // The compositor blends the window with whatever lies beneath it.
        if (m_bounded)
            m_desktop->clearBoundingShape(window);
        m_bounded = false;
        m_bounding.clear();
        m_backdropArea = QRect();
        if (makeCurrent())
            m_backdrop.setPicture({});
    } else {
        // Until the frame is read again the window shows what it drew last, cut to the
        // input shape's blocks.
        m_desktop->setBoundingShape(window, m_rectangles);
        m_bounded = false;
    }
    if (isExposed() && makeCurrent()) {
        present();
        updateShape();
    }
}

bool TTreeW::updateBackdrop() {
    const QRect area(devicePlace(), m_renderer.frameSize());
    if (area == m_backdropArea)
        return false;
    m_backdropArea = area;
    const bool had = m_backdrop.hasPicture();
    // A desktop without a published wallpaper leaves the edges over black, cut harder.
    m_backdrop.setPicture(m_desktop ? m_desktop->rootBackground(area) : QImage());
    if (m_backdrop.hasPicture() != had)
        updateShape();
    return true;
}

void TTreeW::applyDesktopState() {
    if (!m_desktop || !handle())
        return;
    const auto window = static_cast<xcb_window_t>(winId());
    m_stateWindow = winId();
    m_desktop->setWindowStates(window, stayOnTop());
    m_compositor = m_desktop->compositorRunning();
    applyHaloCover();
    // Until the first frame the shapes are empty: nothing shows and nothing takes the
    // pointer where nothing has been drawn yet.
    m_desktop->setInputShape(window, m_rectangles);
    if (!m_compositor) {
        m_desktop->setBoundingShape(window, m_bounding);
        m_bounded = true;
    } else if (m_bounded) {
        m_desktop->clearBoundingShape(window);
        m_bounded = false;
    }
}

void TTreeW::setStayOnTop(bool onTop) {
    if (onTop == m_onTop)
        return;
    m_onTop = onTop;
    if (m_desktop && handle())
        m_desktop->setWindowStates(static_cast<xcb_window_t>(winId()), m_onTop);
    // Turned off, the window stays where it is in the stack until another comes above it.
    keepOnTop();
}

void TTreeW::stepBehindActiveWindow() {
    if (m_onTop || !m_desktop || !handle() || !isVisible())
        return;
    const xcb_window_t active = m_desktop->activeWindow();
    const WId panel = m_panel ? m_panel->panelWindow() : 0;
    if (active == XCB_WINDOW_NONE || active == panel || active == winId())
        return;
    m_desktop->stepBelow(static_cast<xcb_window_t>(winId()), active);
}

void TTreeW::keepOnTop() {
    restackAmongOthers(m_onTop);
}

void TTreeW::bringToFront() {
    restackAmongOthers(true);
}

void TTreeW::restackAmongOthers(bool climb) {
    if (!m_desktop || !handle() || !isVisible())
        return;
    // The panel is ours and is opened over the tree: the tree never climbs over it. A
    // window manager stacks the panel's frame among the windows it manages, and this
    // override-redirect window may lie above all of them, so the tree steps below the panel
    // rather than waiting for the panel's raise to win.
    const WId panel = m_panel ? m_panel->panelWindow() : 0;
    if (m_desktop->keepStacked(static_cast<xcb_window_t>(winId()), static_cast<xcb_window_t>(panel),
                               climb) &&
        panel != 0)
        noteStepBelowPanel();
}

void TTreeW::noteStepBelowPanel() {
    // Some window managers (mutter and its kin) keep every window they do not manage above
    // the ones they do, and put the tree back over the panel as soon as it steps below: the
    // two would trade places a hundred times a second. A few steps within a second mean
    // such a manager; the panel then leaves its hands.
    constexpr qint64 kWindowMs = 1000;
    constexpr std::size_t kStepsThatMeanAFight = 5;
    const qint64 now = m_elapsed.isValid() ? m_elapsed.elapsed() : 0;
    std::erase_if(m_stepsBelowPanel, [now](qint64 at) { return now - at > kWindowMs; });
    m_stepsBelowPanel.push_back(now);
    if (m_stepsBelowPanel.size() < kStepsThatMeanAFight || !m_panel)
        return;
    m_stepsBelowPanel.clear();
    m_panel->placeItself();
}

QPoint TTreeW::serverPosition() const {
    if (!m_desktop || !handle())
        return devicePlace();
    return m_desktop->windowPosition(static_cast<xcb_window_t>(winId()));
}

bool TTreeW::event(QEvent* event) {
    if (event->type() == QEvent::UpdateRequest) {
        if (m_redrawPending && isExposed()) {
            if (const int wait = movingFrameWait(); wait > 0)
                m_movingPace.start(wait);
            else
                renderNow();
        }
        return true;
    }
    if (event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceCreated) {
        // Qt makes the native window anew when some flags change (stay on top): the new
        // one has none of the state or shapes of the old.
        applyDesktopState();
    }
    return QWindow::event(event);
}

void TTreeW::exposeEvent(QExposeEvent*) {
    if (!isExposed() || !ready())
        return;
    if (winId() != m_stateWindow) {
        // The native window was made anew without telling us (a flag change followed by
        // show()); it is mapped already, so the state goes through the window manager.
        applyDesktopState();
    }
    if (!m_redrawPending && m_renderer.hasFrame() && m_renderer.frameSize() == pixelSize()) {
        if (makeCurrent())
            present();
        return;
    }
    renderNow();
}

void TTreeW::showEvent(QShowEvent* event) {
    // Qt sends this before it maps the window: the state still goes on the property itself.
    applyDesktopState();
    QWindow::showEvent(event);
}

void TTreeW::moveEvent(QMoveEvent* event) {
    QWindow::moveEvent(event);
    // The frame is the same, but the wallpaper beneath it is not.
    if (!m_compositor && isExposed() && makeCurrent())
        present();
}

bool TTreeW::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    if (eventType == "xcb_generic_event_t" &&
        (static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f) ==
            XCB_CONFIGURE_NOTIFY) {
        // Also a geometry Qt itself has set: the window's own idea of its size is always the
        // server's, in device pixels. An override-redirect child of the root is reported in
        // root coordinates.
        const auto* configure = static_cast<const xcb_configure_notify_event_t*>(message);
        if (handle() && configure->window == static_cast<xcb_window_t>(winId())) {
            const QRect geometry(configure->x, configure->y, configure->width, configure->height);
            // A new size gives the window new buffers, even when a later one brings the
            // size of the last frame shown back.
            if (geometry.size() != m_deviceGeometry.size())
                m_shown.reset();
            m_deviceGeometry = geometry;
        }
    }
    return QWindow::nativeEvent(eventType, message, result);
}

void TTreeW::closeEvent(QCloseEvent* event) {
    QWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    FormClose();
    emit closed();
}

} // namespace yelkora

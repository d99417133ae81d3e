// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The tree window: a frameless, per-pixel transparent window above the others that shows
// the scene. Like most desktop decorations it is override-redirect: no window manager frames,
// moves or restacks it, so it is exactly where it is asked to be under every desktop (and
// under XWayland), no frame spoils the click-through, and it has no taskbar button. Staying
// above the other windows is then its own job: it restacks itself whenever another window
// comes above it. It draws only when asked (Viewport3D1Repaint), keeps the finished frame
// so an expose only shows it again, and after every frame gives the X server the shape of
// what was drawn, so the pointer falls through the transparent pixels.
//
// Without a compositor the X server ignores the window's alpha: the window is then cut to
// its drawn pixels one pixel at a time, and the frame is shown over a copy of the desktop's
// wallpaper beneath it, so that the soft edges blend instead of showing over black. The
// window follows a compositor starting or ending while it runs.
//
// Its behaviour (the timers, the mouse, the save at the close) lives in TTreeWBehaviour.cpp.
// Places and sizes are device pixels, the X server's own (DesktopScreens.h says why): the
// window is moved and sized on the X server directly, never through Qt's logical pixels, and
// draws its frame at the size the server gives it, so that it is crisp at any scale.
//
// Wiring, in this order: construct, FormCreate, then create the settings panel, setPanel and
// let the panel's own creation run, then show. Constructed with OpenGLSetup::Overlapped the
// window only starts making its OpenGL context, and finishStart() before the show completes
// it: the panel is built while the driver loads. The handlers are public so that tests can run
// them one step at a time instead of waiting for the timers.
#pragma once

#include "Backdrop.h"
#include "ContextStart.h"
#include "PacedTimer.h"
#include "Renderer.h"
#include "SceneModel.h"
#include "SubBufferCopy.h"
#include "TreeLink.h"

#include <functional>
#include <memory>
#include <optional>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QOpenGLContext>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWindow>
#include <vector>
#include <xcb/xcb.h>

namespace yelkora {

class PanelLink;
class RootWatcher;
class TreeMotion;
class X11Desktop;

class TTreeW : public QWindow, public TreeLink {
    Q_OBJECT
public:
    // Seconds on the scene clock; the animations' times are measured on it.
    using Clock = std::function<double()>;
    // The screens' geometries in device pixels, the primary screen first.
    using Screens = std::function<QList<QRect>()>;

    // Now: the constructor returns with the context made, the native window created and the
    // scene uploaded. Overlapped: it returns while the context is still being made, and
    // finishStart() does the rest; until then nothing is drawn or shown.
    enum class OpenGLSetup { Now, Overlapped };

    // Without a scene of its own the window builds the declared one, loads its meshes and
    // makes the creation-time material bindings.
    explicit TTreeW(std::unique_ptr<Scene> scene = nullptr, QWindow* parent = nullptr,
                    OpenGLSetup setup = OpenGLSetup::Now);
    ~TTreeW() override;

    // Waits for the context, creates the native window and uploads the scene; returns ready().
    // Does nothing once done.
    bool finishStart();

    // False when OpenGL 3.3 core or the scene's assets are unavailable (see failure()), and
    // before finishStart().
    bool ready() const { return m_started && m_failure.isEmpty(); }
    QString failure() const { return m_failure; }

    Scene& scene() override { return *m_scene; }
    const Scene& scene() const { return *m_scene; }

    // Asks for a redraw; it happens at the next update request, once however often asked.
    void Viewport3D1Repaint() override;
    void speedChanged() override { wakeTicks(); }
    // Asks for a redraw of a scene in motion (turning, fading in): on a software rasteriser
    // it is drawn with less quality, and once the motion has stopped for kSettleMs the
    // still frame is drawn again in full.
    void repaintMoving();
    static constexpr int kSettleMs = 150;
    // A moving frame drawn at fewer pixels and scaled up (a window larger than
    // kMovingFrameSide on a software rasteriser) comes at most this often, some 15 a second: such
    // a frame costs more than twice a small window's, and a tree turning a few degrees a
    // second looks as smooth at 15 frames as at 20. The turning keeps its own pace; a frame
    // shows wherever the tree has got to.
    static constexpr int kLargeMovingFrameMs = 64;
    // How long, in milliseconds, the frame asked for now waits for its turn; 0 when it is
    // drawn at the next update request.
    int movingFrameWait() const;
    // Draws, presents and reshapes at once (tests, the benchmark, the update request).
    void renderNow();
    // The last finished frame, premultiplied RGBA, the right way up.
    QImage grabFrame();
    // Whether a frame that changed the one before in a few boxes shows only those (on a
    // software rasteriser whose GLX can copy parts of the back buffer to the window).
    bool presentsInParts() const { return m_subBuffer.available(); }
    // Frames drawn since creation; exposes that only show the kept frame do not count.
    quint64 framesRendered() const { return m_framesRendered; }

    void setClock(Clock clock);
    double now() const { return m_clock(); }

    // Antialiasing samples: 4 by default, 0 for none.
    void setSamples(int samples);
    Renderer& renderer() { return m_renderer; }
    QOpenGLContext* glContext() const { return m_context.get(); }

    bool stayOnTop() const override { return m_onTop; }
    // Switches staying on top; the native window stays as it is, hidden or shown, so the
    // switch works the same before and after the first show.
    void setStayOnTop(bool onTop) override;
    // Keeps the settings panel above the tree whenever it shows, and while staying on top
    // restacks the window above every other program's managed window that has come above it
    // (below the panel, when that shows).
    void keepOnTop();
    // While not staying on top: a window the window manager makes active comes above the
    // tree, as it would above any ordinary window (managers restack only their own frames).
    void stepBehindActiveWindow();
    // While not staying on top: the tree comes above the other programs' windows that cover
    // it, as any window does that one clicks on (and stays below the panel).
    void bringToFront();

    // The place is the X server's, not what Qt last heard of.
    QRect treeGeometry() const override { return QRect(serverPosition(), pixelSize()); }
    // Exactly this geometry on the X server, in device pixels; before the native window
    // exists, Qt's nearest logical geometry, made exact when it is created.
    void setTreeGeometry(const QRect& geometry) override;
    bool fadeInRunning() const override { return m_poyavlenie.isActive(); }
    void stopFadeIn() override { m_poyavlenie.stop(); }
    void closeTree() override { close(); }

    // The settings panel the handlers read and drive. Until one is set the tree behaves as
    // with the declared controls (mobile, standing still, fully opaque) and the presses
    // that would show or hide the panel do nothing.
    void setPanel(PanelLink* panel) { m_panel = panel; }
    PanelLink* panel() const { return m_panel; }
    // The screens as the desktop has them now, by default; tests lay out their own.
    void setScreens(Screens screens);
    // A monitor has gone, come or changed its size: the tree and the panel come back onto
    // the remaining screens by the rules of a release (at least half of the tree on the
    // screen that holds its centre); a window that is where it may be stays there.
    void followScreens();

    // Turning, 50 ms; it stops while nothing turns, blinks or fades, and starts again with
    // the next redraw asked for or a new speed.
    QTimer& vrashenie() { return m_vrashenie; }
    QTimer& poyavlenie() { return m_poyavlenie; } // fade-in at start, 50 ms
    QTimer& morganie() { return m_morganie; }     // the dog's blink, 10000 ms and 100 ms

    // The tree's motion as FormCreate captured it; null before FormCreate.
    const TreeMotion* motion() const { return m_motion.get(); }

    // Creation, once, before the settings panel exists: the autostart path, the tree's
    // starting angle and its satellites' places, and a transparent scene to fade in.
    void FormCreate();
    void vrashenieTimer();
    void poyavlenieTimer();
    void morganieTimer();
    // Left: a window drag (when the panel allows moving the tree) and the panel fades out.
    // Right: the panel opens at the pointer, kept on the screen under it. `globalPos` is the
    // pointer in device pixels.
    void Viewport3D1MouseDown(Qt::MouseButton button, const QPoint& globalPos);
    // Keeps at least half of the window on the screen that holds its centre.
    void Viewport3D1MouseUp();
    void Viewport3D1MouseWheel(int delta);
    // Runs when the window closes: the settings and the autostart entry are written.
    void FormClose();
    // The close path for a session whose display has gone: the save FormClose makes, from
    // what the window last knew, asking the X server nothing. Runs inside exit().
    void saveWhenDisplayLost() { FormClose(); }
    // What a right-click on the tree does, at wherever the pointer is now: the panel opens
    // there. For a second start that hands over to this one.
    void openPanelAtPointer();
    // False when something could not be written (already reported on stderr).
    bool SaveSettings();

    // Exit's fade-out runs, or the window has closed: the tree is on its way out.
    bool closing() const { return m_saved || exitFadeRunning(); }
    // Between a left press that started a drag and its release.
    bool dragging() const { return m_dragging; }
    // Writes the taskbar/pager/above state and the last shapes again; needed whenever the
    // native window has been made anew.
    void applyDesktopState();
    // The rectangles of the current input shape, as last sent.
    const std::vector<xcb_rectangle_t>& inputRectangles() const { return m_rectangles; }
    bool compositorRunning() const { return m_compositor; }
    // Without a compositor: the least alpha a pixel of the last frame needs to be shown.
    int boundingThreshold() const;
    // The least alpha a pixel of the last frame needs to take the pointer.
    int inputThreshold() const;
    // A lamp's halo covers the desktop faintly only where a compositor blends the window.
    float haloCover() const { return m_renderer.shading().haloCover; }
    // Without a compositor: the frame is shown over a copy of the wallpaper beneath it.
    bool overWallpaper() const { return !m_compositor && m_backdrop.hasPicture(); }
    // Where the X server has the window (position() until the native window exists).
    QPoint serverPosition() const;
    // The window's size in device pixels: the size of the frames it draws.
    QSize pixelSize() const;

signals:
    void frameRendered();
    void firstFramePresented();
    // The window has accepted a close request; the program ends with it.
    void closed();

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Keeps the window's device geometry as the X server reports it.
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // Where the window was last put or reported, in device pixels; the place
    // last asked for until the native window exists.
    QPoint devicePlace() const;
    void moveTree(const QPoint& place);
    // Moves the tree, standing at `place`, back until half of it is on a screen.
    void keepHalfOnScreenFrom(const QPoint& place);
    bool makeCurrent();
    // Shows the kept frame: all of it, or with `changesOnly` the parts in which it differs
    // from the frame before (Renderer::lastFrameChanges()), when the window still shows that
    // one and can be shown in parts.
    void present(bool changesOnly = false);
    void updateShape();
    void applyHaloCover();
    // Under a compositor, a frame covering what the frame before the last covered (the dog
    // opening its eyes again) takes that frame's input shape back instead of reading the
    // frame; false when it cannot.
    bool takeBackShape();
    // Switches between the window's two ways of showing itself: per-pixel alpha blended by
    // a compositor, or cut to its drawn pixels and shown over the wallpaper.
    void setCompositorRunning(bool running);
    // Fetches the wallpaper under the window again when the window has moved or changed
    // size, or the wallpaper has changed; the context must be current. True when it did.
    bool updateBackdrop();
    // The panel, when it shows, is kept above the tree; with `climb`, the other programs'
    // windows above the tree come below it.
    void restackAmongOthers(bool climb);
    // Counts the tree's steps below the panel; a window manager that undoes them again and
    // again is left the panel no more.
    void noteStepBelowPanel();
    void initBehaviour();
    // Starts the turning ticks again if a still tree had stopped them.
    void wakeTicks();
    void startWindowDrag(const QPoint& globalPos);
    void endWindowDrag();

    // What the panel's controls say, or the declared controls without a panel.
    bool mobility() const;
    int speedPosition() const;
    int opacityPosition() const;
    bool lampsOn() const;
    bool exitFadeRunning() const;
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<ContextStart> m_contextStart; // until finishStart() takes the context
    std::unique_ptr<QOpenGLContext> m_context;
    bool m_started = false;
    std::unique_ptr<X11Desktop> m_desktop;
    std::unique_ptr<RootWatcher> m_rootWatcher;
    bool m_onTop = true;
    // Device pixels, as last asked for or reported by the X server; null until either.
    QRect m_deviceGeometry;
    QTimer m_screensSettle; // one reaction to a burst of screen changes
    Renderer m_renderer;
    QString m_failure;
    bool m_uploaded = false;

    QElapsedTimer m_elapsed;
    // When the tree last stepped below the panel, milliseconds of m_elapsed, newest last.
    std::vector<qint64> m_stepsBelowPanel;
    Clock m_clock;
    Screens m_screens;

    PanelLink* m_panel = nullptr;
    std::unique_ptr<TreeMotion> m_motion;
    // Paced: a late wake-up runs every step owed, so turning and fading keep real time.
    PacedTimer m_vrashenie;
    PacedTimer m_poyavlenie;
    QTimer m_morganie;
    bool m_saved = false;

    bool m_dragging = false;
    QPoint m_dragPointerStart; // device pixels, as everything here
    QPoint m_dragWindowStart;
    // Where the drag last put the window: the window's own geometry may still report an
    // older place until the X server confirms the moves.
    std::optional<QPoint> m_dragPlace;

    bool m_redrawPending = true;
    bool m_movingPending = false;
    QTimer m_settle; // the full-quality frame after motion stops
    // Large moving frames on a software rasteriser come at most every kLargeMovingFrameMs:
    // when the last one was drawn, and the wait for the next.
    QElapsedTimer m_lastMovingFrame;
    QTimer m_movingPace;
    bool m_presentedOnce = false;
    quint64 m_framesRendered = 0;

    WId m_stateWindow = 0; // the native window the state and shapes were last written to
    bool m_compositor = true;
    bool m_compositorWatched = false; // told of changes, rather than asked every frame
    bool m_bounded = false;
    std::vector<xcb_rectangle_t> m_rectangles;
    std::vector<xcb_rectangle_t> m_nextRectangles; // the shape before, after a change
    // Whose pixels the input shapes were made from (null: unknown).
    struct ShapeSource {
        std::uint64_t coverage = 0; // the renderer's number for them
        float opacity = 0.0f;
        bool operator==(const ShapeSource&) const = default;
    };
    ShapeSource m_shapeSource, m_nextShapeSource;
    std::vector<xcb_rectangle_t> m_bounding; // the shown pixels, without a compositor
    std::vector<xcb_rectangle_t> m_nextBounding;
    // The least alphas a pixel needs to take the pointer and, without a compositor, to show
    // (0 under a compositor), at which the shapes were last cut from a frame.
    struct CutThresholds {
        int input = -1;
        int bounding = -1;
        bool operator==(const CutThresholds&) const = default;
    };
    CutThresholds m_cutAt;
    // The changed parts of a frame and of the one before, classed by the thresholds.
    std::vector<std::uint8_t> m_partsBefore, m_partsNow;
    Backdrop m_backdrop;
    QRect m_backdropArea; // root pixels the copy was taken from; null to take it again

    // On a software rasteriser the window is shown by copies from its back buffer rather
    // than swaps, so the back buffer keeps the last frame shown, and a blink step shows
    // only the boxes it changed.
    SubBufferCopy m_subBuffer;
    // What the back buffer and the window hold, when it is the last frame presented.
    struct Shown {
        WId window = 0;
        QSize size;
        bool overWallpaper = false;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> m_shown;
};

// The tree window, the program's main window; set by the entry routine.
extern TTreeW* TreeW;

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The tree window: a frameless, per-pixel transparent tool window above the others that
// shows the scene. It draws only when asked (Viewport3D1Repaint), keeps the finished frame
// so an expose only shows it again, and after every frame gives the X server the shape of
// what was drawn, so the pointer falls through the transparent pixels.
#pragma once

#include "Renderer.h"
#include "SceneModel.h"

#include <functional>
#include <memory>
#include <QElapsedTimer>
#include <QImage>
#include <QOpenGLContext>
#include <QString>
#include <QTimer>
#include <QWindow>
#include <vector>
#include <xcb/xcb.h>

namespace yelkora {

class X11Desktop;

class TTreeW : public QWindow {
    Q_OBJECT
public:
    // Seconds on the scene clock; the animations' times are measured on it.
    using Clock = std::function<double()>;

    // Without a scene of its own the window builds the declared one, loads its meshes and
    // makes the creation-time material bindings.
    explicit TTreeW(std::unique_ptr<Scene> scene = nullptr, QWindow* parent = nullptr);
    ~TTreeW() override;

    // False when OpenGL 3.3 core or the scene's assets are unavailable; see failure().
    bool ready() const { return m_failure.isEmpty(); }
    QString failure() const { return m_failure; }

    Scene& scene() { return *m_scene; }
    const Scene& scene() const { return *m_scene; }

    // Asks for a redraw; it happens at the next update request, once however often asked.
    void Viewport3D1Repaint();
    // Draws, presents and reshapes at once (tests, the benchmark, the update request).
    void renderNow();
    // The last finished frame, premultiplied RGBA, the right way up.
    QImage grabFrame();
    // Frames drawn since creation; exposes that only show the kept frame do not count.
    quint64 framesRendered() const { return m_framesRendered; }

    void setClock(Clock clock);
    double now() const { return m_clock(); }

    // Antialiasing samples: 4 by default, 0 for none.
    void setSamples(int samples);
    Renderer& renderer() { return m_renderer; }
    QOpenGLContext* glContext() const { return m_context.get(); }

    bool stayOnTop() const { return flags().testFlag(Qt::WindowStaysOnTopHint); }
    // Switches the stay-on-top style; a shown window is hidden and shown again with a new
    // native window, as the X11 window managers apply that style only when mapping.
    void setStayOnTop(bool onTop);
    // Writes the taskbar/pager/above state and the last shapes again; needed whenever the
    // native window has been made anew.
    void applyDesktopState();
    // The rectangles of the current input shape, as last sent.
    const std::vector<xcb_rectangle_t>& inputRectangles() const { return m_rectangles; }
    bool compositorRunning() const { return m_compositor; }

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

private:
    QSize pixelSize() const;
    bool makeCurrent();
    void present();
    void updateShape();
    void updateAnimationTimer();
    void animationTick();

    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<X11Desktop> m_desktop;
    Renderer m_renderer;
    QString m_failure;
    bool m_uploaded = false;

    QElapsedTimer m_elapsed;
    Clock m_clock;
    QTimer m_animationTimer;
    int m_timerRate = 0;

    bool m_redrawPending = true;
    bool m_presentedOnce = false;
    quint64 m_framesRendered = 0;

    WId m_stateWindow = 0; // the native window the state and shapes were last written to
    bool m_compositor = true;
    bool m_bounded = false;
    std::vector<xcb_rectangle_t> m_rectangles;
    std::vector<xcb_rectangle_t> m_nextRectangles;
};

// The tree window, the program's main window; set by the entry routine.
extern TTreeW* TreeW;

} // namespace yelkora

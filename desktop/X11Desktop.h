// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The few desktop services Qt does not offer on X11, over xcb: the input shape that lets
// the pointer fall through transparent pixels, the bounding shape used when no compositor
// runs, the skip-taskbar/skip-pager/above window state, and the compositor check.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <vector>
#include <xcb/xcb.h>

class QSocketNotifier;

namespace yelkora {

// A read-only view of the alpha channel of a frame.
struct AlphaView {
    const std::uint8_t* data = nullptr; // first pixel's alpha byte of the first stored row
    int width = 0;
    int height = 0;
    int rowStride = 0;     // bytes from one stored row to the next
    int pixelStride = 4;   // bytes from one pixel to the next
    bool bottomUp = false; // the first stored row is the bottom one (OpenGL read-back)
};

// Covers every block x block square that holds a pixel with an alpha of at least `threshold`;
// a run of such blocks in one block row becomes one rectangle, and block rows that repeat the
// one above make its rectangles taller. Rectangles come out in YX-banded order in window
// coordinates (top row first). `out` is reused to avoid allocating per frame.
void shapeRectangles(const AlphaView& alpha, int block, std::vector<xcb_rectangle_t>& out,
                     int threshold = 1);

class X11Desktop {
public:
    // Whether an X display can be opened; when not, a one-line reason for the user.
    static bool displayReachable(QString* reason);

    // The connection and default screen of the running Qt xcb application; null elsewhere.
    static std::unique_ptr<X11Desktop> fromApplication();

    X11Desktop(xcb_connection_t* connection, int screenNumber);

    xcb_connection_t* connection() const { return m_connection; }

    // A compositing manager owns the _NET_WM_CM_S<screen> selection.
    bool compositorRunning() const;
    // The name the running window manager gives itself (_NET_WM_NAME on the window named by
    // the root's _NET_SUPPORTING_WM_CHECK, which names itself too); empty without an EWMH
    // window manager, or when the check window is a stale one.
    QString windowManagerName() const;

    // Adds _NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER, and _ABOVE when `above` (removing it
    // otherwise). An unmapped or override-redirect window gets the property directly (a
    // window manager reads it when it maps the window); a managed, mapped one is changed
    // through the root window, as the window manager owns the property then.
    void setWindowStates(xcb_window_t window, bool above) const;
    // The atom names in the window's _NET_WM_STATE.
    std::vector<QString> windowStates(xcb_window_t window) const;

    void setInputShape(xcb_window_t window, const std::vector<xcb_rectangle_t>& rectangles) const;
    void setBoundingShape(xcb_window_t window,
                          const std::vector<xcb_rectangle_t>& rectangles) const;
    // Back to the plain rectangular window.
    void clearBoundingShape(xcb_window_t window) const;
    // The window's current input and bounding shapes (tests and diagnostics); a window
    // without a shape of that kind answers with one rectangle, the whole window.
    std::vector<xcb_rectangle_t> inputShape(xcb_window_t window) const;
    std::vector<xcb_rectangle_t> boundingShape(xcb_window_t window) const;
    // Whether the window has been given a bounding shape of its own.
    bool boundingShaped(xcb_window_t window) const;

    // Where the X server has the window's top-left corner, in root coordinates: the one place
    // that is true whatever a window manager did to the window.
    QPoint windowPosition(xcb_window_t window) const;
    bool overrideRedirect(xcb_window_t window) const;
    // Mapped, with every ancestor mapped: for a managed window, the window manager has
    // framed, placed and shown it.
    bool viewable(xcb_window_t window) const;

    // Restacks `window` (a child of the root) among the others. While `ceiling` (one of our
    // own windows that must stay above it, such as the settings panel; none for none) is
    // viewable, `window` goes directly below the ceiling's top-level (the window itself or
    // its manager's frame) whenever it lies above it or, with `climb`, whenever another
    // program's managed window lies between the two. Otherwise, with `climb`, it goes just
    // above the highest viewable window above it that is managed (not override-redirect:
    // menus, tooltips and notifications of other programs stay above it). Only a change is
    // sent, so that the restack it causes leaves nothing more to do. True when restacked.
    bool keepStacked(xcb_window_t window, xcb_window_t ceiling, bool climb) const;

    // Moves and sizes a window that no window manager manages (override-redirect), in device
    // pixels, exactly: no rounding through Qt's logical pixels.
    void setWindowGeometry(xcb_window_t window, const QRect& geometry) const;
    // Where the pointer is, in root (device) pixels.
    QPoint pointerPosition() const;

    // The part `area` (root coordinates) of the desktop's background picture, as published
    // in _XROOTPMAP_ID or ESETROOT_PMAP_ID, opaque RGB32; null when none is published. Parts
    // outside the picture repeat it, as the root window tiles it.
    QImage rootBackground(const QRect& area) const;

    // The window the window manager calls active (_NET_ACTIVE_WINDOW); none without one.
    xcb_window_t activeWindow() const;
    // Restacks `window` (a child of the root) just below the frame that holds `other`, when
    // that frame lies below it. True when it was restacked.
    bool stepBelow(xcb_window_t window, xcb_window_t other) const;

    void flush() const;

private:
    enum Atom {
        NetWmState,
        NetWmStateSkipTaskbar,
        NetWmStateSkipPager,
        NetWmStateAbove,
        NetWmCm,
        XRootPmapId,
        EsetrootPmapId,
        NetActiveWindow,
        NetSupportingWmCheck,
        NetWmName,
        Utf8String,
        AtomCount
    };

    bool isMapped(xcb_window_t window) const;
    xcb_window_t root() const;
    // The single window a WINDOW property of `window` names; none without one.
    xcb_window_t windowProperty(xcb_window_t window, xcb_atom_t property) const;
    xcb_window_t topLevelAncestor(xcb_window_t window) const;
    xcb_pixmap_t backgroundPixmap() const;
    // Puts `window` directly above or below `sibling` (XCB_STACK_MODE_ABOVE / _BELOW).
    void restack(xcb_window_t window, xcb_window_t sibling, std::uint32_t mode) const;

    xcb_connection_t* m_connection;
    int m_screenNumber;
    std::array<xcb_atom_t, AtomCount> m_atoms{};
};

// Watches the root window on a connection of its own, so that nothing Qt selects is
// disturbed: restacking and mapping of top-level windows (a window coming above the tree),
// a change of the published desktop background, and a compositing manager starting or
// ending (the owner of _NET_WM_CM_S<screen>, told by the XFixes extension).
class RootWatcher : public QObject {
    Q_OBJECT
public:
    explicit RootWatcher(QObject* parent = nullptr);
    ~RootWatcher() override;
    bool watching() const { return m_connection != nullptr; }
    // False where the X server lacks XFixes: compositorChanged() then never comes.
    bool watchingCompositor() const { return m_xfixesEvent >= 0; }

signals:
    void stackingChanged();
    void backgroundChanged();
    // The window manager has made another window the active one.
    void activeWindowChanged();
    // A compositing manager has taken or given up the screen.
    void compositorChanged();

private:
    void watchCompositor(xcb_window_t rootWindow, xcb_atom_t selection);
    void readEvents();

    xcb_connection_t* m_connection = nullptr;
    xcb_atom_t m_rootPmap = XCB_ATOM_NONE;
    xcb_atom_t m_esetrootPmap = XCB_ATOM_NONE;
    xcb_atom_t m_activeWindow = XCB_ATOM_NONE;
    int m_xfixesEvent = -1; // the selection-notify event's code, when watched
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace yelkora

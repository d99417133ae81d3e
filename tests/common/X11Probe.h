// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What the end-to-end tests read from the X server about the real program's windows: which
// are shown, where, with which opacity and input shape. A connection of its own, so the
// answers are the server's and not what the program believes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QList>
#include <QRect>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace yelkora::test {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// An xcb reply, freed with the probe's scope.
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

class X11Probe {
public:
    // `display` as in $DISPLAY; null for $DISPLAY itself.
    explicit X11Probe(const char* display = nullptr) : m_c(xcb_connect(display, nullptr)) {}
    ~X11Probe() { xcb_disconnect(m_c); }
    X11Probe(const X11Probe&) = delete;
    X11Probe& operator=(const X11Probe&) = delete;

    bool ok() const { return !xcb_connection_has_error(m_c); }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root; }

    xcb_atom_t atom(const char* name) const {
        const Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, std::strlen(name), name), nullptr));
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    // The first 256 bytes of a window's property of `type` (XCB_ATOM_ANY for any type).
    QByteArray property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type) const {
        const Reply<xcb_get_property_reply_t> p(
            xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, name, type, 0, 64), nullptr));
        return p ? QByteArray(static_cast<const char*>(xcb_get_property_value(p.get())),
                              xcb_get_property_value_length(p.get()))
                 : QByteArray();
    }

    bool viewable(xcb_window_t w) const {
        const Reply<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr));
        return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // The viewable top-level windows titled `title`, of process `pid` (any process when 0),
    // bottom first.
    QList<xcb_window_t> windows(const QByteArray& title, qint64 pid = 0) const {
        QList<xcb_window_t> found;
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_c, xcb_query_tree(m_c, root()), nullptr));
        if (!tree)
            return found;
        const xcb_atom_t pidAtom = atom("_NET_WM_PID");
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const xcb_window_t w = children[i];
            if (property(w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY) != title || !viewable(w))
                continue;
            const QByteArray owner = property(w, pidAtom, XCB_ATOM_CARDINAL);
            if (pid != 0 && (owner.size() != 4 ||
                             *reinterpret_cast<const std::uint32_t*>(owner.constData()) != pid))
                continue;
            found.append(w);
        }
        return found;
    }

    // The viewable top-level window of process `pid` titled `title`.
    xcb_window_t find(qint64 pid, const QByteArray& title) const {
        const QList<xcb_window_t> found = windows(title, pid);
        return found.isEmpty() ? static_cast<xcb_window_t>(XCB_WINDOW_NONE) : found.first();
    }

    // Where the server shows the window, in its pixels from the root's top left.
    QRect geometry(xcb_window_t w) const {
        const Reply<xcb_get_geometry_reply_t> g(
            xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, w), nullptr));
        if (!g)
            return {};
        const Reply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
            m_c, xcb_translate_coordinates(m_c, w, root(), 0, 0), nullptr));
        return t ? QRect(t->dst_x, t->dst_y, g->width, g->height) : QRect();
    }

    // The window's _NET_WM_WINDOW_OPACITY: 0xFFFFFFFF is fully opaque, 0 fully transparent.
    std::optional<std::uint32_t> opacity(xcb_window_t w) const {
        const QByteArray value = property(w, atom("_NET_WM_WINDOW_OPACITY"), XCB_ATOM_CARDINAL);
        if (value.size() != 4)
            return std::nullopt;
        return *reinterpret_cast<const std::uint32_t*>(value.constData());
    }

    // The input shape's rectangles, in the window's pixels.
    QList<QRect> inputShape(xcb_window_t w) const {
        QList<QRect> rects;
        const Reply<xcb_shape_get_rectangles_reply_t> reply(xcb_shape_get_rectangles_reply(
            m_c, xcb_shape_get_rectangles(m_c, w, XCB_SHAPE_SK_INPUT), nullptr));
        if (!reply)
            return rects;
        const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply.get());
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i)
            rects.append(QRect(r[i].x, r[i].y, r[i].width, r[i].height));
        return rects;
    }

    // What a window manager sends when the user closes a window.
    void requestClose(xcb_window_t w) const {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = w;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        const xcb_void_cookie_t sent = xcb_send_event_checked(
            m_c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        std::free(xcb_request_check(m_c, sent));
    }

private:
    xcb_connection_t* m_c;
};

} // namespace yelkora::test

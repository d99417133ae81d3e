// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11Desktop.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <string>
#include <xcb/shape.h>
#include <xcb/xfixes.h>

namespace yelkora {

namespace {

// _NET_WM_STATE client-message actions (EWMH).
constexpr std::uint32_t kStateRemove = 0;
// The first data word of a _NET_WM_STATE client message; setWindowStates sends add for the skip
// states and add or remove for the above state.
constexpr std::uint32_t kStateAdd = 1;
// Source indication: a normal application.
constexpr std::uint32_t kSourceApplication = 1;

// xcb hands each reply back as malloc'd memory that the caller must free with free(); ReplyPtr
// does that on every return path, including the early ones.
template <typename Reply> struct FreeDeleter {
    void operator()(Reply* reply) const { std::free(reply); }
};
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, FreeDeleter<Reply>>;

// Marks in `drawn` the block columns of the block row starting at `y0` that hold a pixel with
// an alpha of at least `threshold`, row by row; a column once marked is not looked at again.
void markDrawnBlocks(const AlphaView& alpha, int y0, int block, int threshold,
                     std::vector<std::uint8_t>& drawn) {
    // The same vector serves every block row of shapeRectangles, so marks from the previous row
    // are cleared first.
    std::fill(drawn.begin(), drawn.end(), 0);
    // The last block row may be shorter than a block: with a height of 10 and a block of 4, the
    // row starting at 8 covers only rows 8 and 9.
    const int y1 = std::min(y0 + block, alpha.height);
    for (int y = y0; y < y1; ++y) {
        // With bottomUp the rows are stored last row first: for a height of 10, row 0 is read from
        // stored row 9.
        const int stored = alpha.bottomUp ? alpha.height - 1 - y : y;
        // The offset is computed in ptrdiff_t so that the row index times a large stride does not
        // overflow int.
        const std::uint8_t* row =
            alpha.data + static_cast<std::ptrdiff_t>(stored) * alpha.rowStride;
        std::size_t column = 0;
        // `column` counts blocks along the row and indexes `drawn`, which holds one entry per
        // block column.
        for (int x0 = 0; x0 < alpha.width; x0 += block, ++column) {
            if (drawn[column])
                continue; // an earlier row of the block has marked it
            const int x1 = std::min(x0 + block, alpha.width);
            for (int x = x0; x < x1; ++x) {
                // pixelStride is the byte distance between successive alpha values of a row, so
                // the view can read alpha out of interleaved pixel data.
                if (row[static_cast<std::ptrdiff_t>(x) * alpha.pixelStride] >= threshold) {
                    // One pixel at or above the threshold is enough to mark the whole block
                    // column; the rest of it is not read.
                    drawn[column] = 1;
                    break;
                }
            }
        }
    }
}

} // namespace

// Turns an alpha image into rectangles for an X shape region, in YX-banded order. Each block row
// yields one rectangle per run of drawn block columns; with a width of 10 and a block of 4 the
// columns are 0–3, 4–7 and 8–9, so the first two drawn and the third not give one rectangle at x 0
// of width 8. A row whose rectangles match the band above is merged into it.
void shapeRectangles(const AlphaView& alpha, int block, std::vector<xcb_rectangle_t>& out,
                     int threshold) {
    out.clear();
    // Null data, an empty image or a non-positive block leave `out` empty.
    if (!alpha.data || alpha.width <= 0 || alpha.height <= 0 || block <= 0)
        return;
    // A threshold of at least 1 keeps fully transparent pixels from ever counting as drawn.
    threshold = std::max(threshold, 1);
    // One entry per block column, rounded up: a width of 10 with a block of 4 gives 3.
    std::vector<std::uint8_t> drawnBlocks(
        static_cast<std::size_t>((alpha.width + block - 1) / block));
    // Index of the first rectangle of the most recent block row that produced any; the merge below
    // compares against it.
    std::size_t band = 0; // where the band above starts in `out`
    for (int y = 0; y < alpha.height; y += block) {
        // The last block row may be shorter; its rectangles take that shorter height.
        const auto h = static_cast<std::uint16_t>(std::min(block, alpha.height - y));
        const std::size_t start = out.size();
        markDrawnBlocks(alpha, y, block, threshold, drawnBlocks);
        int runStart = -1;
        // Stepping by whole blocks, x / block is the column index into drawnBlocks.
        for (int x = 0; x < alpha.width; x += block) {
            const bool drawn = drawnBlocks[static_cast<std::size_t>(x / block)] != 0;
            if (drawn && runStart < 0)
                runStart = x;
            if (!drawn && runStart >= 0) {
                // A run ends at the first undrawn block, so its width is a whole number of blocks.
                out.push_back({static_cast<std::int16_t>(runStart), static_cast<std::int16_t>(y),
                               static_cast<std::uint16_t>(x - runStart), h});
                runStart = -1;
            }
        }
        // A run still open at the right edge ends at the image width, not at a block boundary:
        // with a width of 10 and a run starting at 8, the width is 2.
        if (runStart >= 0) {
            out.push_back({static_cast<std::int16_t>(runStart), static_cast<std::int16_t>(y),
                           static_cast<std::uint16_t>(alpha.width - runStart), h});
        }
        // A row that repeats the one above it only makes that band taller: a shape cut one
        // pixel at a time stays a few hundred rectangles instead of one band per row.
        const std::size_t count = out.size() - start;
        // A row repeats the band above when it has as many rectangles, the band's bottom edge is
        // exactly this row's top, and each pair has the same x and width. Example: block 4, rows
        // at y 0 and y 4 each with one rectangle at x 0 of width 8; the band becomes height 8 and
        // the new rectangle is dropped.
        const bool repeats = count > 0 && start - band == count &&
                             out[band].y + out[band].height == y &&
                             std::equal(out.begin() + static_cast<std::ptrdiff_t>(band),
                                        out.begin() + static_cast<std::ptrdiff_t>(start),
                                        out.begin() + static_cast<std::ptrdiff_t>(start),
                                        [](const xcb_rectangle_t& a, const xcb_rectangle_t& b) {
                                            return a.x == b.x && a.width == b.width;
                                        });
        if (repeats) {
            // Growing each rectangle of the band keeps the list YX-banded, since every rectangle
            // of a band shares one y and one height.
            for (std::size_t i = band; i < start; ++i)
                out[i].height = static_cast<std::uint16_t>(out[i].height + h);
            // The rectangles just added for this row are dropped, as the band now covers them.
            out.resize(start);
        } else if (count > 0) {
            // A row with no rectangles leaves `band` on the last band; that band's bottom then
            // falls short of the next row's top, so no merge bridges the empty row.
            band = start;
        }
    }
}

// Checks that an X display can be reached before any Qt window is made, writing a message for the
// user into `reason` when one is given and the check fails.
bool X11Desktop::displayReachable(QString* reason) {
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        if (reason) {
            *reason = QStringLiteral("no X display found (DISPLAY is not set); Yelkora needs an "
                                     "X11 session or XWayland");
        }
        return false;
    }
    int screen = 0;
    // xcb_connect returns a connection object even when it fails, with its error set; it is
    // disconnected in either case, as only the outcome is needed.
    xcb_connection_t* connection = xcb_connect(display.constData(), &screen);
    const bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!ok && reason) {
        *reason = QStringLiteral("cannot open the X display \"%1\" (DISPLAY)")
                      .arg(QString::fromLocal8Bit(display));
    }
    return ok;
}

// Builds on the connection of a Qt application running on the xcb platform; returns null without a
// Qt application or on any other platform.
std::unique_ptr<X11Desktop> X11Desktop::fromApplication() {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    int screen = 0;
    char* host = nullptr;
    int displayNumber = 0;
    // With a null name xcb_parse_display reads DISPLAY; only the screen number is kept, and the
    // host string it allocates on success is freed. On failure the screen stays 0.
    if (xcb_parse_display(nullptr, &host, &displayNumber, &screen) != 0)
        std::free(host);
    // The desktop works on Qt's own connection rather than opening one.
    return std::make_unique<X11Desktop>(x11->connection(), screen);
}

// Interns every atom the desktop needs once, so later calls index m_atoms instead of asking the
// server.
X11Desktop::X11Desktop(xcb_connection_t* connection, int screenNumber)
    : m_connection(connection), m_screenNumber(screenNumber) {
    // The compositing manager's selection is per screen: screen 0 gives "_NET_WM_CM_S0".
    const std::string cm = "_NET_WM_CM_S" + std::to_string(screenNumber);
    // The names are listed in the order of the Atom indices used with m_atoms, since each atom is
    // stored at its name's position.
    const std::array<std::string, AtomCount> names = {"_NET_WM_STATE",
                                                      "_NET_WM_STATE_SKIP_TASKBAR",
                                                      "_NET_WM_STATE_SKIP_PAGER",
                                                      "_NET_WM_STATE_ABOVE",
                                                      cm,
                                                      "_XROOTPMAP_ID",
                                                      "ESETROOT_PMAP_ID",
                                                      "_NET_ACTIVE_WINDOW",
                                                      "_NET_SUPPORTING_WM_CHECK",
                                                      "_NET_WM_NAME",
                                                      "UTF8_STRING"};
    // All requests first, then the replies: one round trip instead of one per atom.
    std::array<xcb_intern_atom_cookie_t, AtomCount> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // only_if_exists is 0, so an atom not yet known to the server is created rather than
        // returned as none.
        cookies[i] = xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(names[i].size()),
                                     names[i].c_str());
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        const ReplyPtr<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_connection, cookies[i], nullptr));
        // A failed request leaves XCB_ATOM_NONE in place of the atom.
        m_atoms[i] = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }
}

// Walks the setup's screens up to m_screenNumber; a screen number past the last screen gives
// XCB_WINDOW_NONE.
xcb_window_t X11Desktop::root() const {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < m_screenNumber && it.rem > 0; ++i)
        xcb_screen_next(&it);
    return it.rem > 0 ? it.data->root : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

// A compositing manager owns the _NET_WM_CM_Sn selection of its screen while it runs, so an owner
// means one is running.
bool X11Desktop::compositorRunning() const {
    const ReplyPtr<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, m_atoms[NetWmCm]), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

// Reads a property holding one 32-bit window id; a missing property, another format or another
// length yields XCB_WINDOW_NONE.
xcb_window_t X11Desktop::windowProperty(xcb_window_t window, xcb_atom_t property) const {
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    // The value length is in bytes here, so one 32-bit item is 4.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// The name comes from the supporting window the manager names on the root; an empty string means
// no live manager was found or it gave no UTF-8 name.
QString X11Desktop::windowManagerName() const {
    const xcb_window_t check = windowProperty(root(), m_atoms[NetSupportingWmCheck]);
    // A manager that has ended may leave the root's property behind; its window is then gone
    // or, reused by another program, does not name itself.
    if (check == XCB_WINDOW_NONE || windowProperty(check, m_atoms[NetSupportingWmCheck]) != check)
        return {};
    // The length is counted in 32-bit units, so at most 1024 bytes of the name are read.
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, check, m_atoms[NetWmName], m_atoms[Utf8String], 0, 256),
        nullptr));
    if (!reply || reply->format != 8)
        return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

// Viewable and unviewable windows both count as mapped; only an unmapped window does not.
bool X11Desktop::isMapped(xcb_window_t window) const {
    const ReplyPtr<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
}

// Keeps the window off the taskbar and pager and sets or clears its above state, by asking the
// window manager when one manages the window, and by writing the property directly otherwise.
void X11Desktop::setWindowStates(xcb_window_t window, bool above) const {
    const xcb_atom_t skipTaskbar = m_atoms[NetWmStateSkipTaskbar];
    const xcb_atom_t skipPager = m_atoms[NetWmStateSkipPager];
    const xcb_atom_t aboveAtom = m_atoms[NetWmStateAbove];

    // A window manager owns the property of a managed, mapped window; an override-redirect
    // window has no manager, and its property is ours at all times.
    if (isMapped(window) && !overrideRedirect(window)) {
        // A _NET_WM_STATE client message changes up to two states at once; it is sent to the root,
        // where the window manager listens.
        const auto send = [&](std::uint32_t action, xcb_atom_t first, xcb_atom_t second) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window;
            event.type = m_atoms[NetWmState];
            event.data.data32[0] = action;
            event.data.data32[1] = first;
            event.data.data32[2] = second;
            // The fourth data word names the sender as a normal application.
            event.data.data32[3] = kSourceApplication;
            // Substructure redirect and notify on the root are the masks a window manager selects,
            // so it receives the message.
            xcb_send_event(m_connection, 0, root(),
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&event));
        };
        // The skip states are always added, whatever `above` is.
        send(kStateAdd, skipTaskbar, skipPager);
        // XCB_ATOM_NONE in the second slot makes this message change the above state alone.
        send(above ? kStateAdd : kStateRemove, aboveAtom, XCB_ATOM_NONE);
        // Nothing waits for a reply here, so the requests are flushed explicitly.
        xcb_flush(m_connection);
        return;
    }

    // Keep whatever else is in the property (Qt merges its own states into it as well).
    std::vector<xcb_atom_t> atoms;
    // Up to 1024 atoms are read, to keep the states already in the property.
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, window, m_atoms[NetWmState], XCB_ATOM_ATOM, 0, 1024),
        nullptr));
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        // The byte length divided by 4 gives the number of atoms.
        atoms.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }
    // Adds an atom only when it is absent and removes its first occurrence when it is present and
    // unwanted, so repeated calls leave the list unchanged.
    const auto ensure = [&atoms](xcb_atom_t atom, bool wanted) {
        const auto it = std::find(atoms.begin(), atoms.end(), atom);
        if (wanted && it == atoms.end())
            atoms.push_back(atom);
        if (!wanted && it != atoms.end())
            atoms.erase(it);
    };
    ensure(skipTaskbar, true);
    ensure(skipPager, true);
    ensure(aboveAtom, above);
    // Replace mode writes the merged list back as the whole property.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_atoms[NetWmState],
                        XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(atoms.size()), atoms.data());
    xcb_flush(m_connection);
}

// Names of the window's current states, as strings; an absent or malformed property gives an empty
// list.
std::vector<QString> X11Desktop::windowStates(xcb_window_t window) const {
    std::vector<QString> names;
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, window, m_atoms[NetWmState], XCB_ATOM_ATOM, 0, 1024),
        nullptr));
    if (!reply || reply->format != 32)
        return names;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i) {
        // Each name is asked for and waited for in turn: one round trip per state.
        const ReplyPtr<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(
            m_connection, xcb_get_atom_name(m_connection, atoms[i]), nullptr));
        if (name) {
            names.push_back(QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                                xcb_get_atom_name_name_length(name.get())));
        }
    }
    return names;
}

// Sets the region of the window that takes pointer input. The YX-banded ordering matches what
// shapeRectangles produces; an empty list makes an empty region, so the window takes no input.
void X11Desktop::setInputShape(xcb_window_t window,
                               const std::vector<xcb_rectangle_t>& rectangles) const {
    xcb_shape_rectangles(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                         XCB_CLIP_ORDERING_YX_BANDED, window, 0, 0,
                         static_cast<std::uint32_t>(rectangles.size()), rectangles.data());
    xcb_flush(m_connection);
}

void X11Desktop::setBoundingShape(xcb_window_t window,
                                  const std::vector<xcb_rectangle_t>& rectangles) const {
    xcb_shape_rectangles(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                         XCB_CLIP_ORDERING_YX_BANDED, window, 0, 0,
                         static_cast<std::uint32_t>(rectangles.size()), rectangles.data());
    xcb_flush(m_connection);
}

// Setting the bounding mask to no pixmap removes the bounding shape, leaving the window its full
// rectangle.
void X11Desktop::clearBoundingShape(xcb_window_t window) const {
    xcb_shape_mask(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0,
                   XCB_PIXMAP_NONE);
    xcb_flush(m_connection);
}

namespace {

// Reads a window's shape region of the given kind; a failed request gives an empty list.
std::vector<xcb_rectangle_t> shapeOf(xcb_connection_t* connection, xcb_window_t window,
                                     xcb_shape_kind_t kind) {
    std::vector<xcb_rectangle_t> rectangles;
    const ReplyPtr<xcb_shape_get_rectangles_reply_t> reply(xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, window, kind), nullptr));
    if (!reply)
        return rectangles;
    const xcb_rectangle_t* data = xcb_shape_get_rectangles_rectangles(reply.get());
    rectangles.assign(data, data + xcb_shape_get_rectangles_rectangles_length(reply.get()));
    return rectangles;
}

} // namespace

std::vector<xcb_rectangle_t> X11Desktop::inputShape(xcb_window_t window) const {
    return shapeOf(m_connection, window, XCB_SHAPE_SK_INPUT);
}

std::vector<xcb_rectangle_t> X11Desktop::boundingShape(xcb_window_t window) const {
    return shapeOf(m_connection, window, XCB_SHAPE_SK_BOUNDING);
}

// True only when the server reports a bounding shape set on the window; a failed request gives
// false.
bool X11Desktop::boundingShaped(xcb_window_t window) const {
    const ReplyPtr<xcb_shape_query_extents_reply_t> reply(xcb_shape_query_extents_reply(
        m_connection, xcb_shape_query_extents(m_connection, window), nullptr));
    return reply && reply->bounding_shaped;
}

// Translates the window's origin into root coordinates; a failed request gives (0, 0).
QPoint X11Desktop::windowPosition(xcb_window_t window) const {
    const ReplyPtr<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, root(), 0, 0), nullptr));
    return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
}

bool X11Desktop::overrideRedirect(xcb_window_t window) const {
    const ReplyPtr<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return reply && reply->override_redirect;
}

// Unlike isMapped, a window that is mapped but has an unmapped ancestor does not count.
bool X11Desktop::viewable(xcb_window_t window) const {
    const ReplyPtr<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Climbs from a window to the ancestor that is a direct child of the root, usually the window
// manager's frame. A failed query, as for a window already gone, gives XCB_WINDOW_NONE.
xcb_window_t X11Desktop::topLevelAncestor(xcb_window_t window) const {
    const xcb_window_t rootWindow = root();
    // A window manager's frame, or a frame inside a frame: a few levels at most.
    for (int depth = 0; depth < 8; ++depth) {
        const ReplyPtr<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
        if (!tree)
            return XCB_WINDOW_NONE;
        // A parent of none means the window is the root itself, which is returned as it is.
        if (tree->parent == rootWindow || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
    // After eight levels the window reached is returned without checking further.
    return window;
}

// Restacks `window` relative to `sibling`; both must be siblings for the server to accept it.
void X11Desktop::restack(xcb_window_t window, xcb_window_t sibling, std::uint32_t mode) const {
    const std::uint32_t values[] = {sibling, mode};
    xcb_configure_window(m_connection, window,
                         XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    xcb_flush(m_connection);
}

// Keeps `window`, a direct child of the root, below the top-level frame of `ceiling` when that
// frame is viewable, or with `climb` raises it above the other programs' windows. Returns true
// only when it restacked; false when the tree cannot be read or the window is not a child of the
// root.
bool X11Desktop::keepStacked(xcb_window_t window, xcb_window_t ceiling, bool climb) const {
    const ReplyPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root()), nullptr));
    if (!tree)
        return false;
    // The root's children come in stacking order, bottom first, so a later pointer is higher.
    const xcb_window_t* children = xcb_query_tree_children(tree.get()); // bottom to top
    const int count = xcb_query_tree_children_length(tree.get());
    const xcb_window_t* end = children + count;
    const xcb_window_t* self = std::find(children, end, window);
    if (self == end)
        return false;

    // The ceiling is compared by its frame, since that is what sits among the root's children.
    const xcb_window_t ceilingTop = ceiling != XCB_WINDOW_NONE
                                        ? topLevelAncestor(ceiling)
                                        : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
    const xcb_window_t* top = std::find(children, end, ceilingTop);
    // An unviewable ceiling is treated as absent.
    if (top != end && !viewable(ceilingTop))
        top = end;

    // The windows of other programs that count: viewable and managed. Every attribute is
    // asked for at once, one round trip however many windows there are.
    const auto othersManaged = [&](const xcb_window_t* from, const xcb_window_t* to) {
        std::vector<xcb_get_window_attributes_cookie_t> cookies;
        for (const xcb_window_t* w = from; w < to; ++w)
            cookies.push_back(xcb_get_window_attributes(m_connection, *w));
        std::vector<xcb_window_t> managed;
        for (std::size_t i = 0; i < cookies.size(); ++i) {
            const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(m_connection, cookies[i], nullptr));
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                !attributes->override_redirect)
                managed.push_back(from[i]);
        }
        return managed;
    };

    if (top != end) {
        // Our own window above it: directly below that one, and no higher.
        if (self > top || (climb && !othersManaged(self + 1, top).empty())) {
            restack(window, ceilingTop, XCB_STACK_MODE_BELOW);
            return true;
        }
        return false;
    }
    if (!climb)
        return false;
    // The ceiling, if any, is not viewable: it is none of these.
    const std::vector<xcb_window_t> others = othersManaged(self + 1, end);
    if (others.empty())
        return false;
    // Placed directly above the topmost of them, which puts it above all of them.
    restack(window, others.back(), XCB_STACK_MODE_ABOVE);
    return true;
}

// Moves and resizes in one request; the width and height are kept at least 1, as X rejects a
// window of size zero.
void X11Desktop::setWindowGeometry(xcb_window_t window, const QRect& geometry) const {
    const std::uint32_t values[] = {static_cast<std::uint32_t>(geometry.x()),
                                    static_cast<std::uint32_t>(geometry.y()),
                                    static_cast<std::uint32_t>(std::max(1, geometry.width())),
                                    static_cast<std::uint32_t>(std::max(1, geometry.height()))};
    xcb_configure_window(m_connection, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(m_connection);
}

// The pointer in root coordinates; a failed request gives (0, 0).
QPoint X11Desktop::pointerPosition() const {
    const ReplyPtr<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, root()), nullptr));
    return reply ? QPoint(reply->root_x, reply->root_y) : QPoint();
}

xcb_window_t X11Desktop::activeWindow() const {
    return windowProperty(root(), m_atoms[NetActiveWindow]);
}

// Moves `window` directly below the frame of `other`, only when that frame is currently below it;
// returns false when the frame is ours, gone, not a child of the root, or already above.
bool X11Desktop::stepBelow(xcb_window_t window, xcb_window_t other) const {
    const xcb_window_t frame = topLevelAncestor(other);
    if (frame == XCB_WINDOW_NONE || frame == window)
        return false;
    const ReplyPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root()), nullptr));
    if (!tree)
        return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get()); // bottom to top
    const int count = xcb_query_tree_children_length(tree.get());
    const auto self = std::find(children, children + count, window);
    const auto below = std::find(children, children + count, frame);
    if (self == children + count || below == children + count || below > self)
        return false;
    restack(window, frame, XCB_STACK_MODE_BELOW);
    return true;
}

// The root pictures are published under either of two root properties; the first that holds a
// pixmap wins.
xcb_pixmap_t X11Desktop::backgroundPixmap() const {
    for (const Atom name : {XRootPmapId, EsetrootPmapId}) {
        if (m_atoms[name] == XCB_ATOM_NONE)
            continue;
        const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, root(), m_atoms[name], XCB_ATOM_PIXMAP, 0, 1),
            nullptr));
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 4) {
            const auto pixmap =
                *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(reply.get()));
            if (pixmap != XCB_PIXMAP_NONE)
                return pixmap;
        }
    }
    return XCB_PIXMAP_NONE;
}

// Returns the root picture under `area`, or a null image when none is published or it cannot be
// read.
QImage X11Desktop::rootBackground(const QRect& area) const {
    const xcb_pixmap_t pixmap = backgroundPixmap();
    if (pixmap == XCB_PIXMAP_NONE || area.isEmpty())
        return {};
    // A published pixmap may have been freed by the program that set it.
    const ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, pixmap), nullptr));
    // Only depths 24 and 32 are taken, as the pixels are read below as 32 bits each.
    if (!geometry || geometry->width == 0 || geometry->height == 0 ||
        (geometry->depth != 24 && geometry->depth != 32))
        return {};
    const QRect picture(0, 0, geometry->width, geometry->height);
    // Usually the picture covers the screen and only the part under the window is fetched;
    // otherwise the whole picture is, and tiled as the root window tiles it.
    const QRect fetched = picture.contains(area) ? area : picture;
    const ReplyPtr<xcb_get_image_reply_t> image(xcb_get_image_reply(
        m_connection,
        xcb_get_image(
            m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, static_cast<std::int16_t>(fetched.x()),
            static_cast<std::int16_t>(fetched.y()), static_cast<std::uint16_t>(fetched.width()),
            static_cast<std::uint16_t>(fetched.height()), ~0u),
        nullptr));
    const int fw = fetched.width();
    const int fh = fetched.height();
    // A reply shorter than 4 bytes per pixel is refused rather than read past its end.
    if (!image || xcb_get_image_data_length(image.get()) < fw * fh * 4)
        return {};
    // Depth 24 and 32 both arrive as 32 bits per pixel, BGRx in memory.
    const QImage pixels(xcb_get_image_data(image.get()), fw, fh, fw * 4, QImage::Format_RGB32);
    if (fetched == area)
        return pixels.copy(); // the reply is freed on return
    // Fills the area by tiling the fetched picture from the root's origin.
    QImage out(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        // The double modulo keeps negative coordinates in range: with a height of 100, row -5
        // reads row 95.
        const int sy = ((area.y() + y) % fh + fh) % fh;
        const auto* src = reinterpret_cast<const QRgb*>(pixels.constScanLine(sy));
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        // The top byte is forced to opaque, since the fourth byte of a pixel need not be alpha.
        for (int x = 0; x < area.width(); ++x)
            dst[x] = src[((area.x() + x) % fw + fw) % fw] | 0xff000000u;
    }
    return out;
}

void X11Desktop::flush() const {
    xcb_flush(m_connection);
}

// Opens a connection of its own, so its events are read here and never reach Qt. It selects
// structure and property changes on the root, and compositor changes through XFixes, and wakes on
// the connection's socket. Without a display no notifier exists and no signal is ever emitted.
RootWatcher::RootWatcher(QObject* parent) : QObject(parent) {
    int screenNumber = 0;
    // A null name connects to DISPLAY and reports its screen number.
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && it.rem > 0; ++i)
        xcb_screen_next(&it);
    const xcb_window_t rootWindow = it.data->root;
    const auto intern = [this](const char* name) {
        const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr));
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    };
    m_rootPmap = intern("_XROOTPMAP_ID");
    m_esetrootPmap = intern("ESETROOT_PMAP_ID");
    m_activeWindow = intern("_NET_ACTIVE_WINDOW");
    // The compositor's selection for this screen, as in X11Desktop's constructor.
    watchCompositor(rootWindow, intern(("_NET_WM_CM_S" + std::to_string(screenNumber)).c_str()));
    // Substructure notify reports restacks, maps and reparents of the root's children; property
    // change reports the root's picture and active window.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, rootWindow, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
    // The notifier fires whenever the server has sent something on the socket; readEvents then
    // drains the queue.
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection),
                                                   QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &RootWatcher::readEvents);
}

RootWatcher::~RootWatcher() {
    m_notifier.reset(); // before the descriptor it watches goes away
    if (m_connection)
        xcb_disconnect(m_connection);
}

// Asks for XFixes events when the compositor's selection changes owner or its owner goes away;
// without XFixes or the atom, no compositor events come.
void RootWatcher::watchCompositor(xcb_window_t rootWindow, xcb_atom_t selection) {
    const xcb_query_extension_reply_t* xfixes =
        xcb_get_extension_data(m_connection, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present || selection == XCB_ATOM_NONE)
        return;
    // The server speaks XFixes to a client only once it has said which version it knows.
    const ReplyPtr<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
        m_connection,
        xcb_xfixes_query_version(m_connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
        nullptr));
    if (!version)
        return;
    xcb_xfixes_select_selection_input(m_connection, rootWindow, selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // XFixes events are numbered from the extension's first event; readEvents compares with this
    // code.
    m_xfixesEvent = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
}

// Reads every event already queued, so one activation handles a whole burst.
void RootWatcher::readEvents() {
    bool stacking = false;
    bool background = false;
    bool active = false;
    bool compositor = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // The top bit marks an event sent by another client; it is masked off before the type is
        // compared.
        if ((event->response_type & 0x7f) == m_xfixesEvent) {
            compositor = true;
            std::free(event);
            continue;
        }
        switch (event->response_type & 0x7f) {
        // Each of these events can change the stacking order of the root's children.
        case XCB_CONFIGURE_NOTIFY:
        case XCB_MAP_NOTIFY:
        case XCB_CIRCULATE_NOTIFY:
        case XCB_REPARENT_NOTIFY:
            stacking = true;
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (property->atom == m_rootPmap || property->atom == m_esetrootPmap)
                background = true;
            else if (property->atom == m_activeWindow)
                active = true;
            break;
        }
        default:
            break;
        }
        std::free(event);
    }
    // On a broken connection the notifier is turned off, as the closed socket would keep waking
    // it.
    if (xcb_connection_has_error(m_connection))
        m_notifier->setEnabled(false);
    // One signal per batch: a window manager's restack comes as a burst of events.
    if (stacking)
        emit stackingChanged();
    if (background)
        emit backgroundChanged();
    if (active)
        emit activeWindowChanged();
    if (compositor)
        emit compositorChanged();
}

} // namespace yelkora

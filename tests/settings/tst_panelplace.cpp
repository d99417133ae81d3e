// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The settings panel opens where it is asked to, also under a window manager that places
// every window by rules of its own (weston's does, for the X windows of a Wayland session).
// The test runs a small window manager of its own on the bare X server: it maps each window
// either where the window asked or always at one corner, and never moves a window
// afterwards.
#include "StillTree.h"
#include "TForm1.h"
#include "X11Desktop.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>
#include <xcb/xcb.h>

using namespace yelkora;

namespace {

using test::StillTree;

// A window manager on a connection of its own. With `corner` set, every window it maps goes
// there, and later requests to move it are refused; without, windows go where they ask.
class PlacingManager : public QObject {
public:
    explicit PlacingManager(std::optional<QPoint> corner) : m_corner(corner) {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        // Only one client may redirect the root's children: it fails under another manager.
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(m_connection, xcb_change_window_attributes_checked(
                                                m_connection, m_root, XCB_CW_EVENT_MASK, &mask)),
            &std::free);
        if (error)
            return;
        m_active = true;
        m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection),
                                                       QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
    }
    ~PlacingManager() override {
        m_notifier.reset();
        xcb_disconnect(m_connection);
    }
    bool active() const { return m_active; }

private:
    void readEvents() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            switch (event->response_type & 0x7f) {
            case XCB_MAP_REQUEST:
                map(reinterpret_cast<xcb_map_request_event_t*>(event)->window);
                break;
            case XCB_CONFIGURE_REQUEST:
                configure(*reinterpret_cast<xcb_configure_request_event_t*>(event));
                break;
            default:
                break;
            }
            std::free(event);
        }
        xcb_flush(m_connection);
    }

    void map(xcb_window_t window) {
        if (m_corner) {
            const std::uint32_t place[] = {std::uint32_t(m_corner->x()),
                                           std::uint32_t(m_corner->y())};
            xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                                 place);
        }
        xcb_map_window(m_connection, window);
    }

    void configure(const xcb_configure_request_event_t& request) {
        std::uint16_t mask = request.value_mask;
        if (m_corner)
            mask &= ~(XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y);
        // Values in the order of the mask bits.
        std::uint32_t values[7];
        int n = 0;
        if (mask & XCB_CONFIG_WINDOW_X)
            values[n++] = std::uint32_t(request.x);
        if (mask & XCB_CONFIG_WINDOW_Y)
            values[n++] = std::uint32_t(request.y);
        if (mask & XCB_CONFIG_WINDOW_WIDTH)
            values[n++] = request.width;
        if (mask & XCB_CONFIG_WINDOW_HEIGHT)
            values[n++] = request.height;
        if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH)
            values[n++] = request.border_width;
        if (mask & XCB_CONFIG_WINDOW_SIBLING)
            values[n++] = request.sibling;
        if (mask & XCB_CONFIG_WINDOW_STACK_MODE)
            values[n++] = request.stack_mode;
        xcb_configure_window(m_connection, request.window, mask, values);
    }

    std::optional<QPoint> m_corner;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    bool m_active = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace

class TestPanelPlace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    }

    void opensWhereAsked_data() {
        QTest::addColumn<bool>("managerPlacesItself");
        QTest::addColumn<QPoint>("asked");
        QTest::newRow("a manager that honours the place: the panel stays managed")
            << false << QPoint(700, 300);
        QTest::newRow("a manager that puts every window at 32,32: the panel places itself")
            << true << QPoint(700, 300);
        QTest::newRow("asked for the very corner that manager uses: mended at the next opening")
            << true << QPoint(32, 32);
    }

    void opensWhereAsked() {
        QFETCH(bool, managerPlacesItself);
        QFETCH(QPoint, asked);
        PlacingManager manager(managerPlacesItself ? std::optional<QPoint>(QPoint(32, 32))
                                                   : std::nullopt);
        if (!manager.active())
            QSKIP("another window manager runs on this display");
        StillTree tree;
        TForm1 panel;
        panel.setTree(&tree);
        panel.FormCreate();
        const auto desktop = X11Desktop::fromApplication();
        QVERIFY(desktop);
        const auto server = [&] {
            return panel.internalWinId() && desktop->viewable(xcb_window_t(panel.internalWinId()))
                       ? desktop->windowPosition(xcb_window_t(panel.internalWinId()))
                       : QPoint(-1, -1);
        };

        panel.placeAndShow(asked);
        panel.showhide(QStringLiteral("s"));
        QTRY_COMPARE_WITH_TIMEOUT(panel.alpha(), 255, 20000);
        QCOMPARE(server(), asked);
        const bool mended = managerPlacesItself && asked != QPoint(32, 32);
        QCOMPARE(panel.placesItself(), mended);
        QCOMPARE(desktop->overrideRedirect(xcb_window_t(panel.internalWinId())), mended);

        // The next opening, somewhere else, is where it is asked to be as well.
        const QPoint next = asked + QPoint(100, 50);
        panel.showhide(QStringLiteral("h"));
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isVisible(), 20000);
        panel.placeAndShow(next);
        panel.showhide(QStringLiteral("s"));
        QTRY_COMPARE_WITH_TIMEOUT(panel.alpha(), 255, 20000);
        QCOMPARE(server(), next);
        QCOMPARE(panel.placesItself(), managerPlacesItself);
    }

private:
    QTemporaryDir m_config;
};

QTEST_MAIN(TestPanelPlace)
#include "tst_panelplace.moc"

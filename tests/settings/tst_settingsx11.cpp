// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The settings panel on a real X display: what the window manager and the compositor see
// (taskbar and pager state, the opacity of each fade step) and that keeping it on top never
// takes the focus. An observer on a connection of its own reads the server's state, so a
// request Qt has queued but not sent does not count.
#include "FadeState.h"
#include "TForm1.h"
#include "TForm1Ui.h"
#include "X11Desktop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <QApplication>
#include <QTest>
#include <QWindow>
#include <thread>
#include <xcb/xcb.h>

using namespace yelkora;

namespace {

struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, XcbFree>;

class Observer {
public:
    Observer() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~Observer() { xcb_disconnect(m_connection); }
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

    xcb_atom_t atom(const char* name) const {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // _NET_WM_WINDOW_OPACITY scaled to 0..255; -1 when the property is missing.
    int opacity(xcb_window_t window) const {
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, atom("_NET_WM_WINDOW_OPACITY"),
                             XCB_ATOM_CARDINAL, 0, 1),
            nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) != 4)
            return -1;
        const auto value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        return int(std::lround(value / double(0xffffffffu) * 255));
    }

    // The server takes requests from its clients in turn, so a value the application has
    // sent may arrive a moment after this observer asks; it is asked again for a while.
    // A value the application never sent never arrives.
    int opacitySettlingAt(xcb_window_t window, int expected) const {
        int value = opacity(window);
        for (int i = 0; i < 250 && value != expected; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            value = opacity(window);
        }
        return value;
    }

    // The window that has the keyboard, as the server sees it.
    xcb_window_t inputFocus() const {
        const Reply<xcb_get_input_focus_reply_t> reply(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        return reply ? reply->focus : xcb_window_t(XCB_NONE);
    }

    xcb_window_t inputFocusSettlingAt(xcb_window_t expected) const {
        xcb_window_t focus = inputFocus();
        for (int i = 0; i < 250 && focus != expected; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            QCoreApplication::processEvents();
            focus = inputFocus();
        }
        return focus;
    }

    // Top-level windows of the root in stacking order, bottom first.
    std::vector<xcb_window_t> stack() const {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const Reply<xcb_query_tree_reply_t> reply(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root), nullptr));
        if (!reply)
            return {};
        const xcb_window_t* children = xcb_query_tree_children(reply.get());
        return {children, children + xcb_query_tree_children_length(reply.get())};
    }

private:
    xcb_connection_t* m_connection;
};

xcb_window_t nativeId(QWidget& widget) {
    return xcb_window_t(widget.windowHandle()->winId());
}

// A round trip on the application's own connection: the server has then carried out
// everything the application asked before.
void syncApplication() {
    const auto desktop = X11Desktop::fromApplication();
    xcb_connection_t* c = desktop->connection();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace

class TestSettingsX11 : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> m_form;
    Observer m_observer;

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs the X display that the test run provides");
    }
    void init() {
        SettingsFadeOut = false;
        m_form = std::make_unique<TForm1>();
    }
    void cleanup() { m_form.reset(); }

    void keptOffTheTaskbarAndPagerAndAbove() {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        const auto desktop = X11Desktop::fromApplication();
        QVERIFY(desktop);
        const auto states = desktop->windowStates(nativeId(*m_form));
        for (const char* state :
             {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"})
            QVERIFY2(std::find(states.begin(), states.end(), QLatin1String(state)) != states.end(),
                     state);
    }

    // Each fade step reaches the server at once, not at the next repaint.
    void everyFadeStepReachesTheCompositor() {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->showhide(QStringLiteral("s"));
        QCOMPARE(m_observer.opacity(nativeId(*m_form)), 0);
        for (int tick = 1; tick <= 17; ++tick) {
            m_form->poyavlenie1Timer();
            QCOMPARE(m_observer.opacitySettlingAt(nativeId(*m_form), 15 * tick), 15 * tick);
        }
    }

    // Opening is the user's own request: the panel takes the keyboard from the application
    // that had it, and after a fade-out and a new opening the control that last had it has
    // it again.
    void openingTakesTheKeyboard() {
        QWidget other;
        other.setWindowTitle(QStringLiteral("another application"));
        other.setGeometry(100, 100, 500, 400);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));

        m_form->placeAndShow(QPoint(150, 150));
        m_form->showhide(QStringLiteral("s"));
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QCOMPARE(m_observer.inputFocusSettlingAt(nativeId(*m_form)), nativeId(*m_form));
        QCOMPARE(QApplication::focusWidget(), m_form->ui().sizebar);

        m_form->ui().switch2->setFocus(Qt::TabFocusReason);
        m_form->showhide(QStringLiteral("h"));
        for (int tick = 0; tick < 17; ++tick)
            m_form->poyavlenie1Timer();
        QVERIFY(!m_form->isVisible());
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));

        m_form->placeAndShow(QPoint(150, 150));
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QCOMPARE(QApplication::focusWidget(), m_form->ui().switch2);
    }

    void showingAndKeepingOnTopLeaveTheFocusAlone() {
        QWidget other;
        other.setWindowTitle(QStringLiteral("another application"));
        other.setGeometry(m_form->geometry().adjusted(-40, -40, 40, 40));
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));

        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->showhide(QStringLiteral("s"));
        for (int tick = 0; tick < 17; ++tick)
            m_form->poyavlenie1Timer();
        QVERIFY(m_form->BringToTop().isActive());

        // The other window comes to the front; one BringToTop tick covers it again.
        other.raise();
        syncApplication();
        auto stack = m_observer.stack();
        const auto at = [&](xcb_window_t w) {
            return std::find(stack.begin(), stack.end(), w);
        };
        QVERIFY(at(nativeId(other)) > at(nativeId(*m_form)));
        m_form->BringToTopTimer();
        syncApplication();
        stack = m_observer.stack();
        QVERIFY(at(nativeId(*m_form)) > at(nativeId(other)));

        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), &other);
    }
};

QTEST_MAIN(TestSettingsX11)
#include "tst_settingsx11.moc"

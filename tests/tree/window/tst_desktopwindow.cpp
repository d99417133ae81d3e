// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The tree window among other windows, on the bare X server and under a window manager
// (CTest runs this suite both ways): where the server shows it, how it is dragged, what
// stays above what, and where a click on a transparent pixel goes. The pointer is driven
// through the X server (xdotool), as a person drives it.
#include "CountingWindow.h"
#include "SettingsFile.h"
#include "TForm1.h"
#include "TForm1Ui.h"
#include "TTreeW.h"
#include "X11Desktop.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace yelkora;
using test::CountingWindow;

namespace {

constexpr int kSide = 540;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

void xdotool(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(20000))
        qWarning() << "xdotool" << arguments << "did not finish";
}

QString n(int v) {
    return QString::number(v);
}

// Every request sent so far has reached the server.
void sync(xcb_connection_t* c) {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Another window manager, as far as a client can tell one: while it lives the root's
// _NET_SUPPORTING_WM_CHECK names a window of its own that carries `name`, and that window
// names itself, unless `stale`, as a manager that has ended and whose window number was
// taken again does not. The running manager's check is put back afterwards; it goes on
// managing windows meanwhile.
class AnnouncedManager {
public:
    AnnouncedManager(xcb_connection_t* c, const QByteArray& name, bool stale = false)
        : m_c(c), m_root(xcb_setup_roots_iterator(xcb_get_setup(c)).data->root),
          m_check(atom(c, "_NET_SUPPORTING_WM_CHECK")), m_window(xcb_generate_id(c)) {
        const Reply<xcb_get_property_reply_t> before(xcb_get_property_reply(
            c, xcb_get_property(c, 0, m_root, m_check, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (before && xcb_get_property_value_length(before.get()) == 4)
            m_before = *static_cast<const xcb_window_t*>(xcb_get_property_value(before.get()));
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (!stale)
            setWindow(m_window, m_window);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, atom(c, "_NET_WM_NAME"),
                            atom(c, "UTF8_STRING"), 8, static_cast<std::uint32_t>(name.size()),
                            name.constData());
        setWindow(m_root, m_window);
        sync(c);
    }
    ~AnnouncedManager() {
        if (m_before != XCB_WINDOW_NONE)
            setWindow(m_root, m_before);
        else
            xcb_delete_property(m_c, m_root, m_check);
        xcb_destroy_window(m_c, m_window);
        sync(m_c);
    }
    AnnouncedManager(const AnnouncedManager&) = delete;
    AnnouncedManager& operator=(const AnnouncedManager&) = delete;

private:
    void setWindow(xcb_window_t on, xcb_window_t value) const {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, on, m_check, XCB_ATOM_WINDOW, 32, 1,
                            &value);
    }

    xcb_connection_t* m_c;
    xcb_window_t m_root;
    xcb_atom_t m_check;
    xcb_window_t m_window;
    xcb_window_t m_before = XCB_WINDOW_NONE;
};

} // namespace

class TestDesktopWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TTreeW> m_tree;
    std::unique_ptr<X11Desktop> m_x;

    xcb_connection_t* c() const { return m_x->connection(); }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c())).data->root; }

    // The child of the root that holds `window`: the window itself, or its manager's frame.
    xcb_window_t topLevel(xcb_window_t window) const {
        for (;;) {
            const Reply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(c(), xcb_query_tree(c(), window), nullptr));
            if (!tree || tree->parent == root() || tree->parent == XCB_WINDOW_NONE)
                return window;
            window = tree->parent;
        }
    }

    // Whether `upper` is stacked above `lower` among the root's children.
    // Whether the stacking order settles with `upper` above `lower` (or not, as asked). A window
    // manager's raise and the tree's re-raise can swap the two for a few milliseconds, so one
    // reading proves nothing: the answer must hold over several readings in a row.
    bool settlesStacked(WId upper, WId lower, bool above, int timeoutMs = 5000) const {
        constexpr int readingsInARow = 5;
        int held = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            held = stackedAbove(upper, lower) == above ? held + 1 : 0;
            if (held == readingsInARow)
                return true;
            QTest::qWait(40);
        }
        return false;
    }

    bool stackedAbove(WId upper, WId lower) const {
        const xcb_window_t u = topLevel(static_cast<xcb_window_t>(upper));
        const xcb_window_t l = topLevel(static_cast<xcb_window_t>(lower));
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c(), xcb_query_tree(c(), root()), nullptr));
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        const auto ui = std::find(children, children + count, u);
        const auto li = std::find(children, children + count, l);
        return ui != children + count && li != children + count && ui > li;
    }

    QSize serverSize(WId window) const {
        const Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(
            c(), xcb_get_geometry(c(), static_cast<xcb_window_t>(window)), nullptr));
        return g ? QSize(g->width, g->height) : QSize();
    }

    QPoint serverPlace(const TTreeW& tree) const {
        return m_x->windowPosition(static_cast<xcb_window_t>(tree.winId()));
    }

    // A pixel the scene has drawn, down the middle of the crown, in window coordinates.
    static QPoint drawnPoint(TTreeW& tree) {
        const QImage frame = tree.grabFrame();
        for (int y = frame.height() * 11 / 20; y < frame.height() * 9 / 10; y += 4) {
            if (frame.pixelColor(frame.width() / 2, y).alpha() == 255)
                return {frame.width() / 2, y};
        }
        return {};
    }

    static std::unique_ptr<TTreeW> newTree(const QRect& geometry) {
        auto tree = std::make_unique<TTreeW>();
        if (tree->ready()) {
            tree->setClock([] { return 0.0; });
            tree->scene().setOpacity(1.0);
            tree->poyavlenie().stop();
            tree->setGeometry(geometry);
        }
        return tree;
    }

private slots:
    void initTestCase() {
        m_x = X11Desktop::fromApplication();
        QVERIFY(m_x);
        m_tree = newTree(QRect(300, 100, kSide, kSide));
        QVERIFY2(m_tree->ready(), qPrintable(m_tree->failure()));
        m_tree->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_tree.get()));
        QTRY_VERIFY(m_tree->framesRendered() > 0);
    }

    void cleanupTestCase() { m_tree.reset(); }

    // The native window is never made anew, so a switch made before the first show, while
    // the settings are read at start, gives the same window as one made later.
    void comesUpAsAskedWhenStayOnTopIsSwitched_data() {
        QTest::addColumn<QList<bool>>("beforeShow");
        QTest::addColumn<QList<bool>>("afterShow");
        QTest::newRow("never switched") << QList<bool>{} << QList<bool>{};
        QTest::newRow("switched off before the first show") << QList<bool>{false} << QList<bool>{};
        QTest::newRow("switched off after the first show") << QList<bool>{} << QList<bool>{false};
        QTest::newRow("switched off and on before the first show")
            << QList<bool>{false, true} << QList<bool>{};
    }

    void comesUpAsAskedWhenStayOnTopIsSwitched() {
        QFETCH(QList<bool>, beforeShow);
        QFETCH(QList<bool>, afterShow);
        const QRect asked(700, 250, 600, 600);
        const std::unique_ptr<TTreeW> tree = newTree(asked);
        QVERIFY(tree->ready());
        const WId native = tree->winId();
        for (const bool onTop : beforeShow)
            tree->setStayOnTop(onTop);
        tree->show();
        QVERIFY(QTest::qWaitForWindowExposed(tree.get()));
        for (const bool onTop : afterShow)
            tree->setStayOnTop(onTop);
        const bool expected =
            afterShow.value(afterShow.size() - 1, beforeShow.value(beforeShow.size() - 1, true));

        QCOMPARE(tree->winId(), native);
        QCOMPARE(tree->stayOnTop(), expected);
        QCOMPARE(serverPlace(*tree), asked.topLeft());
        QCOMPARE(serverSize(tree->winId()), asked.size());
        QCOMPARE(tree->treeGeometry(), asked);
        QTRY_VERIFY(tree->framesRendered() > 0);
        QVERIFY(!drawnPoint(*tree).isNull());
        QVERIFY(!tree->inputRectangles().empty());
    }

    void aDragMovesTheTreeByThePointersExactDelta() {
        const QPoint start = serverPlace(*m_tree);
        const QPoint grab = start + drawnPoint(*m_tree);
        QVERIFY(grab != start);
        xdotool({"mousemove", n(grab.x()), n(grab.y()), "mousedown", "1"});
        QTRY_VERIFY(m_tree->dragging());
        xdotool({"mousemove", n(grab.x() - 80), n(grab.y() + 40)});
        xdotool({"mousemove", n(grab.x() - 160), n(grab.y() + 80)});
        QTRY_COMPARE(serverPlace(*m_tree), start + QPoint(-160, 80));
        xdotool({"mouseup", "1"});
        QTRY_VERIFY(!m_tree->dragging());
        QCOMPARE(serverPlace(*m_tree), start + QPoint(-160, 80));
        QCOMPARE(m_tree->treeGeometry().topLeft(), start + QPoint(-160, 80));
        // Back for the tests below.
        m_tree->setPosition(start);
        QTRY_COMPARE(serverPlace(*m_tree), start);
    }

    void aLaterWindowCoversTheTreeOnlyWhenItIsNotOnTop_data() {
        QTest::addColumn<bool>("onTop");
        QTest::newRow("on top, the tree stays above it") << true;
        QTest::newRow("not on top, it covers the tree") << false;
    }

    void aLaterWindowCoversTheTreeOnlyWhenItIsNotOnTop() {
        QFETCH(bool, onTop);
        m_tree->setStayOnTop(onTop);
        CountingWindow other;
        other.setGeometry(QRect(serverPlace(*m_tree) - QPoint(50, 50), QSize(700, 700)));
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.raise();
        other.requestActivate();
        QVERIFY(settlesStacked(m_tree->winId(), other.winId(), onTop));
        // And it stays so once the desktop has settled.
        QTest::qWait(300);
        QVERIFY(settlesStacked(m_tree->winId(), other.winId(), onTop));
        m_tree->setStayOnTop(true);
        QVERIFY(settlesStacked(m_tree->winId(), other.winId(), true));
    }

    // As any window one clicks on: a tree that is not kept on top comes above the window
    // that covered part of it. One kept on top is above it all along.
    void aClickBringsTheTreeToTheFront_data() {
        QTest::addColumn<bool>("onTop");
        QTest::newRow("not on top, the click raises it") << false;
        QTest::newRow("on top, it was above all along") << true;
    }

    void aClickBringsTheTreeToTheFront() {
        QFETCH(bool, onTop);
        m_tree->setStayOnTop(onTop);
        const QPoint place = serverPlace(*m_tree);
        const QPoint drawn = place + drawnPoint(*m_tree);
        QVERIFY(drawn != place);
        // It covers the tree's left part and leaves the drawn point down its middle free.
        CountingWindow other;
        other.setGeometry(QRect(place - QPoint(50, 50), QSize(drawn.x() - place.x() + 30, 700)));
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.raise();
        other.requestActivate();
        QVERIFY(settlesStacked(m_tree->winId(), other.winId(), onTop));

        xdotool({"mousemove", n(drawn.x()), n(drawn.y()), "click", "1"});
        QVERIFY(settlesStacked(m_tree->winId(), other.winId(), true));
        QCOMPARE(other.presses, 0);
        QCOMPARE(serverPlace(*m_tree), place);
        m_tree->setStayOnTop(true);
    }

    // The panel is ours and opens over the tree: under a window manager its frame lies among
    // the managed windows, which this override-redirect tree may lie above. It shows above
    // the tree all the same, on top or not, and a click on a control that lies over the
    // drawn tree reaches the control, not the tree (which would hide the panel).
    // KWin paints every override-redirect window above all the windows it manages: there the
    // panel is override-redirect from the start. Anywhere else it is left to the manager.
    void thePanelOpensAboveTheTreeAndTakesClicks_data() {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("underKWin");
        QTest::newRow("the tree on top") << true << false;
        QTest::newRow("the tree not on top") << false << false;
        QTest::newRow("under KWin, the tree on top") << true << true;
        QTest::newRow("under KWin, the tree not on top") << false << true;
    }

    void thePanelOpensAboveTheTreeAndTakesClicks() {
        QFETCH(bool, onTop);
        QFETCH(bool, underKWin);
        m_tree->setStayOnTop(onTop);
        // The tests below want the tree on top, also after a failure here.
        const auto backOnTop = qScopeGuard([this] { m_tree->setStayOnTop(true); });
        std::optional<AnnouncedManager> kwin;
        if (underKWin)
            kwin.emplace(c(), "KWin");
        TForm1 panel;
        panel.setTree(m_tree.get());
        m_tree->setPanel(&panel);
        const auto unlink = qScopeGuard([this] { m_tree->setPanel(nullptr); });

        const QPoint place = serverPlace(*m_tree);
        const QPoint drawn = place + drawnPoint(*m_tree);
        QVERIFY(drawn != place);
        xdotool({"mousemove", n(drawn.x()), n(drawn.y()), "click", "3"});
        QTRY_VERIFY(panel.isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(panel.alpha(), 255, 5000);
        QTRY_COMPARE(m_x->windowPosition(static_cast<xcb_window_t>(panel.winId())), drawn);
        QVERIFY(settlesStacked(panel.winId(), m_tree->winId(), true));
        QCOMPARE(panel.placesItself(), underKWin);
        QCOMPARE(m_x->overrideRedirect(static_cast<xcb_window_t>(panel.winId())), underKWin);

        // The lamps' switch lies over the tree's drawn pixels.
        ToggleSwitch& lamps = *panel.ui().ToggleSwitch1;
        const QPoint onSwitch = lamps.mapToGlobal(lamps.rect().center());
        const QImage frame = m_tree->grabFrame();
        QVERIFY(frame.pixelColor(onSwitch - place).alpha() > 0);
        const bool wasOn = lamps.isOn();
        xdotool({"mousemove", n(onSwitch.x()), n(onSwitch.y()), "click", "1"});
        QTRY_COMPARE(lamps.isOn(), !wasOn);
        // The tree took no press: the panel did not start to fade out.
        QTest::qWait(200);
        QVERIFY(!panel.poyavlenie1().isActive());
        QCOMPARE(panel.alpha(), 255);
        QVERIFY(settlesStacked(panel.winId(), m_tree->winId(), true));

        lamps.setState(wasOn ? ToggleSwitch::State::On : ToggleSwitch::State::Off);
        panel.ToggleSwitch1Click();
        panel.hide();
    }

    void theManagersNameIsReadFromItsCheckWindow_data() {
        QTest::addColumn<bool>("stale");
        QTest::addColumn<QString>("name");
        QTest::newRow("a manager that names itself") << false << QStringLiteral("KWin");
        QTest::newRow("the check window of one that has ended") << true << QString();
    }

    void theManagersNameIsReadFromItsCheckWindow() {
        QFETCH(bool, stale);
        QFETCH(QString, name);
        const AnnouncedManager manager(c(), "KWin", stale);
        QCOMPARE(m_x->windowManagerName(), name);
    }

    // Some window managers (mutter and its kin) keep every window they do not manage above
    // those they do, and put the tree back over the panel each time it steps below. Played
    // here by a timer that does what such a manager does, as long as the panel is managed:
    // the panel leaves the manager's hands and then shows above the tree for good.
    void thePanelLeavesAManagerThatKeepsTheTreeOverIt() {
        TForm1 panel;
        panel.setTree(m_tree.get());
        m_tree->setPanel(&panel);
        const auto unlink = qScopeGuard([this] { m_tree->setPanel(nullptr); });
        const QPoint drawn = serverPlace(*m_tree) + drawnPoint(*m_tree);
        xdotool({"mousemove", n(drawn.x()), n(drawn.y()), "click", "3"});
        QTRY_VERIFY(panel.isVisible() && panel.winId() != 0);

        int putBack = 0;
        QTimer manager;
        connect(&manager, &QTimer::timeout, this, [&] {
            const auto window = static_cast<xcb_window_t>(panel.internalWinId());
            if (!window || m_x->overrideRedirect(window) || !panel.isVisible())
                return;
            const xcb_window_t frame = topLevel(window);
            if (stackedAbove(panel.winId(), m_tree->winId())) {
                const std::uint32_t values[] = {frame, XCB_STACK_MODE_ABOVE};
                xcb_configure_window(c(), static_cast<xcb_window_t>(m_tree->winId()),
                                     XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                                     values);
                xcb_flush(c());
                ++putBack;
            }
        });
        manager.start(10);

        QTRY_VERIFY_WITH_TIMEOUT(panel.placesItself(), 10000);
        // Five steps below the panel within a second: the manager's put-backs, and the tree's
        // own first step when the panel opened over it, unless the panel's raise came first.
        QVERIFY2(putBack >= 4, qPrintable(QString::number(putBack)));
        QTRY_VERIFY(panel.isVisible());
        QVERIFY(m_x->overrideRedirect(static_cast<xcb_window_t>(panel.internalWinId())));
        QVERIFY(settlesStacked(panel.winId(), m_tree->winId(), true));
        // And no more trading of places: the panel stays where it was opened.
        const int before = putBack;
        QTest::qWait(500);
        QCOMPARE(putBack, before);
        QCOMPARE(m_x->windowPosition(static_cast<xcb_window_t>(panel.winId())), drawn);
        panel.hide();
    }

    void aClickOnATransparentPixelReachesTheWindowBelow() {
        CountingWindow below;
        const QPoint place = serverPlace(*m_tree);
        below.setGeometry(QRect(place - QPoint(50, 50), QSize(700, 700)));
        below.show();
        QVERIFY(QTest::qWaitForWindowExposed(&below));
        QVERIFY(settlesStacked(m_tree->winId(), below.winId(), true));

        const QPoint corner = place + QPoint(3, 3);
        xdotool({"mousemove", n(corner.x()), n(corner.y()), "click", "1"});
        QTRY_COMPARE(below.presses, 1);

        // A drawn pixel takes the click itself.
        const QPoint drawn = place + drawnPoint(*m_tree);
        xdotool({"mousemove", n(drawn.x()), n(drawn.y()), "click", "1"});
        QTest::qWait(300);
        QCOMPARE(below.presses, 1);
    }

    // The settings hold a place on a monitor that is gone: start-up brings the tree back
    // onto the one that is left, and the X server shows it there.
    void aPlaceOnAnUnpluggedMonitorComesBackOntoTheScreen() {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QVERIFY(QDir().mkpath(SettingsFile::defaultFolder()));
        QFile file(SettingsFile::defaultPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Main]\nsize=540\nontop=0\ntop=300\nleft=2500\n");
        file.close();

        const std::unique_ptr<TTreeW> tree = newTree(QRect(0, 0, 160, 160));
        QVERIFY(tree->ready());
        tree->FormCreate();
        TForm1 panel;
        panel.setTree(tree.get());
        panel.setScreens([] { return QList<QRect>{QRect(0, 0, 1920, 1080)}; });
        tree->setPanel(&panel);
        panel.FormCreate();
        tree->show();
        QVERIFY(QTest::qWaitForWindowExposed(tree.get()));
        QCOMPARE(serverPlace(*tree), QPoint(1920 - 270, 300));
        QCOMPARE(serverSize(tree->winId()), QSize(kSide, kSide));
        QVERIFY(!tree->stayOnTop());
        tree->setPanel(nullptr);
    }
};

QTEST_MAIN(TestDesktopWindow)
#include "tst_desktopwindow.moc"

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The tree window on a desktop without a compositor, where the X server shows a window's
// colours as they are and ignores their alpha. The window is cut to its shown pixels and
// draws its soft edges over a copy of the wallpaper beneath it, so the screen shows what a
// compositor would have shown; it follows a new wallpaper, a move, and a compositor that
// starts or ends while it runs.
//
// CTest runs this suite on a private display started without a compositor
// (tools/with-display.sh with YELKORA_NO_COMPOSITOR=1). The suite publishes its own
// wallpapers on the root window, as hsetroot and feh do, and starts xcompmgr itself.
#include "CountingWindow.h"
#include "TTreeW.h"
#include "X11Desktop.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <QProcess>
#include <QtTest>

using namespace yelkora;
using test::CountingWindow;

namespace {

constexpr int kSide = 540;
const QPoint kPlace(600, 200);

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// A wallpaper: one colour, or none for a pattern that changes every pixel in both
// directions, so that a copy taken from the wrong place cannot pass for the right one.
QRgb wallpaperPixel(QRgb colour, int x, int y) {
    if (colour != 0)
        return colour | 0xff000000u;
    return qRgb((x * 3) & 255, (y * 5) & 255, ((x + y) * 7) & 255);
}

QImage wallpaperImage(QRgb colour, const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = wallpaperPixel(colour, x, y);
    }
    return image;
}

// The window's pixels the way the server shows them: `inside` the bounding shape.
std::vector<bool> shapeMask(const std::vector<xcb_rectangle_t>& rectangles, const QSize& size) {
    std::vector<bool> mask(static_cast<std::size_t>(size.width() * size.height()), false);
    for (const xcb_rectangle_t& r : rectangles) {
        for (int y = std::max<int>(r.y, 0); y < std::min(r.y + r.height, size.height()); ++y) {
            for (int x = std::max<int>(r.x, 0); x < std::min(r.x + r.width, size.width()); ++x)
                mask[static_cast<std::size_t>(y * size.width() + x)] = true;
        }
    }
    return mask;
}

} // namespace

class TestBackdrop : public QObject {
    Q_OBJECT

    std::unique_ptr<X11Desktop> m_x;
    std::unique_ptr<TTreeW> m_tree;
    xcb_pixmap_t m_wallpaper = XCB_PIXMAP_NONE;
    QRgb m_colour = 0; // what the wallpaper shows (0: the pattern)
    bool m_published = true;

    xcb_connection_t* c() const { return m_x->connection(); }
    xcb_screen_t* screen() const { return xcb_setup_roots_iterator(xcb_get_setup(c())).data; }
    xcb_window_t root() const { return screen()->root; }
    xcb_window_t treeWindow() const { return static_cast<xcb_window_t>(m_tree->winId()); }

    xcb_atom_t atom(const char* name) const {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            c(), xcb_intern_atom(c(), 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr));
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    // Paints the root with a new wallpaper and, when `published`, names it in _XROOTPMAP_ID
    // and ESETROOT_PMAP_ID as wallpaper setters do. Unpublished, the root gets a plain
    // background colour, which no client can read back.
    void setWallpaper(QRgb colour, bool published) {
        const QSize size(screen()->width_in_pixels, screen()->height_in_pixels);
        const xcb_pixmap_t old = m_wallpaper;
        m_colour = colour;
        m_published = published;
        m_wallpaper = XCB_PIXMAP_NONE;
        const xcb_atom_t names[] = {atom("_XROOTPMAP_ID"), atom("ESETROOT_PMAP_ID")};
        if (published) {
            m_wallpaper = xcb_generate_id(c());
            xcb_create_pixmap(c(), screen()->root_depth, m_wallpaper, root(), size.width(),
                              size.height());
            const xcb_gcontext_t gc = xcb_generate_id(c());
            xcb_create_gc(c(), gc, m_wallpaper, 0, nullptr);
            const QImage image = wallpaperImage(colour, size);
            // In strips that each fit one request without the big-requests extension.
            constexpr int kRows = 16;
            for (int y = 0; y < size.height(); y += kRows) {
                const int rows = std::min(kRows, size.height() - y);
                xcb_put_image(c(), XCB_IMAGE_FORMAT_Z_PIXMAP, m_wallpaper, gc,
                              static_cast<std::uint16_t>(size.width()),
                              static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(y), 0,
                              screen()->root_depth,
                              static_cast<std::uint32_t>(rows * image.bytesPerLine()),
                              image.constScanLine(y));
            }
            xcb_free_gc(c(), gc);
            xcb_change_window_attributes(c(), root(), XCB_CW_BACK_PIXMAP, &m_wallpaper);
            for (const xcb_atom_t name : names) {
                xcb_change_property(c(), XCB_PROP_MODE_REPLACE, root(), name, XCB_ATOM_PIXMAP, 32,
                                    1, &m_wallpaper);
            }
        } else {
            const std::uint32_t pixel = colour & 0xffffffu;
            xcb_change_window_attributes(c(), root(), XCB_CW_BACK_PIXEL, &pixel);
            for (const xcb_atom_t name : names)
                xcb_delete_property(c(), root(), name);
        }
        xcb_clear_area(c(), 0, root(), 0, 0, 0, 0);
        if (old != XCB_PIXMAP_NONE)
            xcb_free_pixmap(c(), old);
        xcb_flush(c());
    }

    // The screen as the X server shows it over `area`.
    QImage screenArea(const QRect& area) const {
        const Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            c(),
            xcb_get_image(c(), XCB_IMAGE_FORMAT_Z_PIXMAP, root(),
                          static_cast<std::int16_t>(area.x()), static_cast<std::int16_t>(area.y()),
                          static_cast<std::uint16_t>(area.width()),
                          static_cast<std::uint16_t>(area.height()), ~0u),
            nullptr));
        if (!image)
            return {};
        return QImage(xcb_get_image_data(image.get()), area.width(), area.height(),
                      area.width() * 4, QImage::Format_RGB32)
            .copy();
    }

    // What is wrong with the window as the screen shows it, or an empty text: every pixel
    // of the frame at least as opaque as the threshold is shown, and no other; a shown
    // pixel is the frame over the wallpaper beneath it (over black when none is published,
    // since the server then shows the colours as they are); elsewhere the wallpaper shows.
    QString whatIsWrong() {
        const QImage frame =
            m_tree->grabFrame().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (frame.size() != QSize(kSide, kSide))
            return QStringLiteral("no frame");
        const QPoint place = m_x->windowPosition(treeWindow());
        const std::vector<bool> shown = shapeMask(m_x->boundingShape(treeWindow()), frame.size());
        const QImage screen = screenArea(QRect(place, frame.size()));
        if (screen.isNull())
            return QStringLiteral("the screen cannot be read");
        const int threshold = m_tree->boundingThreshold();
        int drawn = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb pixel = frame.pixel(x, y); // premultiplied
                const int a = qAlpha(pixel);
                const bool inShape = shown[static_cast<std::size_t>(y * frame.width() + x)];
                if (inShape != (a >= threshold)) {
                    return QStringLiteral("pixel %1,%2 of alpha %3 is %4 the shape (threshold %5)")
                        .arg(x)
                        .arg(y)
                        .arg(a)
                        .arg(inShape ? "in" : "outside")
                        .arg(threshold);
                }
                const QRgb beneath = wallpaperPixel(m_colour, place.x() + x, place.y() + y);
                const QRgb under = m_published ? beneath : qRgb(0, 0, 0);
                QRgb expected = beneath;
                if (inShape) {
                    ++drawn;
                    // Saturating, as the blend on the screen does: a lamp's halo is mostly
                    // light, its colour above its coverage, so the two may add up past full.
                    const auto blend = [a](int colour, int below) {
                        return std::min(255, colour + (below * (255 - a) + 127) / 255);
                    };
                    expected =
                        qRgb(blend(qRed(pixel), qRed(under)), blend(qGreen(pixel), qGreen(under)),
                             blend(qBlue(pixel), qBlue(under)));
                }
                const QRgb got = screen.pixel(x, y);
                if (std::abs(qRed(got) - qRed(expected)) > 3 ||
                    std::abs(qGreen(got) - qGreen(expected)) > 3 ||
                    std::abs(qBlue(got) - qBlue(expected)) > 3) {
                    return QStringLiteral("pixel %1,%2 (alpha %3) shows #%4, not #%5")
                        .arg(x)
                        .arg(y)
                        .arg(a)
                        .arg(got & 0xffffff, 6, 16, QChar('0'))
                        .arg(expected & 0xffffff, 6, 16, QChar('0'));
                }
            }
        }
        if (drawn < frame.width() * frame.height() / 10)
            return QStringLiteral("only %1 pixels are shown").arg(drawn);
        return {};
    }

    bool treeIsAbove(WId other) const {
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c(), xcb_query_tree(c(), root()), nullptr));
        const xcb_window_t* children = xcb_query_tree_children(tree.get()); // bottom to top
        const int count = xcb_query_tree_children_length(tree.get());
        const auto self = std::find(children, children + count, treeWindow());
        const auto below = std::find(children, children + count, static_cast<xcb_window_t>(other));
        return self != children + count && below != children + count && self > below;
    }

    void xdotool(const QStringList& arguments) {
        QProcess p;
        p.start(QStringLiteral("xdotool"), arguments);
        if (!p.waitForFinished(20000))
            qWarning() << "xdotool" << arguments << "did not finish";
    }

private slots:
    void initTestCase() {
        m_x = X11Desktop::fromApplication();
        QVERIFY(m_x);
        QVERIFY2(!m_x->compositorRunning(), "run on a display without a compositor");
        m_tree = std::make_unique<TTreeW>();
        QVERIFY2(m_tree->ready(), qPrintable(m_tree->failure()));
        // A still frame: no turning, no blink, the animations held at one moment.
        m_tree->setClock([] { return 0.0; });
        m_tree->scene().setOpacity(1.0);
        m_tree->poyavlenie().stop();
        m_tree->vrashenie().stop();
        m_tree->morganie().stop();
        m_tree->setGeometry(QRect(kPlace, QSize(kSide, kSide)));
        m_tree->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_tree.get()));
        QTRY_VERIFY(m_tree->framesRendered() > 0);
    }

    void cleanupTestCase() { m_tree.reset(); }

    // Each row puts a new wallpaper on the running desktop: the tree follows it.
    void theEdgesBlendWithTheWallpaperBeneath_data() {
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<bool>("published");
        QTest::addColumn<double>("opacity");
        QTest::newRow("a blue wallpaper") << QRgb(0x2050e0) << true << 1.0;
        QTest::newRow("a white wallpaper") << QRgb(0xffffff) << true << 1.0;
        QTest::newRow("a near-black wallpaper") << QRgb(0x101010) << true << 1.0;
        QTest::newRow("a patterned wallpaper") << QRgb(0) << true << 1.0;
        QTest::newRow("a faint tree over a patterned wallpaper") << QRgb(0) << true << 0.06;
        QTest::newRow("a plain root colour, no wallpaper published: cut at half alpha")
            << QRgb(0x2050e0) << false << 1.0;
    }

    void theEdgesBlendWithTheWallpaperBeneath() {
        QFETCH(QRgb, colour);
        QFETCH(bool, published);
        QFETCH(double, opacity);
        const quint64 frames = m_tree->framesRendered();
        m_tree->scene().setOpacity(static_cast<float>(opacity));
        m_tree->Viewport3D1Repaint();
        QTRY_VERIFY(m_tree->framesRendered() > frames);
        setWallpaper(colour, published);
        QTRY_COMPARE(m_tree->overWallpaper(), published);
        QString wrong;
        QTRY_VERIFY2_WITH_TIMEOUT((wrong = whatIsWrong()).isEmpty(), qPrintable(wrong), 15000);
        // The edge is cut from the frame's own alpha, relative to the opacity.
        const int full = published ? 16 : 128;
        QCOMPARE(m_tree->boundingThreshold(), std::max(1, qRound(full * opacity)));
        const quint64 faded = m_tree->framesRendered();
        m_tree->scene().setOpacity(1.0f);
        m_tree->Viewport3D1Repaint();
        QTRY_VERIFY(m_tree->framesRendered() > faded);
    }

    // The lamps blink over a patterned wallpaper: a step shows only the boxes it changed,
    // each drawn over the wallpaper beneath it again, and the screen still shows the whole
    // frame over the wallpaper.
    void blinkStepsShownInPartsBlendWithTheWallpaper() {
        setWallpaper(0, true);
        QString wrong;
        QTRY_VERIFY2_WITH_TIMEOUT((wrong = whatIsWrong()).isEmpty(), qPrintable(wrong), 15000);
        QVERIFY(m_tree->presentsInParts());
        double time = 1.0;
        m_tree->setClock([&time] { return time; });
        const Renderer& renderer = m_tree->renderer();
        int shownInParts = 0;
        for (int step = 0; step < 16; ++step, time += 0.05) {
            m_tree->renderNow();
            if (renderer.lastFrameMixed() &&
                renderer.lastFrameChanges().front() != QRect(0, 0, kSide, kSide))
                ++shownInParts;
        }
        QVERIFY2(shownInParts >= 8, qPrintable(QString::number(shownInParts)));
        // Read before the event loop runs again: no other frame comes between.
        wrong = whatIsWrong();
        m_tree->setClock([] { return 0.0; });
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // The dog blinks on a still tree with its lamps dark, over a patterned wallpaper: each
    // step shows only a box around the dog, drawn over the wallpaper beneath it again, and
    // the screen still shows the whole frame over the wallpaper, cut to its shown pixels.
    // The window reads back only that box, and cuts its shape again only when the box's
    // pixels cross the thresholds differently.
    void theDogsBlinkIsShownInParts() {
        setWallpaper(0, true);
        std::vector<ColorAnimation*> lamps;
        for (const auto& animation : m_tree->scene().animations()) {
            if (animation->enabled()) {
                animation->disable();
                lamps.push_back(animation.get());
            }
        }
        m_tree->renderNow();
        QString wrong;
        QTRY_VERIFY2_WITH_TIMEOUT((wrong = whatIsWrong()).isEmpty(), qPrintable(wrong), 15000);
        QVERIFY(m_tree->presentsInParts());
        const Renderer& renderer = m_tree->renderer();
        QImage before = m_tree->grabFrame();
        for (int step = 0; step < 4 && wrong.isEmpty(); ++step) { // shut, open, shut, open
            m_tree->morganieTimer();
            m_tree->renderNow();
            // Read before the event loop runs again: no other frame comes between.
            wrong = whatIsWrong();
            const std::vector<QRect> changes = renderer.lastFrameChanges();
            const QImage frame = m_tree->grabFrame();
            if (!wrong.isEmpty())
                wrong = QStringLiteral("step %1: %2").arg(step).arg(wrong);
            else if (changes.size() != 1 ||
                     changes.front().width() * changes.front().height() >= kSide * kSide / 4)
                wrong = QStringLiteral("step %1 was not shown in a box").arg(step);
            else if (frame.copy(changes.front()) == before.copy(changes.front()))
                wrong = QStringLiteral("step %1 changed nothing in its box").arg(step);
            before = frame;
        }
        // The dog goes and comes back, in its box too: the shape follows the pixels that
        // changed there.
        Model* dog = m_tree->scene().model(QStringLiteral("Model3D18"));
        for (const bool visible : {false, true}) {
            if (!wrong.isEmpty() || !dog)
                break;
            dog->visible = visible;
            m_tree->renderNow();
            wrong = whatIsWrong();
            if (!wrong.isEmpty())
                wrong = QStringLiteral("the dog %1: %2").arg(visible ? "back" : "gone", wrong);
            else if (renderer.lastFrameChanges().size() != 1)
                wrong = QStringLiteral("the dog %1 changed more than its box")
                            .arg(visible ? "back" : "gone");
        }
        for (ColorAnimation* lamp : lamps)
            lamp->enable(m_tree->now());
        QVERIFY(dog);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void theCopyFollowsAMove() {
        setWallpaper(0, true);
        // The lamps' ticks ask for a frame every 50 ms; held, the scene asks for none while
        // the window moves. The frame drawn here leaves no earlier request to come later.
        m_tree->vrashenie().stop();
        m_tree->renderNow();
        QString wrong;
        QTRY_VERIFY2_WITH_TIMEOUT((wrong = whatIsWrong()).isEmpty(), qPrintable(wrong), 15000);
        const quint64 frames = m_tree->framesRendered();
        m_tree->setPosition(kPlace + QPoint(-160, 80));
        QTRY_COMPARE(m_x->windowPosition(treeWindow()), kPlace + QPoint(-160, 80));
        QTRY_VERIFY2_WITH_TIMEOUT((wrong = whatIsWrong()).isEmpty(), qPrintable(wrong), 15000);
        // The kept frame is shown again over the new copy; the scene is not drawn anew.
        QCOMPARE(m_tree->framesRendered(), frames);
        m_tree->setPosition(kPlace);
        QTRY_VERIFY2_WITH_TIMEOUT((wrong = whatIsWrong()).isEmpty(), qPrintable(wrong), 15000);
    }

    // The server takes input only where the window shows, however coarse the input shape.
    void theShownPixelsAloneTakeThePointer() {
        setWallpaper(0x2050e0, true);
        QTRY_VERIFY(m_tree->overWallpaper());
        CountingWindow below;
        below.setGeometry(QRect(kPlace - QPoint(40, 40), QSize(kSide + 80, kSide + 80)));
        below.show();
        QVERIFY(QTest::qWaitForWindowExposed(&below));
        // The tree keeps itself on top of a window mapped after it.
        QTRY_VERIFY(treeIsAbove(below.winId()));

        // A transparent pixel inside an input block that also holds a shown pixel, and a
        // fully opaque pixel.
        const QImage frame = m_tree->grabFrame();
        QPoint clear;
        QPoint opaque;
        for (int y = 4; y < frame.height() - 4 && (clear.isNull() || opaque.isNull()); ++y) {
            for (int x = 4; x < frame.width() - 4; ++x) {
                const int a = qAlpha(frame.pixel(x, y));
                if (a == 255 && opaque.isNull() && qAlpha(frame.pixel(x + 1, y)) == 255 &&
                    qAlpha(frame.pixel(x, y + 1)) == 255)
                    opaque = QPoint(x, y);
                if (a == 0 && clear.isNull() && qAlpha(frame.pixel(x ^ 1, y)) == 255)
                    clear = QPoint(x, y);
            }
        }
        QVERIFY(!clear.isNull() && !opaque.isNull());
        const QPoint place = m_x->windowPosition(treeWindow());
        xdotool({"mousemove", QString::number(place.x() + clear.x()),
                 QString::number(place.y() + clear.y()), "click", "1"});
        QTRY_COMPARE(below.presses, 1);
        xdotool({"mousemove", QString::number(place.x() + opaque.x()),
                 QString::number(place.y() + opaque.y()), "click", "1"});
        QTest::qWait(300);
        QCOMPARE(below.presses, 1);
    }

    // A compositor that starts blends the window itself: the cut and the copy go, and the
    // window holds the frame's own alpha. When it ends, both come back.
    void aCompositorStartingAndEndingSwitchesTheWindowOver() {
        setWallpaper(0, true);
        QTRY_VERIFY(m_tree->overWallpaper());
        QVERIFY(m_x->boundingShaped(treeWindow()));
        // Cut to a shape, a halo stays pure light; blended by a compositor it also tints.
        QCOMPARE(m_tree->haloCover(), 0.0f);

        QProcess compositor;
        compositor.start(QStringLiteral("xcompmgr"), {});
        QVERIFY2(compositor.waitForStarted(), "xcompmgr is needed (tools/install-deps.sh)");
        QTRY_VERIFY(m_tree->compositorRunning());
        QTRY_VERIFY(!m_x->boundingShaped(treeWindow()));
        QVERIFY(!m_tree->overWallpaper());
        QVERIFY(m_tree->haloCover() > 0.0f);
        // The window's own pixels are the frame as drawn, transparent corners and all.
        QImage frame;
        QImage window;
        const auto windowMatchesFrame = [&] {
            frame = m_tree->grabFrame().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const Reply<xcb_get_image_reply_t> image(
                xcb_get_image_reply(c(),
                                    xcb_get_image(c(), XCB_IMAGE_FORMAT_Z_PIXMAP, treeWindow(), 0,
                                                  0, kSide, kSide, ~0u),
                                    nullptr));
            if (!image)
                return false;
            window = QImage(xcb_get_image_data(image.get()), kSide, kSide, kSide * 4,
                            QImage::Format_ARGB32_Premultiplied)
                         .copy();
            return window == frame;
        };
        QTRY_VERIFY(windowMatchesFrame());
        QCOMPARE(qAlpha(window.pixel(2, 2)), 0);

        compositor.terminate();
        QVERIFY(compositor.waitForFinished(10000));
        QTRY_VERIFY(!m_tree->compositorRunning());
        QTRY_VERIFY(m_tree->overWallpaper());
        QCOMPARE(m_tree->haloCover(), 0.0f);
        QString wrong;
        QTRY_VERIFY2_WITH_TIMEOUT((wrong = whatIsWrong()).isEmpty(), qPrintable(wrong), 15000);
    }
};

QTEST_MAIN(TestBackdrop)
#include "tst_backdrop.moc"

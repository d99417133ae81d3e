// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The real program on monitors that Qt scales (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS,
// Xft.dpi), and on monitors that come and go while it runs. Places and sizes are device
// pixels throughout: the X server's window, the stored settings and the pointer agree at
// every scale. Runs on an X server of its own (tools/with-display.sh --size 4480x2160), whose
// monitors it lays out with xrandr.
#include "DesktopProbe.h"
#include "X11Probe.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace {

using namespace yelkora::test;

const QString kProgram = QStringLiteral(YELKORA_BINARY_DIR "/yelkora");
// The panel's size in its own logical pixels.
constexpr QSize kPanel{320, 239};

QByteArray run(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, arguments);
    if (!input.isEmpty()) {
        p.write(input);
        p.closeWriteChannel();
    }
    if (!p.waitForFinished(20000))
        qWarning() << program << arguments << "did not finish";
    return p.readAllStandardOutput();
}

QString n(int v) {
    return QString::number(v);
}

// A monitor as xrandr makes it: a name, a place and a size in device pixels.
struct Monitor {
    QString name;
    QRect geometry;
};

QString xrandrGeometry(const QRect& r) {
    // Physical sizes at 96 dpi: the scale comes from Qt's settings, not from the monitor.
    return QStringLiteral("%1/%2x%3/%4+%5+%6")
        .arg(r.width())
        .arg(r.width() * 254 / 960)
        .arg(r.height())
        .arg(r.height() * 254 / 960)
        .arg(r.x())
        .arg(r.y());
}

// Where the panel opens for a right-click at `pointer`: at the pointer, pulled up and in
// from the edges of the monitor under it.
QPoint panelPlace(const QPoint& pointer, const QSize& panel, const QRect& screen) {
    QPoint place = pointer;
    if (place.y() + panel.height() > screen.bottom() + 1)
        place.setY(screen.bottom() + 1 - panel.height());
    if (place.x() < screen.x())
        place.setX(screen.x());
    if (place.x() + panel.width() > screen.right() + 1)
        place.setX(screen.right() + 1 - panel.width());
    return place;
}

QString text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString text(const QPoint& p) {
    return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
}

// A pixel of `window` the scene has drawn that lies outside `covered`.
QPoint drawnPointOutside(const QRect& window, const QRect& covered) {
    const QImage screen = screenshot();
    for (int y = window.top(); y < window.bottom(); y += 4) {
        for (int x = window.left(); x < window.right(); x += 4) {
            const QPoint p(x, y);
            if (!covered.contains(p) && screen.rect().contains(p) && !isDesktop(screen.pixel(p)))
                return p;
        }
    }
    return {};
}

bool near(const QPoint& a, const QPoint& b, int tolerance) {
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

} // namespace

class TestScaledScreens : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QList<Monitor> m_monitors;

    QString settingsPath() const { return m_home.filePath("Festafir/Settings.ini"); }

    // The monitors, the first holding the server's only output (so that it is the primary
    // and the output's own whole-screen monitor goes away).
    void setMonitors(const QList<Monitor>& monitors) {
        clearMonitors();
        for (qsizetype i = 0; i < monitors.size(); ++i) {
            run("xrandr", {"--setmonitor", monitors[i].name, xrandrGeometry(monitors[i].geometry),
                           i == 0 ? "screen" : "none"});
        }
        m_monitors = monitors;
    }

    void clearMonitors() {
        for (const Monitor& monitor : std::as_const(m_monitors))
            run("xrandr", {"--delmonitor", monitor.name});
        m_monitors.clear();
    }

    QRect monitorHolding(const QPoint& p) const {
        for (const Monitor& monitor : m_monitors) {
            if (monitor.geometry.contains(p))
                return monitor.geometry;
        }
        return {};
    }

    void writeSettings(const QRect& tree) {
        QVERIFY(QDir().mkpath(m_home.filePath("Festafir")));
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("[Main]\nsize=%1\nleft=%2\ntop=%3\nontop=1\nMobility=1\n")
                       .arg(tree.width())
                       .arg(tree.x())
                       .arg(tree.y())
                       .toUtf8());
    }

    QRect storedTree() const {
        QMap<QString, int> keys;
        QFile file(settingsPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray& line : file.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                keys.insert(QString::fromUtf8(line.left(eq)).trimmed().toLower(),
                            line.mid(eq + 1).trimmed().toInt());
        }
        return {keys.value("left"), keys.value("top"), keys.value("size"), keys.value("size")};
    }

    bool start(QProcess& program, const QStringList& environment, X11Probe& x, xcb_window_t& tree) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", m_home.path());
        env.insert("XDG_RUNTIME_DIR", m_home.path());
        env.remove("QT_QPA_PLATFORM");
        for (const QString& setting : environment) {
            const qsizetype eq = setting.indexOf('=');
            env.insert(setting.left(eq), setting.mid(eq + 1));
        }
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(kProgram, {});
        return program.waitForStarted() &&
               waitFor([&] { return (tree = x.find(program.processId(), "Form2")) != 0; }, 30000);
    }

    static xcb_window_t shownPanel(const QProcess& program, const X11Probe& x) {
        xcb_window_t panel = 0;
        if (!waitFor([&] { return (panel = x.find(program.processId(), "Settings")) != 0; }, 5000))
            return 0;
        if (!waitFor([&] { return x.opacity(panel) == 0xFFFFFFFFu; }, 15000))
            return 0;
        return panel;
    }

    static bool stop(QProcess& program) {
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        return program.waitForFinished(30000) && program.exitStatus() == QProcess::NormalExit &&
               program.exitCode() == 0;
    }

    // Presses at `from`, moves to `to` and releases there, as a hand drags.
    static void drag(const QPoint& from, const QPoint& to) {
        run("xdotool", {"mousemove", "--sync", n(from.x()), n(from.y()), "mousedown", "1",
                        "mousemove", "--sync", n(to.x()), n(to.y()), "mouseup", "1"});
    }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        QFile::setPermissions(m_home.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(QFile::exists(kProgram), qPrintable(kProgram));
        QVERIFY2(!run("which", {"xrandr"}).isEmpty(), "xrandr is needed");
    }

    void cleanup() {
        clearMonitors();
        run("xrdb", {"-remove"});
    }

    void aRunLeavesTheTreeWhereItWasAtEveryScale_data() {
        QTest::addColumn<QList<Monitor>>("monitors");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<int>("xftDpi");   // 0: none set
        QTest::addColumn<double>("scale"); // of the monitor that holds the tree
        QTest::addColumn<QRect>("tree");
        const Monitor hd{"A", QRect(0, 0, 1920, 1080)};
        QTest::newRow("one screen, unscaled")
            << QList<Monitor>{hd} << QStringList{} << 0 << 1.0 << QRect(700, 200, 540, 540);
        QTest::newRow("one screen at 1.5 by QT_SCALE_FACTOR")
            << QList<Monitor>{{"A", QRect(0, 0, 2880, 1620)}} << QStringList{"QT_SCALE_FACTOR=1.5"}
            << 0 << 1.5 << QRect(1001, 333, 811, 811);
        QTest::newRow("one screen at 1.5 by Xft.dpi 144")
            << QList<Monitor>{{"A", QRect(0, 0, 2880, 1620)}} << QStringList{} << 144 << 1.5
            << QRect(2001, 901, 701, 701);
        // The case reported from a 4K laptop at 200 %.
        QTest::newRow("one 4K screen at 2 by QT_SCALE_FACTOR")
            << QList<Monitor>{{"A", QRect(0, 0, 3840, 2160)}} << QStringList{"QT_SCALE_FACTOR=2"}
            << 0 << 2.0 << QRect(1650, 500, 1080, 1080);
        QTest::newRow("screens at 1 and 2, the tree on the second, by its edges")
            << QList<Monitor>{hd, {"B", QRect(1920, 0, 2560, 1440)}}
            << QStringList{"QT_SCREEN_SCALE_FACTORS=A=1;B=2"} << 0 << 2.0
            << QRect(3800, 780, 600, 600);
        QTest::newRow("screens at 1.5 and 1, the tree on the first")
            << QList<Monitor>{{"A", QRect(0, 0, 2880, 1620)}, {"B", QRect(2880, 400, 1600, 900)}}
            << QStringList{"QT_SCREEN_SCALE_FACTORS=A=1.5;B=1"} << 0 << 1.5
            << QRect(2300, 1000, 601, 601);
    }

    // Start, right-click, click, drag there and back, end: the tree is shown at the stored
    // place and size in the screen's own pixels, with its shapes in the same pixels, the
    // panel opens at the pointer kept on the monitor, a drag moves the tree by the pointer's
    // own displacement, and the file holds at the end what it held at the start.
    void aRunLeavesTheTreeWhereItWasAtEveryScale() {
        QFETCH(QList<Monitor>, monitors);
        QFETCH(QStringList, environment);
        QFETCH(int, xftDpi);
        QFETCH(double, scale);
        QFETCH(QRect, tree);
        setMonitors(monitors);
        if (xftDpi > 0)
            run("xrdb", {"-merge"}, QStringLiteral("Xft.dpi: %1\n").arg(xftDpi).toUtf8());
        writeSettings(tree);

        X11Probe x;
        QVERIFY(x.ok());
        QProcess program;
        xcb_window_t window = 0;
        QVERIFY(start(program, environment, x, window));
        QTRY_COMPARE_WITH_TIMEOUT(x.geometry(window), tree, 10000);

        // Drawn across the whole window, at its own pixels.
        QPoint onTree;
        QVERIFY(waitFor([&] { return !(onTree = drawnPointIn(tree)).isNull(); }, 30000));
        QRect shape;
        for (const QRect& r : x.inputShape(window))
            shape |= r;
        QVERIFY2(QRect(QPoint(), tree.size()).contains(shape), qPrintable(text(shape)));
        QVERIFY(shape.width() > tree.width() / 2);
        QVERIFY(shape.contains(onTree - tree.topLeft()));

        // The panel opens at the pointer, at the scale of its monitor, kept on that monitor;
        // the tree stays where it is.
        run("xdotool", {"mousemove", "--sync", n(onTree.x()), n(onTree.y()), "click", "3"});
        const xcb_window_t panel = shownPanel(program, x);
        QVERIFY(panel != 0);
        const QRect shown = x.geometry(panel);
        const QSize expectedPanel(qRound(kPanel.width() * scale), qRound(kPanel.height() * scale));
        QVERIFY2(std::abs(shown.width() - expectedPanel.width()) <= 1 &&
                     std::abs(shown.height() - expectedPanel.height()) <= 1,
                 qPrintable(QString("%1x%2").arg(shown.width()).arg(shown.height())));
        const QRect screen = monitorHolding(onTree);
        // Qt places a widget in its logical pixels: a device pixel that is none of theirs
        // rounds to its neighbour.
        const int tolerance = scale == 1.0 ? 0 : 1;
        QVERIFY2(near(shown.topLeft(), panelPlace(onTree, shown.size(), screen), tolerance),
                 qPrintable(text(shown) + " for a click at " + text(onTree)));
        QVERIFY2(screen.contains(shown), qPrintable(text(shown) + " on " + text(screen)));
        QCOMPARE(x.geometry(window), tree);

        // A left click hides the panel and moves nothing; a drag moves the tree by exactly
        // the pointer's displacement, there and back.
        const QPoint besidePanel = drawnPointOutside(tree, shown);
        QVERIFY(!besidePanel.isNull());
        run("xdotool",
            {"mousemove", "--sync", n(besidePanel.x()), n(besidePanel.y()), "click", "1"});
        QVERIFY(waitFor([&] { return x.find(program.processId(), "Settings") == 0; }, 10000));
        QCOMPARE(x.geometry(window), tree);
        const QPoint by(-151, -93);
        drag(onTree, onTree + by);
        QVERIFY(waitFor([&] { return x.geometry(window).topLeft() == tree.topLeft() + by; }, 5000));
        drag(onTree + by, onTree);
        QVERIFY(waitFor([&] { return x.geometry(window).topLeft() == tree.topLeft(); }, 5000));

        QVERIFY(stop(program));
        QCOMPARE(storedTree(), tree);
    }

    // A monitor unplugged under the tree and the panel brings both back onto one that is
    // left, as a release would; one plugged in moves nothing; one that shrinks pulls the
    // tree back onto it.
    void monitorsThatChangeWhileItRuns() {
        setMonitors({{"A", QRect(0, 0, 1920, 1080)}, {"B", QRect(1920, 200, 1920, 1080)}});
        const QRect tree(2500, 300, 540, 540);
        writeSettings(tree);
        X11Probe x;
        QVERIFY(x.ok());
        QProcess program;
        xcb_window_t window = 0;
        QVERIFY(start(program, {}, x, window));
        QTRY_COMPARE_WITH_TIMEOUT(x.geometry(window), tree, 10000);
        QPoint onTree;
        QVERIFY(waitFor([&] { return !(onTree = drawnPointIn(tree)).isNull(); }, 30000));
        run("xdotool", {"mousemove", "--sync", n(onTree.x()), n(onTree.y()), "click", "3"});
        const xcb_window_t panel = shownPanel(program, x);
        QVERIFY(panel != 0);
        const QRect panelShown = x.geometry(panel);

        // Plugged in, farther from both than A is: nothing moves.
        run("xrandr", {"--setmonitor", "C", xrandrGeometry(QRect(3840, 1600, 640, 480)), "none"});
        m_monitors.append({"C", QRect(3840, 1600, 640, 480)});
        QTest::qWait(1000);
        QCOMPARE(x.geometry(window), tree);
        QCOMPARE(x.geometry(panel), panelShown);

        // B unplugged: the tree keeps half of itself on A, the panel comes wholly onto A.
        run("xrandr", {"--delmonitor", "B"});
        m_monitors.removeIf([](const Monitor& m) { return m.name == "B"; });
        const QRect onA(1920 - 270, 300, 540, 540);
        QVERIFY(waitFor([&] { return x.geometry(window) == onA; }, 5000));
        QVERIFY(waitFor([&] { return QRect(0, 0, 1920, 1080).contains(x.geometry(panel)); }, 5000));

        // A made smaller (xrandr redefines a monitor only after it has gone): the tree comes
        // back onto what is left of it.
        run("xrandr", {"--delmonitor", "A"});
        run("xrandr", {"--setmonitor", "A", xrandrGeometry(QRect(0, 0, 1280, 720)), "screen"});
        const QRect onSmallerA(1280 - 270, 300, 540, 540);
        QVERIFY(waitFor([&] { return x.geometry(window) == onSmallerA; }, 5000));
        QVERIFY(waitFor([&] { return QRect(0, 0, 1280, 720).contains(x.geometry(panel)); }, 5000));

        QVERIFY(stop(program));
        QCOMPARE(storedTree(), onSmallerA);
    }
};

QTEST_GUILESS_MAIN(TestScaledScreens)
#include "tst_scaledscreens.moc"

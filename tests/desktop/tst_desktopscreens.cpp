// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The monitors as a real X server has them: two made with xrandr before the application
// starts, the second off the origin and scaled by Qt to 2, then one of them unplugged. Runs
// on an X server of its own (tools/with-display.sh).
#include "DesktopScreens.h"

#include <cstdlib>
#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

using namespace yelkora;

namespace {

constexpr QRect kFirst(0, 0, 1920, 1080);
constexpr QRect kSecond(1920, 300, 2560, 1440); // device pixels, at a scale of 2

} // namespace

class TestDesktopScreens : public QObject {
    Q_OBJECT

private slots:
    void theMonitorsInDevicePixelsThePrimaryFirst() {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCOMPARE(desktopScreens(), (QList<QRect>{kFirst, kSecond}));
        // Qt's own figures for the second: its corner kept, its size halved.
        const QScreen* second = screenAtDevice(QPoint(3000, 500));
        QVERIFY(second);
        QCOMPARE(second->geometry(), QRect(1920, 300, 1280, 720));
        QCOMPARE(scaleAtDevice(QPoint(3000, 500)), 2.0);
        QCOMPARE(scaleAtDevice(QPoint(100, 100)), 1.0);
    }

    void placesConvertOnTheScreenThatHoldsThem_data() {
        QTest::addColumn<QPoint>("device");
        QTest::addColumn<QPoint>("logical");
        QTest::newRow("on the unscaled first, as it is") << QPoint(700, 500) << QPoint(700, 500);
        QTest::newRow("on the second, halved from its corner")
            << QPoint(3000, 500) << QPoint(2460, 400);
        QTest::newRow("the second's own corner") << QPoint(1920, 300) << QPoint(1920, 300);
        QTest::newRow("an odd device pixel goes to the logical one on its upper left")
            << QPoint(3001, 501) << QPoint(2460, 400);
        QTest::newRow("beside every monitor: on the nearest, the second")
            << QPoint(4000, 100) << QPoint(2960, 200);
    }

    void placesConvertOnTheScreenThatHoldsThem() {
        QFETCH(QPoint, device);
        QFETCH(QPoint, logical);
        QCOMPARE(toLogical(device), logical);
        const bool even = (device - screenAtDevice(device)->geometry().topLeft()).x() % 2 == 0;
        if (kFirst.contains(device) || (kSecond.contains(device) && even))
            QCOMPARE(toDevice(logical), device);
    }

    // Where Qt puts the pointer of a mouse event: the server's place divided by the scale,
    // which multiplied back is the server's place again.
    void aPointerPlaceComesBackExactly() {
        QCOMPARE(toDevice(QPointF(2460.5, 400.5)), QPoint(3001, 501));
        QCOMPARE(toDevice(QPointF(701, 33)), QPoint(701, 33));
    }

    void anUnpluggedMonitorLeavesTheList() {
        QVERIFY(std::system("xrandr --delmonitor B") == 0);
        QTRY_COMPARE(desktopScreens(), QList<QRect>{kFirst});
        QCOMPARE(toLogical(QPoint(3000, 500)), QPoint(3000, 500));
    }
};

int main(int argc, char** argv) {
    // Monitors and scales are read when the application starts.
    if (std::system("xrandr --setmonitor A 1920/508x1080/286+0+0 screen >/dev/null") != 0 ||
        std::system("xrandr --setmonitor B 2560/677x1440/381+1920+300 none >/dev/null") != 0)
        return 1;
    qputenv("QT_SCREEN_SCALE_FACTORS", "A=1;B=2");
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    TestDesktopScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopscreens.moc"

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The settings panel kept on its own monitor when its title strip is released, with two
// monitors laid out side by side.
#include "StillTree.h"
#include "TForm1.h"

#include <memory>
#include <QTemporaryDir>
#include <QTest>

using namespace yelkora;

namespace {

using test::StillTree;

// The monitors sit side by side: the primary covers x 0 to 1919 and the second covers x 1920 to
// 3199, 1024 pixels tall.
const QRect kPrimary{0, 0, 1920, 1080};
const QRect kSecond{1920, 0, 1280, 1024};

} // namespace

class TestPanelMonitor : public QObject {
    Q_OBJECT

private slots:
    void stripReleaseKeepsThePanelOnItsMonitor_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QPoint>("kept");
        // The panel is 320 x 239.
        QTest::newRow("inside the second monitor it stays")
            << QPoint(2400, 300) << QPoint(2400, 300);
        // The panel is 320 wide and the second monitor ends at x 3200, so 3200 − 320 gives x 2880.
        QTest::newRow("over the second monitor's right edge it comes back onto it")
            << QPoint(3100, 300) << QPoint(2880, 300);
        // The second monitor is 1024 tall, so 1024 − 239 gives y 785.
        QTest::newRow("below the shorter second monitor it rises onto it")
            << QPoint(2400, 900) << QPoint(2400, 785);
        // The primary is 1080 tall, so 1080 − 239 gives y 841, while x 100 already fits.
        QTest::newRow("over the primary's bottom edge it rises onto the primary")
            << QPoint(100, 1000) << QPoint(100, 841);
        // x is raised to the leftmost edge 0, and y 100 already fits.
        QTest::newRow("left of everything it comes onto the primary")
            << QPoint(-50, 100) << QPoint(0, 100);
    }

    void stripReleaseKeepsThePanelOnItsMonitor() {
        QFETCH(QPoint, at);
        QFETCH(QPoint, kept);
        QTemporaryDir config;
        QVERIFY(config.isValid());
        // The XDG config location points at a fresh temporary directory for each row.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        StillTree tree;
        TForm1 panel;
        panel.setTree(&tree);
        // The fixed screen list makes the layout independent of the displays the test runs on.
        panel.setScreens([] { return QList<QRect>{kPrimary, kSecond}; });
        panel.FormCreate();
        panel.move(at);
        // The move itself is not adjusted, so the correction comes only from the strip release.
        QCOMPARE(panel.pos(), at);
        panel.image1MouseUp();
        QCOMPARE(panel.pos(), kept);
    }
};

QTEST_MAIN(TestPanelMonitor)
#include "tst_panelmonitor.moc"

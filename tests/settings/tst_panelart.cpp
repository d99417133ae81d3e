// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The panel's drawn pictures: sizes, that a build draws the same bytes every time, that the
// build embeds them, and a few places whose colour the description fixes.
#include "PanelArt.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTest>

using namespace yelkora;

namespace {

QByteArray encoded(const panelart::Picture& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, picture.format);
    if (picture.quality >= 0)
        writer.setQuality(picture.quality);
    writer.write(picture.image);
    return bytes;
}

// Mean colour of a rectangle.
QColor mean(const QImage& image, const QRect& area) {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
            ++n;
        }
    return QColor(int(r / n), int(g / n), int(b / n));
}

} // namespace

class TestPanelArt : public QObject {
    Q_OBJECT

private slots:
    void sameBytesEveryTime() {
        const auto first = panelart::allPictures();
        const auto second = panelart::allPictures();
        QCOMPARE(first.size(), second.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            const QByteArray bytes = encoded(first[i]);
            QVERIFY(!bytes.isEmpty());
            QCOMPARE(bytes, encoded(second[i]));
        }
    }

    void embeddedPictures_data() {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("background") << ":/panel/background.jpg" << QSize(320, 210) << false;
        QTest::newRow("size icon") << ":/panel/size.png" << QSize(16, 16) << true;
        QTest::newRow("opacity icon") << ":/panel/opacity.png" << QSize(16, 16) << true;
        QTest::newRow("rotation icon") << ":/panel/rotation.png" << QSize(16, 11) << true;
    }
    void embeddedPictures() {
        QFETCH(QString, resource);
        const QImage image(resource);
        QVERIFY2(!image.isNull(), qPrintable(resource));
        QTEST(image.size(), "size");
        QTEST(image.hasAlphaChannel(), "alpha");
    }

    void backgroundLooksAsDescribed() {
        const QImage bg = panelart::background();
        // Pale sky blue in the open middle.
        const QColor sky = mean(bg, QRect(120, 90, 60, 40));
        QVERIFY2(sky.blue() > sky.red() && sky.blue() > 220 && sky.lightness() > 190,
                 qPrintable(sky.name()));
        // Green boughs down the right side and along the top edge.
        const QColor right = mean(bg, QRect(306, 20, 10, 170));
        QVERIFY2(right.green() > right.red() + 20 && right.green() > right.blue(),
                 qPrintable(right.name()));
        const QColor top = mean(bg, QRect(10, 0, 280, 3));
        QVERIFY2(top.green() > top.red() + 20, qPrintable(top.name()));
        // The thin white frame just inside the edges, with the picture outside it.
        for (const QPoint p : {QPoint(2, 120), QPoint(160, 207)})
            QVERIFY2(bg.pixelColor(p).lightness() > 235, qPrintable(bg.pixelColor(p).name()));
        QVERIFY(bg.pixelColor(160, 200).lightness() < bg.pixelColor(160, 207).lightness());
    }

    // The right column's captions are written over open sky: no needle, twig or cone lies
    // under them. Sky and the lights in it are pale and blue; the boughs are dark and green.
    void captionColumnIsClearOfBoughs() {
        const QImage bg = panelart::background();
        const QRect column = panelart::kCaptionColumn;
        QVERIFY(bg.rect().contains(column));
        int darkest = 255;
        QPoint at;
        for (int y = column.top(); y <= column.bottom(); ++y)
            for (int x = column.left(); x <= column.right(); ++x) {
                const QColor c = bg.pixelColor(x, y);
                const int skyness =
                    std::min(c.lightness(), 255 - 2 * std::max(0, c.green() - c.blue()));
                if (skyness < darkest) {
                    darkest = skyness;
                    at = QPoint(x, y);
                }
            }
        QVERIFY2(darkest > 180, qPrintable(QStringLiteral("%1 at %2,%3: %4")
                                               .arg(darkest)
                                               .arg(at.x())
                                               .arg(at.y())
                                               .arg(bg.pixelColor(at).name())));
    }

    void iconsLookAsDescribed() {
        const QImage size = panelart::sizeIcon();
        QCOMPARE(size.pixelColor(5, 5), QColor(Qt::white)); // the sheet
        const QColor marker = size.pixelColor(15, 6);       // a ruler's marker
        QVERIFY(marker.blue() > 150 && marker.red() < 100);

        const QImage monitor = panelart::opacityIcon();
        const QColor night = monitor.pixelColor(4, 8);
        QVERIFY2(night.blue() > 80 && night.blue() > 2 * night.red(), qPrintable(night.name()));
        const QColor moon = monitor.pixelColor(8, 6);
        QVERIFY2(moon.red() > 180 && moon.green() > 150 && moon.blue() < 120,
                 qPrintable(moon.name()));

        const QImage arrow = panelart::rotationIcon();
        QCOMPARE(arrow.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(arrow.pixelColor(8, 5).alpha(), 0); // the middle of the turn is open
        const QColor ring = arrow.pixelColor(8, 1);
        QVERIFY2(ring.alpha() > 128 && ring.blue() > ring.red() + 60, qPrintable(ring.name()));
    }
};

QTEST_MAIN(TestPanelArt)
#include "tst_panelart.moc"

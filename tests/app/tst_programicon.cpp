// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramIcon.h"

#include <algorithm>
#include <cstdlib>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace yelkora;

namespace {

// The sizes the program's icon is drawn at, as the launcher and the window manager ask for
// them; written out here, not read from the code under test.
const QList<int> kDeclaredSizes{16, 24, 32, 48, 64, 96, 128, 256};

// Which of the four light colours a pixel shows, if any: opaque, bright and saturated in the
// hue of red, yellow, green or blue (the needles are far darker than a lit bulb).
int lightColourOf(QRgb rgb) {
    const QColor c = QColor::fromRgba(rgb);
    if (c.alpha() < 200 || c.hsvSaturation() < 120 || c.value() < 200)
        return -1;
    const int h = c.hsvHue();
    if (h < 15 || h >= 345)
        return 0; // red
    if (h >= 40 && h < 60)
        return 1; // yellow
    if (h >= 75 && h < 110)
        return 2; // green
    if (h >= 200 && h < 240)
        return 3; // blue
    return -1;
}

} // namespace

class TestProgramIcon : public QObject {
    Q_OBJECT

private slots:
    void everySizeIsATreeWithFourLightColours_data() {
        QTest::addColumn<int>("size");
        for (const int n : kDeclaredSizes)
            QTest::addRow("%d px", n) << n;
    }
    void everySizeIsATreeWithFourLightColours() {
        QFETCH(int, size);
        const QImage image = QImage(QStringLiteral(":/icon/yelkora-%1.png").arg(size))
                                 .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(size, size));

        // A transparent background: the corners show through.
        for (const QPoint corner : {QPoint(0, 0), QPoint(size - 1, 0)})
            QCOMPARE(qAlpha(image.pixel(corner)), 0);

        int lights[4] = {};
        int greenNeedles = 0;
        double opaqueX = 0;
        int opaque = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb rgb = image.pixel(x, y);
                if (const int c = lightColourOf(rgb); c >= 0)
                    ++lights[c];
                const QColor col = QColor::fromRgba(rgb);
                if (col.alpha() == 255 && col.hsvHue() >= 100 && col.hsvHue() <= 150 &&
                    col.value() < 200)
                    ++greenNeedles;
                if (qAlpha(rgb) > 128) {
                    opaqueX += x;
                    ++opaque;
                }
            }
        }
        for (int c = 0; c < 4; ++c)
            QVERIFY2(lights[c] > 0, qPrintable(QStringLiteral("light colour %1 missing").arg(c)));
        // Largely a green tree, and standing in the middle.
        QVERIFY2(greenNeedles > opaque / 4,
                 qPrintable(QStringLiteral("%1 of %2").arg(greenNeedles).arg(opaque)));
        QVERIFY(std::abs(opaqueX / opaque - (size - 1) / 2.0) < size * 0.05);
    }

    // The scalable icon as desktops draw it (librsvg, which GTK's icon themes use), at the
    // largest drawn size: the same picture, up to the renderers' antialiasing.
    void theScalableIconShowsTheDrawnOne() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString rendered = folder.filePath(QStringLiteral("svg.png"));
        QProcess rsvg;
        rsvg.start(QStringLiteral("rsvg-convert"),
                   {QStringLiteral("--width=256"), QStringLiteral("--height=256"),
                    QStringLiteral("--output"), rendered, QStringLiteral(YELKORA_ICON_SVG)});
        QVERIFY2(rsvg.waitForFinished(30000) && rsvg.exitCode() == 0,
                 rsvg.readAllStandardError().constData());
        const QImage svg = QImage(rendered).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage png = QImage(QStringLiteral(":/icon/yelkora-256.png"))
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(svg.size(), png.size());
        // Channel differences: a wrong shape, gradient or colour moves hundreds of pixels
        // by far more than edge smoothing does.
        qint64 total = 0;
        int far = 0;
        for (int y = 0; y < png.height(); ++y) {
            for (int x = 0; x < png.width(); ++x) {
                const QRgb a = svg.pixel(x, y);
                const QRgb b = png.pixel(x, y);
                const int d =
                    std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                total += d;
                if (d > 48)
                    ++far;
            }
        }
        const double mean = double(total) / (png.width() * png.height());
        qInfo("mean difference %.2f, %d pixels off by more than 48", mean, far);
        QVERIFY2(mean < 2.0, qPrintable(QString::number(mean)));
        QVERIFY2(far < 100, qPrintable(QString::number(far)));
    }

    void theIconHoldsEverySize() {
        QCOMPARE(programIconSizes(), kDeclaredSizes);
        QList<QSize> expected;
        for (const int n : kDeclaredSizes)
            expected << QSize(n, n);
        QList<QSize> sizes = programIcon().availableSizes();
        std::sort(sizes.begin(), sizes.end(),
                  [](const QSize& a, const QSize& b) { return a.width() < b.width(); });
        QCOMPARE(sizes, expected);
    }
};

QTEST_MAIN(TestProgramIcon)
#include "tst_programicon.moc"

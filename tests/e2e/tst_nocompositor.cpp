// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// On a desktop without a compositor a transparent window would show as a black box; the
// tree window then cuts its own shape from what it drew, so the desktop shows around the
// tree. Runs the program on a private display of its own, started without a compositor.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kProgram = QStringLiteral(YELKORA_BINARY_DIR "/yelkora");
const QString kDisplayScript = QStringLiteral(YELKORA_SOURCE_DIR "/tools/with-display.sh");
constexpr QRgb kDesktop = 0x3a6ea5; // the script's background

bool isDesktop(QRgb pixel) {
    return std::abs(qRed(pixel) - qRed(kDesktop)) < 8 &&
           std::abs(qGreen(pixel) - qGreen(kDesktop)) < 8 &&
           std::abs(qBlue(pixel) - qBlue(kDesktop)) < 8;
}

} // namespace

class TestNoCompositor : public QObject {
    Q_OBJECT

private slots:
    void theDesktopShowsAroundTheTree() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString shot = home.filePath("screen.png");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("YELKORA_NO_COMPOSITOR", "1");
        env.insert("XDG_CONFIG_HOME", home.path());
        env.insert("XDG_RUNTIME_DIR", home.path());
        env.remove("DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        QProcess run;
        run.setProcessEnvironment(env);
        // The tree fades in over about a second; four seconds leave room on a busy machine.
        run.start(kDisplayScript, {"--", "bash", "-c",
                                   "\"$1\" & pid=$!; sleep 4; import -window root \"$2\"; "
                                   "kill $pid; wait $pid",
                                   "_", kProgram, shot});
        QVERIFY(run.waitForFinished(60000));
        const QImage screen(shot);
        QVERIFY2(!screen.isNull(), run.readAllStandardError());

        // A first run puts the 540-pixel window at the top centre of the 1920 x 1080 screen.
        const QRect window(690, 0, 540, 540);
        for (const QPoint corner :
             {window.topLeft() + QPoint(3, 3), window.topRight() + QPoint(-3, 3),
              window.bottomLeft() + QPoint(3, -3)})
            QVERIFY2(isDesktop(screen.pixel(corner)),
                     qPrintable(QStringLiteral("corner %1,%2 is #%3")
                                    .arg(corner.x())
                                    .arg(corner.y())
                                    .arg(screen.pixel(corner) & 0xFFFFFF, 6, 16, QChar('0'))));
        int drawn = 0;
        for (int y = window.top(); y < window.bottom(); y += 8)
            drawn += isDesktop(screen.pixel(window.center().x(), y)) ? 0 : 1;
        QVERIFY2(drawn > window.height() / 8 / 3, "the tree is not drawn down the middle");
    }
};

QTEST_GUILESS_MAIN(TestNoCompositor)
#include "tst_nocompositor.moc"

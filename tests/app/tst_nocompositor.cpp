// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// On a desktop without a compositor a transparent window would show as a black box; the
// tree window then cuts its own shape from what it drew, so the desktop shows around the
// tree. CTest runs this test on a private display of its own, started without a compositor
// (tools/with-display.sh with YELKORA_NO_COMPOSITOR=1).
#include "DesktopProbe.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using namespace yelkora::test;

const QString kProgram = QStringLiteral(YELKORA_BINARY_DIR "/yelkora");
// A first run puts the 540-pixel window at the top centre of the 1920 x 1080 screen.
const QRect kWindow(690, 0, 540, 540);

// What is wrong with the screen, or an empty text when the desktop shows at the window's
// corners and the tree is drawn down its middle.
QString whatIsWrong(const QImage& screen) {
    if (screen.isNull())
        return QStringLiteral("no screenshot");
    for (const QPoint corner :
         {kWindow.topLeft() + QPoint(3, 3), kWindow.topRight() + QPoint(-3, 3),
          kWindow.bottomLeft() + QPoint(3, -3)}) {
        if (!isDesktop(screen.pixel(corner)))
            return QStringLiteral("corner %1,%2 is #%3")
                .arg(corner.x())
                .arg(corner.y())
                .arg(screen.pixel(corner) & 0xFFFFFF, 6, 16, QChar('0'));
    }
    int drawn = 0;
    for (int y = kWindow.top(); y < kWindow.bottom(); y += 8)
        drawn += isDesktop(screen.pixel(kWindow.center().x(), y)) ? 0 : 1;
    if (drawn <= kWindow.height() / 8 / 3)
        return QStringLiteral("the tree is not drawn down the middle");
    return {};
}

} // namespace

class TestNoCompositor : public QObject {
    Q_OBJECT

private slots:
    void theDesktopShowsAroundTheTree() {
        QVERIFY2(qgetenv("YELKORA_NO_COMPOSITOR") == "1",
                 "run through tools/with-display.sh with YELKORA_NO_COMPOSITOR=1");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.path());
        env.insert("XDG_RUNTIME_DIR", home.path());
        env.remove("QT_QPA_PLATFORM");
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(kProgram, {});
        QVERIFY(program.waitForStarted());

        // The screen is read until it shows the tree cut out against the desktop; a busy
        // machine may take several seconds to start the program and draw its first frame.
        QString wrong;
        QElapsedTimer waited;
        waited.start();
        do {
            QTest::qWait(100);
            wrong = whatIsWrong(screenshot());
        } while (!wrong.isEmpty() && program.state() == QProcess::Running &&
                 waited.elapsed() < 60000);

        // It saves and ends at once; the generous wait is for a machine under heavy load.
        program.terminate();
        QVERIFY(program.waitForFinished(30000));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong + '\n' + program.readAllStandardError()));
    }
};

QTEST_GUILESS_MAIN(TestNoCompositor)
#include "tst_nocompositor.moc"

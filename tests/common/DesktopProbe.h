// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What the end-to-end tests ask of the desktop the real program runs on: wait for a
// condition while the event loop runs, read the screen back, and tell the desktop's own
// colour from what the tree drew.
#pragma once

#include <cstdlib>
#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QtTest>

namespace yelkora::test {

// The background tools/with-display.sh gives the desktop.
constexpr QRgb kDesktop = 0x3a6ea5;

// Waits until `condition` holds, stepping the event loop; false after `ms`.
template <typename F> bool waitFor(F condition, int ms) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(50);
    }
    return true;
}

inline bool isDesktop(QRgb pixel) {
    return std::abs(qRed(pixel) - qRed(kDesktop)) < 8 &&
           std::abs(qGreen(pixel) - qGreen(kDesktop)) < 8 &&
           std::abs(qBlue(pixel) - qBlue(kDesktop)) < 8;
}

// The whole screen as the X server shows it; a null image when it cannot be read.
inline QImage screenshot() {
    QTemporaryDir dir;
    const QString file = dir.filePath("screen.png");
    QProcess import;
    import.start("import", {"-window", "root", file});
    if (!import.waitForFinished(20000))
        return {};
    return QImage(file);
}

// A point of `window` where the scene has drawn, down the middle of the crown; a null
// point while nothing is drawn there.
inline QPoint drawnPointIn(const QRect& window) {
    const QImage screen = screenshot();
    for (int dy = 0; dy < window.height() / 3; dy += 4) {
        const QPoint p(window.center().x(), window.top() + window.height() * 11 / 20 + dy);
        if (screen.rect().contains(p) && !isDesktop(screen.pixel(p)))
            return p;
    }
    return {};
}

} // namespace yelkora::test

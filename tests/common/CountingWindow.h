// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// An ordinary application window, painted white, that counts the mouse presses it gets: the
// other program on the desktop that covers the tree or lies beneath it.
#pragma once

#include <QPainter>
#include <QRasterWindow>

namespace yelkora::test {

class CountingWindow : public QRasterWindow {
public:
    int presses = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(QPoint(), size()), Qt::white);
    }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace yelkora::test

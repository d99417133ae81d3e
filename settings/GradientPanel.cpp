// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "GradientPanel.h"

#include <algorithm>
#include <cmath>
#include <QMouseEvent>
#include <QPainter>

namespace yelkora {

GradientPanel::GradientPanel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GradientPanel::setColor(const QColor& color) {
    m_color = color;
    update();
}

void GradientPanel::setColorTo(const QColor& color) {
    m_colorTo = color;
    update();
}

void GradientPanel::setBands(int bands) {
    m_bands = std::max(1, bands);
    update();
}

QColor GradientPanel::bandColor(const QColor& from, const QColor& to, int band, int bands) {
    if (bands <= 1)
        return from;
    const auto mix = [&](int a, int b) {
        return a + (b - a) * band / (bands - 1);
    };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                  mix(from.blue(), to.blue()));
}

void GradientPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int h = height();
    // Each row takes the band that falls on it, so the top row is exactly the first colour
    // and the bottom row exactly the last, however few rows there are; a panel taller than
    // the band count shows bands several rows high.
    for (int y = 0; y < h; ++y) {
        const int band = h <= 1 ? 0 : int(std::lround(double(y) * (m_bands - 1) / (h - 1)));
        painter.fillRect(0, y, width(), 1, bandColor(m_color, m_colorTo, band, m_bands));
    }
}

void GradientPanel::mousePressEvent(QMouseEvent* event) {
    emit mousePressed();
    event->accept();
}

void GradientPanel::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseReleased();
    event->accept();
}

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "GradientPanel.h"

#include <algorithm>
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
    // Bands are laid on the whole panel, so the title strip and its end caps line up
    // row for row; a band thinner than a pixel simply shares its row with the next one.
    for (int band = 0; band < m_bands; ++band) {
        const int top = h * band / m_bands;
        const int bottom = h * (band + 1) / m_bands;
        if (bottom > top)
            painter.fillRect(0, top, width(), bottom - top,
                             bandColor(m_color, m_colorTo, band, m_bands));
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

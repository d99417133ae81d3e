// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A panel painted with a vertical gradient in a fixed number of bands, without a bevel:
// the settings panel's title strip and its two end caps.
#pragma once

#include "WindowColours.h"

#include <QWidget>

namespace yelkora {

class GradientPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(QColor colorTo READ colorTo WRITE setColorTo)
    Q_PROPERTY(int bands READ bands WRITE setBands)

public:
    explicit GradientPanel(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor colorTo() const { return m_colorTo; }
    void setColorTo(const QColor& color);
    int bands() const { return m_bands; }
    void setBands(int bands);

    // The colour of band `band` of `bands`, top band first.
    static QColor bandColor(const QColor& from, const QColor& to, int band, int bands);

signals:
    void mousePressed();
    void mouseReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor m_color = colours::clSkyBlue;
    QColor m_colorTo = colours::clNavy;
    int m_bands = 128;
};

} // namespace yelkora

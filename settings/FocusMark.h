// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Where the keyboard is: every control of the panel that takes the focus marks the part the
// keys act on (a slider's thumb, a check glyph, the chosen radio item, a button's face, a
// switch's track) with the same band of warm gold laid along that part's dark edge. The dark
// edge carries it over the pale sky, the gold over the dark needles, and no other part of the
// panel uses the colour.
#pragma once

#include <QPainter>
#include <QPainterPath>

namespace yelkora::focusmark {

inline constexpr QColor kBand{255, 184, 28};
inline constexpr double kBandWidth = 2.0;

// Strokes `outline` with the band; `width` wider than the band when the part drawn over it
// afterwards hides half of it.
inline void draw(QPainter& painter, const QPainterPath& outline, double width = kBandWidth) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.strokePath(outline, QPen(kBand, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.restore();
}

inline void drawRounded(QPainter& painter, const QRectF& rect, double radius) {
    QPainterPath outline;
    outline.addRoundedRect(rect, radius, radius);
    draw(painter, outline);
}

} // namespace yelkora::focusmark

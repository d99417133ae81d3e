// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The small glyph face that the check box and the radio group draw alike: a white to pale
// blue fill that sinks while pressed, inside a blue rim that turns orange under the pointer
// and grey when the control is disabled.
#pragma once

#include "WindowColours.h"

#include <QBrush>
#include <QLinearGradient>
#include <QPen>
#include <QRectF>

namespace yelkora::officeglyph {

inline constexpr QColor kRim{28, 81, 128};
inline constexpr QColor kRimHot{230, 139, 44};
inline constexpr QColor kFaceTop{255, 255, 255};
inline constexpr QColor kFaceBottom{218, 230, 244};

inline QBrush face(const QRectF& glyph, bool pressed) {
    QLinearGradient fill(glyph.topLeft(), glyph.bottomLeft());
    fill.setColorAt(0, kFaceTop);
    fill.setColorAt(1, pressed ? kFaceBottom.darker(112) : kFaceBottom);
    return fill;
}

inline QPen rim(bool enabled, bool hot) {
    return QPen(!enabled ? colours::clGray : hot ? kRimHot : kRim, 1);
}

} // namespace yelkora::officeglyph

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaptionLabel.h"

#include <QMouseEvent>

namespace yelkora {

// A click counts only when the left button is released inside the label, so dragging out before
// letting go cancels it.
CaptionLabel::CaptionLabel(QWidget* parent) : QLabel(parent) {}

void CaptionLabel::setText(const QString& text) {
    QLabel::setText(text);
    if (m_autoSize)
        adjustSize();
}

void CaptionLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    // The base handler still runs after the signal, whether or not a click was counted.
    QLabel::mouseReleaseEvent(event);
}

} // namespace yelkora

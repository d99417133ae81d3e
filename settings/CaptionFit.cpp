// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaptionFit.h"

#include <algorithm>
#include <QFontMetricsF>

namespace yelkora {

namespace {

constexpr int kSmallestPixels = 8;

} // namespace

double captionWidth(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right());
}

QFont fitCaption(const QFont& declared, const QString& text, int room) {
    QFont font = declared;
    const auto fits = [&] {
        return captionWidth(font, text) <= room;
    };
    if (text.isEmpty() || room <= 0 || fits())
        return font;
    for (int stretch = QFont::Unstretched - 1; stretch >= kNarrowestStretch; --stretch) {
        font.setStretch(stretch);
        if (fits())
            return font;
    }
    for (int pixels = declared.pixelSize() - 1; pixels >= kSmallestPixels; --pixels) {
        font.setPixelSize(pixels);
        if (fits())
            return font;
    }
    return font;
}

const QFont& CaptionFit::font(const QFont& declared, const QString& text, int room) {
    if (room != m_room || text != m_text || declared != m_declared) {
        m_declared = declared;
        m_text = text;
        m_room = room;
        m_fitted = fitCaption(declared, text, room);
    }
    return m_fitted;
}

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaptionFit.h"

#include <algorithm>
#include <cmath>
#include <QFontMetricsF>

namespace yelkora {

// How far the text's ink reaches left of its origin, rounded up to whole pixels, and 0 when
// nothing overhangs (left -1.3 gives 2).
int captionInset(const QFont& font, const QString& text) {
    return int(std::ceil(std::max(0.0, -QFontMetricsF(font).boundingRect(text).left())));
}

// The larger of advance and ink right edge lets an overhanging last glyph count, and the inset
// adds any left overhang.
double captionWidth(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    return captionInset(font, text) +
           std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right());
}

QFont fitCaption(const QFont& declared, const QString& text, int room) {
    QFont font = declared;
    if (text.isEmpty() || room <= 0 || declared.pixelSize() <= 0 ||
        captionWidth(font, text) <= room)
        return font;
    // Shrinks one pixel at a time; when even kSmallestCaptionPixels is too wide, the last size
    // tried is kept.
    for (int pixels = declared.pixelSize() - 1; pixels >= kSmallestCaptionPixels; --pixels) {
        font.setPixelSize(pixels);
        if (captionWidth(font, text) <= room)
            return font;
    }
    return font;
}

const QFont& CaptionFit::font(const QFont& declared, const QString& text, int room) {
    // Refits only when room, text or declared font changes; otherwise the cached font is returned.
    if (room != m_room || text != m_text || declared != m_declared) {
        m_declared = declared;
        m_text = text;
        m_room = room;
        m_fitted = fitCaption(declared, text, room);
    }
    return m_fitted;
}

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The room a caption gets. The panel is laid out in fixed pixels around the Russian texts;
// some translations are wider than the room their control has at the declared size. Such a
// caption is set a pixel size smaller, as often as needed, in the same face and weight: never
// condensed, as a stretched face loses the hinting and the spacing the desktop gives it.
#pragma once

#include <QFont>
#include <QString>

namespace yelkora {

// Smaller than this the letters stop being readable.
inline constexpr int kSmallestCaptionPixels = 8;

// The font `text` is drawn with in `room` pixels: `declared` when it fits, else the largest
// smaller pixel size of it that fits (at the smallest, whatever it covers). The stretch,
// letter spacing, kerning and hinting stay as declared.
QFont fitCaption(const QFont& declared, const QString& text, int room);

// How far the ink of `text` in `font` reaches left of the pen's start, in whole pixels: a
// bold face made from a regular one spreads every stroke, a first upright stroke included.
int captionInset(const QFont& font, const QString& text);
// The width `text` covers in `font` from `captionInset` on: its advance, or its ink where a
// glyph overhangs.
double captionWidth(const QFont& font, const QString& text);

// Remembers the last fit, so a control repainting the same caption measures nothing.
class CaptionFit {
public:
    const QFont& font(const QFont& declared, const QString& text, int room);

private:
    QFont m_declared;
    QString m_text;
    int m_room = -1;
    QFont m_fitted;
};

} // namespace yelkora

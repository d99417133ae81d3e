// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The room a caption gets. The panel is laid out in fixed pixels around the Russian texts;
// some translations are wider than the room their control has, with the declared font at its
// true width ("Па-над усімі вокнамі" needs 120 pixels of text where a check box leaves 101).
// Such a caption is set condensed instead of being cut off: the face, height and weight stay,
// the letters narrow just as much as needed. Only when even the narrowest setting is too wide
// does the size come down.
#pragma once

#include <QFont>
#include <QString>

namespace yelkora {

// Narrower than this the letters stop reading as the panel's face.
inline constexpr int kNarrowestStretch = 80;

// The font `text` is drawn with in `room` pixels: `declared` when it fits, else the least
// condensed (then smaller) setting of it that fits.
QFont fitCaption(const QFont& declared, const QString& text, int room);

// The width `text` covers in `font`: its advance, or its ink where a glyph overhangs.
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

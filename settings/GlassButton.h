// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A rounded glass-look push button: its back colour at half opacity over a frosted face, a
// white shine fading down its upper part, a light outer and a dark inner border, and a glow
// from the centre while it is held down. The frost hides whatever lies behind the button,
// so busy art under it cannot stain the glass; the face looks as it would over clear sky.
// Enter, Return and Space press the button that has the keyboard.
#pragma once

#include "CaptionFit.h"
#include "WindowColours.h"

#include <QAbstractButton>

namespace yelkora {

class GlassButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QColor backColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QColor outerBorderColor READ outerBorderColor WRITE setOuterBorderColor)
    Q_PROPERTY(QColor innerBorderColor READ innerBorderColor WRITE setInnerBorderColor)
    Q_PROPERTY(QColor shineColor READ shineColor WRITE setShineColor)
    Q_PROPERTY(QColor glowColor READ glowColor WRITE setGlowColor)
    Q_PROPERTY(QColor frostColor READ frostColor WRITE setFrostColor)
    Q_PROPERTY(int cornerRadius READ cornerRadius WRITE setCornerRadius)

public:
    explicit GlassButton(QWidget* parent = nullptr);

    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor& color);
    QColor outerBorderColor() const { return m_outerBorderColor; }
    void setOuterBorderColor(const QColor& color);
    QColor innerBorderColor() const { return m_innerBorderColor; }
    void setInnerBorderColor(const QColor& color);
    QColor shineColor() const { return m_shineColor; }
    void setShineColor(const QColor& color);
    QColor glowColor() const { return m_glowColor; }
    void setGlowColor(const QColor& color);
    QColor frostColor() const { return m_frostColor; }
    void setFrostColor(const QColor& color);
    int cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(int radius);

    // Where the caption is written, and the font it is written in there.
    QRect captionRect() const;
    QFont captionFont() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor m_backColor = colours::clBlack;
    QColor m_outerBorderColor = colours::clWhite;
    QColor m_innerBorderColor = colours::clBlack;
    QColor m_shineColor = colours::clWhite;
    QColor m_glowColor{141, 189, 255};
    QColor m_frostColor{230, 240, 250};
    int m_cornerRadius = 4;
    bool m_hovered = false;
    mutable CaptionFit m_fit;
};

} // namespace yelkora

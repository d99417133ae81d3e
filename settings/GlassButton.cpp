// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlassButton.h"

#include "FocusMark.h"

#include <algorithm>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace yelkora {

namespace {

// Alphas run from 0 to 255; the back colour goes over the opaque frost at 128, so the frost shows
// through it by about half.
constexpr int kBackAlpha = 128;       // the back colour at half opacity
constexpr int kShineTopAlpha = 190;   // the shine at the top edge ...
constexpr int kShineHoverAlpha = 230; // ... a little brighter under the pointer
// For a 40-pixel tall button the inner face is 37 pixels high, so the shine covers its top 37 ×
// 0.48 = 17.76 pixels.
constexpr double kShineDepth = 0.48;  // how far down the shine reaches, of the height
constexpr int kGlowAlpha = 220;
// A 100-pixel wide button leaves its caption 92 pixels, the room the fit works with.
constexpr int kCaptionPadding = 4; // the caption keeps clear of the borders

// The colour is taken by value, so the stored member colours keep their own alpha.
QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

} // namespace

GlassButton::GlassButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void GlassButton::setBackColor(const QColor& color) {
    m_backColor = color;
    update();
}

void GlassButton::setOuterBorderColor(const QColor& color) {
    m_outerBorderColor = color;
    update();
}

void GlassButton::setInnerBorderColor(const QColor& color) {
    m_innerBorderColor = color;
    update();
}

void GlassButton::setShineColor(const QColor& color) {
    m_shineColor = color;
    update();
}

void GlassButton::setGlowColor(const QColor& color) {
    m_glowColor = color;
    update();
}

void GlassButton::setFrostColor(const QColor& color) {
    m_frostColor = color;
    update();
}

void GlassButton::setCornerRadius(int radius) {
    // A negative radius becomes 0, which gives square corners.
    m_cornerRadius = std::max(0, radius);
    update();
}

QRect GlassButton::captionRect() const {
    return rect().adjusted(kCaptionPadding, 0, -kCaptionPadding, 0);
}

// CaptionFit keeps the last result, so repaints with the same font, text and width do not measure
// the caption again.
QFont GlassButton::captionFont() const {
    return m_fit.font(font(), text(), captionRect().width());
}

QSize GlassButton::sizeHint() const {
    // Measured in the declared font, not the fitted one: 12 pixels of margin on each side and 8
    // above and below, and never less than 40 pixels high.
    const QSize caption = fontMetrics().size(Qt::TextSingleLine, text());
    return QSize(caption.width() + 24, std::max(caption.height() + 16, 40));
}

void GlassButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double r = m_cornerRadius;
    // Inset by half a pixel so the 1-pixel outer border lies on pixel centres; the inner border
    // sits one pixel further in.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QRectF inner = outer.adjusted(1, 1, -1, -1);

    QPainterPath body;
    // The radius is one less than the outer border's so the corners stay concentric; it is clamped
    // so a radius of 0 never goes negative.
    body.addRoundedRect(inner, std::max(0.0, r - 1), std::max(0.0, r - 1));
    painter.fillPath(body, m_frostColor);
    painter.fillPath(body, withAlpha(m_backColor, kBackAlpha));

    painter.save();
    // Clipping to the body keeps the glow and the shine inside the rounded corners.
    painter.setClipPath(body);
    if (isDown()) {
        // The radius is 0.62 of the longer side. For a 97 × 37 face that is about 60 pixels, more
        // than the 52 pixels from the centre to a corner, so the glow has not quite faded where it
        // meets the corners.
        QRadialGradient glow(inner.center(), std::max(inner.width(), inner.height()) * 0.62);
        glow.setColorAt(0, withAlpha(m_glowColor, kGlowAlpha));
        glow.setColorAt(0.55, withAlpha(m_glowColor, kGlowAlpha / 3));
        glow.setColorAt(1, withAlpha(m_glowColor, 0));
        painter.fillRect(inner, glow);
    }
    const QRectF shine(inner.left(), inner.top(), inner.width(), inner.height() * kShineDepth);
    QLinearGradient fade(shine.topLeft(), shine.bottomLeft());
    fade.setColorAt(0, withAlpha(m_shineColor, m_hovered ? kShineHoverAlpha : kShineTopAlpha));
    // While held down the shine's lower edge is dimmer (10 against 40), so the pressed face looks
    // duller.
    fade.setColorAt(1, withAlpha(m_shineColor, isDown() ? 10 : 40));
    QPainterPath shinePath;
    // The shine is inset one pixel at the top and sides and runs flush at its bottom edge.
    shinePath.addRoundedRect(shine.adjusted(1, 1, -1, 0), std::max(0.0, r - 2),
                             std::max(0.0, r - 2));
    painter.fillPath(shinePath, fade);
    painter.restore();

    // The borders are stroked after the fills so neither the glow nor the shine covers them.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_innerBorderColor, 1));
    painter.drawRoundedRect(inner, std::max(0.0, r - 1), std::max(0.0, r - 1));
    painter.setPen(QPen(m_outerBorderColor, 1));
    painter.drawRoundedRect(outer, r, r);
    // The button fills its whole box, so the mark lies inside, along the dark inner border.
    if (hasFocus())
        focusmark::drawRounded(painter, inner.adjusted(1.5, 1.5, -1.5, -1.5), std::max(0.0, r - 2));

    // The caption is drawn last, so it lies over the focus mark.
    painter.setFont(captionFont());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    // The caption drops one pixel while the button is held, to match the sunken glow.
    painter.drawText(captionRect().translated(0, isDown() ? 1 : 0), Qt::AlignCenter, text());
}

void GlassButton::keyPressEvent(QKeyEvent* event) {
    // Return and Enter click once on the first press, and auto-repeats are ignored. Space and all
    // other keys go to the base class.
    if (!event->isAutoRepeat() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        click();
    else
        QAbstractButton::keyPressEvent(event);
}

void GlassButton::enterEvent(QEnterEvent* event) {
    // Hovering only brightens the top of the shine.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void GlassButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "OfficeCheckBox.h"

#include "FocusMark.h"
#include "OfficeGlyph.h"
#include "WindowColours.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace yelkora {

namespace {

// The glyph is a 13-pixel square starting at x = 1, so its right edge is x = 13 and the caption
// starts 5 pixels after it, at x = 19.
constexpr int kGlyphSize = 13;
constexpr int kGlyphLeft = 1;
constexpr int kTextGap = 5;
constexpr QColor kCheck = colours::clNavy;
constexpr QColor kDisabled = colours::clGray;

} // namespace

OfficeCheckBox::OfficeCheckBox(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void OfficeCheckBox::setChecked(bool checked) {
    if (checked != m_checked) {
        m_checked = checked;
        update();
    }
}

void OfficeCheckBox::setText(const QString& text) {
    m_text = text;
    update();
}

void OfficeCheckBox::setFocusRect(bool on) {
    m_focusRect = on;
    update();
}

QRect OfficeCheckBox::glyphRect() const {
    // The glyph is centred vertically: in a 20-pixel tall box its top is (20 − 13) / 2 = 3.
    return QRect(kGlyphLeft, (height() - kGlyphSize) / 2, kGlyphSize, kGlyphSize);
}

QRect OfficeCheckBox::captionRect() const {
    // The caption takes all the width right of the glyph: 200 − 19 = 181 pixels in a 200-pixel
    // wide box.
    const int left = glyphRect().right() + 1 + kTextGap;
    return QRect(left, 0, width() - left, height());
}

QFont OfficeCheckBox::captionFont() const {
    return m_fit.font(font(), m_text, captionRect().width());
}

QSize OfficeCheckBox::sizeHint() const {
    // The hint measures the caption in the declared font, leaves 2 pixels of slack and keeps a
    // fixed height of 20.
    return QSize(kGlyphLeft + kGlyphSize + kTextGap + fontMetrics().horizontalAdvance(m_text) + 2,
                 20);
}

void OfficeCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    // The half-pixel inset puts the 1-pixel rim on pixel centres: a 12 × 12 square from x = 1.5.
    const QRectF glyph = QRectF(glyphRect()).adjusted(0.5, 0.5, -0.5, -0.5);

    // The band runs one pixel outside the glyph's edge and is drawn first, so the glyph painted
    // over it hides its inner part.
    if (hasFocus())
        focusmark::drawRounded(painter, glyph.adjusted(-1, -1, 1, 1), 2.5);
    painter.setBrush(officeglyph::face(glyph, m_pressed));
    painter.setPen(officeglyph::rim(enabled, m_hovered));
    painter.drawRoundedRect(glyph, 1.5, 1.5);

    if (m_checked) {
        QPainterPath tick;
        // The tick is a two-stroke path laid out from the glyph's edges, so it moves with the
        // glyph when the height changes.
        tick.moveTo(glyph.left() + 2.5, glyph.center().y() + 0.5);
        tick.lineTo(glyph.left() + 5.2, glyph.bottom() - 3);
        tick.lineTo(glyph.right() - 2.5, glyph.top() + 3);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(
            QPen(enabled ? kCheck : kDisabled, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
    }

    const QFont font = captionFont();
    // The text is shifted right by how far its ink reaches left of the pen, so an emboldened first
    // stroke starts at the caption's edge.
    const QRect text = captionRect().adjusted(captionInset(font, m_text), 0, 0, 0);
    painter.setFont(font);
    painter.setPen(enabled ? palette().color(QPalette::WindowText) : kDisabled);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, m_text);
    if (m_focusRect && hasFocus()) {
        // The dotted rectangle follows the text as drawn, with a small margin, and is clipped so
        // it stays inside the widget.
        const QRect used = painter.boundingRect(text, Qt::AlignLeft | Qt::AlignVCenter, m_text);
        // Antialiasing is turned off so the 1-pixel dotted line stays crisp.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        painter.drawRect(used.adjusted(-2, -1, 1, 0).intersected(rect().adjusted(0, 0, -1, -1)));
    }
}

void OfficeCheckBox::userToggle() {
    // State changes made here bypass setChecked; this is the only place that emits clicked.
    m_checked = !m_checked;
    update();
    emit clicked();
}

void OfficeCheckBox::mousePressEvent(QMouseEvent* event) {
    // A press with any other button clears the pressed state, so the following release does not
    // toggle.
    m_pressed = event->button() == Qt::LeftButton;
    update();
}

void OfficeCheckBox::mouseReleaseEvent(QMouseEvent* event) {
    // A toggle needs a left press followed by a left release inside the box; releasing outside
    // only clears the pressed look.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    update();
    if (click)
        userToggle();
}

void OfficeCheckBox::keyPressEvent(QKeyEvent* event) {
    // Space toggles; other keys go to the base class so focus keys still work.
    if (event->key() == Qt::Key_Space)
        userToggle();
    else
        QWidget::keyPressEvent(event);
}

void OfficeCheckBox::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void OfficeCheckBox::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void OfficeCheckBox::changeEvent(QEvent* event) {
    // A font change only needs a repaint: the fit is keyed on the font, so the next paint fits the
    // caption again.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace yelkora

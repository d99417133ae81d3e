// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackBar.h"

#include "FocusMark.h"
#include "WindowColours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>

namespace yelkora {

namespace {

struct ThumbColours {
    QColor color, colorTo;   // upper half, top to middle
    QColor mirror, mirrorTo; // lower half, rim to the tip's centre
    QColor border;
};

// clang-format off
constexpr std::array<ThumbColours, 3> kThumbLooks{{
    //  color            colorTo          mirror           mirrorTo         border
    {{200, 219, 238}, {201, 221, 246}, {192, 212, 237}, {208, 225, 247}, { 64, 111, 157}}, // normal
    {{255, 253, 235}, {255, 236, 172}, {255, 218,  89}, {255, 233, 164}, {219, 206, 153}}, // hover
    {{241, 175, 118}, {243, 144,  65}, {241, 114,  14}, {253, 159,  76}, {123, 102,  69}}, // pressed
}};
// clang-format on

constexpr QColor kGrooveBorder{116, 150, 194};
constexpr QColor kGrooveFrom = colours::clWhite;
constexpr QColor kGrooveTo = colours::clBlack;
constexpr QColor kTicks = colours::clBlack;
constexpr QColor kDisabled = colours::clBlack;

// Vertical layout of the 26-pixel control: the thumb's body, its point and the ticks under it.
constexpr int kThumbHalfWidth = 5;
constexpr int kThumbTop = 2;
constexpr int kThumbShoulder = 13;
constexpr int kThumbTip = 19;
constexpr int kGrooveTop = 5;
constexpr int kGrooveHeight = 5;
constexpr int kTickTop = 21;
constexpr int kTickBottom = 24;
// The thumb's centre never comes closer to an edge than this, so it is always whole.
constexpr int kTrackMargin = kThumbHalfWidth + 2;
constexpr int kMinTickSpacing = 3;
// How far below the point it is given a tooltip lands on X11, and the width of the arrow
// pointer, which the hover hint keeps clear of.
constexpr int kTooltipDrop = 16;
constexpr int kPointerWidth = 12;

int trackLeft() {
    return kTrackMargin;
}

} // namespace

TrackBar::TrackBar(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::WheelFocus);
    setAttribute(Qt::WA_Hover);
}

void TrackBar::setMin(int min) {
    m_min = min;
    m_max = std::max(m_max, m_min);
    clampPosition();
    update();
}

void TrackBar::setMax(int max) {
    m_max = max;
    m_min = std::min(m_min, m_max);
    clampPosition();
    update();
}

void TrackBar::setPosition(int position) {
    position = std::clamp(position, m_min, m_max);
    if (position == m_position)
        return;
    m_position = position;
    update();
    emit changed(m_position);
}

void TrackBar::clampPosition() {
    setPosition(m_position);
}

void TrackBar::setTickStep(int step) {
    m_tickStep = step;
    update();
}

void TrackBar::setHoverHint(bool on) {
    m_hoverHint = on;
}

TrackBar::ThumbLook TrackBar::thumbLook() const {
    if (m_dragging)
        return ThumbLook::Pressed;
    return m_hovered ? ThumbLook::Hover : ThumbLook::Normal;
}

int TrackBar::thumbCentre(int position) const {
    const int span = width() - 1 - 2 * kTrackMargin;
    if (m_max == m_min || span <= 0)
        return trackLeft();
    const double f = double(std::clamp(position, m_min, m_max) - m_min) / (m_max - m_min);
    return trackLeft() + int(std::lround(f * span));
}

int TrackBar::positionAt(int x) const {
    const int span = width() - 1 - 2 * kTrackMargin;
    if (m_max == m_min || span <= 0)
        return m_min;
    const double f = double(x - trackLeft()) / span;
    return std::clamp(m_min + int(std::lround(f * (m_max - m_min))), m_min, m_max);
}

QRect TrackBar::thumbRect() const {
    const int cx = thumbCentre(m_position);
    return QRect(cx - kThumbHalfWidth, kThumbTop, 2 * kThumbHalfWidth + 1,
                 kThumbTip - kThumbTop + 1);
}

QSize TrackBar::sizeHint() const {
    return QSize(185, 26);
}

void TrackBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();

    // Groove: reaches a little past the thumb's travel at both ends.
    const QRectF groove(trackLeft() - 4 + 0.5, kGrooveTop + 0.5, width() - 2 * trackLeft() + 7,
                        kGrooveHeight);
    if (enabled) {
        QLinearGradient fill(groove.topLeft(), groove.topRight());
        fill.setColorAt(0, kGrooveFrom);
        fill.setColorAt(1, kGrooveTo);
        painter.setBrush(fill);
        painter.setPen(QPen(kGrooveBorder, 1));
    } else {
        painter.setBrush(kDisabled);
        painter.setPen(QPen(kDisabled, 1));
    }
    painter.drawRoundedRect(groove, 2, 2);

    // Ticks every tickStep from the minimum, and one at the maximum.
    if (m_tickStep > 0 && m_max > m_min) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(enabled ? kTicks : kDisabled);
        int lastX = -kMinTickSpacing;
        const auto tick = [&](int value) {
            const int x = thumbCentre(value);
            if (x - lastX >= kMinTickSpacing)
                painter.drawLine(x, kTickTop, x, kTickBottom);
            lastX = x;
        };
        for (long long v = m_min; v < m_max; v += m_tickStep)
            tick(int(v));
        tick(m_max);
        painter.setRenderHint(QPainter::Antialiasing);
    }

    // Thumb: a rounded block with a point downwards to the ticks.
    const double cx = thumbCentre(m_position) + 0.5;
    const double l = cx - kThumbHalfWidth, r = cx + kThumbHalfWidth;
    const double top = kThumbTop + 0.5, shoulder = kThumbShoulder + 0.5, tip = kThumbTip + 0.5;
    QPainterPath thumb;
    thumb.moveTo(l, top + 2);
    thumb.quadTo(l, top, l + 2, top);
    thumb.lineTo(r - 2, top);
    thumb.quadTo(r, top, r, top + 2);
    thumb.lineTo(r, shoulder);
    thumb.lineTo(cx, tip);
    thumb.lineTo(l, shoulder);
    thumb.closeSubpath();

    if (!enabled) {
        painter.fillPath(thumb, kDisabled);
        return;
    }
    // The keys move the thumb, so the mark goes round it; the thumb covers its inner half.
    if (hasFocus())
        focusmark::draw(painter, thumb, 2 * focusmark::kBandWidth);
    const ThumbColours& look = kThumbLooks[std::size_t(thumbLook())];
    const double middle = (top + shoulder) / 2;
    painter.save();
    painter.setClipPath(thumb);
    QLinearGradient upper(0, top, 0, middle);
    upper.setColorAt(0, look.color);
    upper.setColorAt(1, look.colorTo);
    painter.fillRect(QRectF(l, top, r - l, middle - top), upper);
    QRadialGradient lower(QPointF(cx, tip), tip - middle + 2);
    lower.setColorAt(0, look.mirrorTo);
    lower.setColorAt(1, look.mirror);
    painter.fillRect(QRectF(l, middle, r - l, tip - middle), lower);
    painter.restore();
    // A faint inner light line gives the thumb its glassy edge.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 110), 1));
    painter.drawLine(QPointF(l + 1.5, top + 1.5), QPointF(r - 1.5, top + 1.5));
    painter.setPen(QPen(look.border, 1));
    painter.drawPath(thumb);
}

void TrackBar::showHint(int x, int value) {
    // The tooltip lands a little below and right of the point it is given; aim it so the
    // number sits right of x at the thumb's height. The panel stacks its sliders closely, so
    // a hint any lower would cover the thumb of the slider below.
    QToolTip::showText(mapToGlobal(QPoint(x, kThumbTop - kTooltipDrop)), QString::number(value),
                       this);
}

void TrackBar::showDragHint() {
    showHint(thumbRect().right() + 2, m_position);
}

void TrackBar::setHovered(bool hovered) {
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
}

void TrackBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int x = event->position().toPoint().x();
    if (thumbRect().adjusted(-1, -1, 1, 1).contains(event->position().toPoint())) {
        m_grabOffset = x - thumbCentre(m_position);
    } else {
        m_grabOffset = 0;
        setPosition(positionAt(x));
    }
    m_dragging = true;
    update();
    showDragHint();
}

void TrackBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (m_dragging) {
        setPosition(positionAt(at.x() - m_grabOffset));
        showDragHint();
        return;
    }
    setHovered(thumbRect().contains(at));
    if (m_hoverHint)
        showHint(at.x() + kPointerWidth, positionAt(at.x()));
}

void TrackBar::settle() {
    m_keyChangePending = false;
    emit settled();
}

void TrackBar::mouseReleaseEvent(QMouseEvent* event) {
    // The release makes the listeners take the position, key changes included.
    m_keyChangePending = false;
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        QToolTip::hideText();
        setHovered(thumbRect().contains(event->position().toPoint()));
        update();
    }
    emit mouseReleased();
}

void TrackBar::wheelEvent(QWheelEvent* event) {
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) {
        event->ignore();
        return;
    }
    const int before = m_position;
    setPosition(m_position + notches);
    event->accept();
    // A notch has no release to wait for.
    if (m_position != before)
        settle();
}

void TrackBar::keyPressEvent(QKeyEvent* event) {
    const int before = m_position;
    const int page = std::max(1, (m_max - m_min) / 10);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        setPosition(m_position - 1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        setPosition(m_position + 1);
        break;
    case Qt::Key_PageDown:
        setPosition(m_position - page);
        break;
    case Qt::Key_PageUp:
        setPosition(m_position + page);
        break;
    case Qt::Key_Home:
        setPosition(m_min);
        break;
    case Qt::Key_End:
        setPosition(m_max);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
    if (m_position != before)
        m_keyChangePending = true;
}

void TrackBar::keyReleaseEvent(QKeyEvent* event) {
    // A held key repeats its press and release; only the last release ends the change.
    if (m_keyChangePending && !event->isAutoRepeat())
        settle();
    QWidget::keyReleaseEvent(event);
}

void TrackBar::focusOutEvent(QFocusEvent* event) {
    // The key's release will go to another control, or to another window.
    if (m_keyChangePending)
        settle();
    QWidget::focusOutEvent(event);
}

void TrackBar::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

void TrackBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToggleSwitch.h"

#include "FocusMark.h"
#include "WindowColours.h"

#include <algorithm>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace yelkora {

namespace {

constexpr int kSwitchWidth = 38;
constexpr int kSwitchHeight = 20;
constexpr int kFrameWidth = 2;
constexpr int kThumbWidth = 14;
constexpr int kThumbInset = 3;
constexpr int kCaptionGap = 4;
constexpr QColor kFrame = colours::clNavy;
constexpr QColor kThumb = colours::clNavy;
constexpr QColor kDisabled = colours::clGray;

} // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QWidget(parent) {
    // Strong focus lets both Tab and a click give the switch the keyboard, which `keyPressEvent`
    // needs before Space can flip it.
    setFocusPolicy(Qt::StrongFocus);
}

// Returning on an unchanged state means setting the same state twice raises `clicked` once. The
// repaint is queued before the signal, so slots that read `state()` see the new value.
void ToggleSwitch::setState(State state) {
    if (state == m_state)
        return;
    m_state = state;
    update();
    emit clicked();
}

void ToggleSwitch::toggle() {
    setState(isOn() ? State::Off : State::On);
}

void ToggleSwitch::setOnCaption(const QString& caption) {
    m_onCaption = caption;
    widenToCaptions();
    update();
}

void ToggleSwitch::setOffCaption(const QString& caption) {
    m_offCaption = caption;
    widenToCaptions();
    update();
}

// `m_widenedTo` starts at -1, so the first call always takes the current width as the laid-out
// one. For example, a layout width of 60 with captions 20 and 30 pixels wide gives needed =
// 38+4+30+1 = 73, so the switch grows to 73. A later call finds width 73 equal to `m_widenedTo`
// and keeps 60 as the base, so shorter captions can shrink it back to 60, never below.
void ToggleSwitch::widenToCaptions() {
    // Captions are usually set before the panel is first shown: measured in the font the
    // style sheet has not yet given the switch, they would widen it over its neighbour.
    ensurePolished();
    // A width this switch did not give itself was given by its layout.
    if (width() != m_widenedTo)
        m_laidOutWidth = width();
    const QFontMetrics metrics(font());
    const int needed =
        kSwitchWidth + kCaptionGap +
        std::max(metrics.horizontalAdvance(m_onCaption), metrics.horizontalAdvance(m_offCaption)) +
        1;
    m_widenedTo = std::max(m_laidOutWidth, needed);
    if (width() != m_widenedTo)
        resize(m_widenedTo, height());
}

QRect ToggleSwitch::switchRect() const {
    // The track is centred vertically with integer division. A height of 25 puts its top at 2.
    return QRect(0, (height() - kSwitchHeight) / 2, kSwitchWidth, kSwitchHeight);
}

// On the 38-by-20 track, the thumb's left edge is 3 when off and 37+1-3-14 = 21 when on, so both
// ends keep a 3-pixel gap. Its height is 20-6 = 14.
QRect ToggleSwitch::thumbRect() const {
    const QRect track = switchRect();
    const int left =
        isOn() ? track.right() + 1 - kThumbInset - kThumbWidth : track.left() + kThumbInset;
    return QRect(left, track.top() + kThumbInset, kThumbWidth, kSwitchHeight - 2 * kThumbInset);
}

QRect ToggleSwitch::captionRect() const {
    // The caption starts at 37+1+4 = 42 and runs to the control's right edge.
    const int left = switchRect().right() + 1 + kCaptionGap;
    return QRect(left, 0, width() - left, height());
}

QSize ToggleSwitch::sizeHint() const {
    return QSize(60, kSwitchHeight);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool enabled = isEnabled();
    const QRect track = switchRect();
    painter.fillRect(track, enabled ? kFrame : kDisabled);
    painter.fillRect(track.adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth),
                     palette().color(QPalette::Button));
    // The track fills the control's height, so the mark runs along the inside of its frame.
    if (hasFocus())
        focusmark::drawRounded(painter, QRectF(track).adjusted(3, 3, -3, -3), 0.5);
    painter.fillRect(thumbRect(), enabled ? kThumb : kDisabled);

    painter.setFont(font());
    painter.setPen(enabled ? palette().color(QPalette::WindowText) : kDisabled);
    painter.drawText(captionRect(), Qt::AlignLeft | Qt::AlignVCenter, caption());
}

void ToggleSwitch::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
}

// A click counts only when the left button went down and came up inside the widget. Dragging out
// before release cancels it.
void ToggleSwitch::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        toggle();
}

// Other keys go to QWidget, so Tab and the rest keep their usual handling.
void ToggleSwitch::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space)
        toggle();
    else
        QWidget::keyPressEvent(event);
}

// A new font changes caption widths, so the width is worked out again before repainting.
void ToggleSwitch::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        widenToCaptions();
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "OfficeRadioGroup.h"

#include "FocusMark.h"
#include "OfficeGlyph.h"
#include "WindowColours.h"

#include <algorithm>
#include <cmath>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace yelkora {

namespace {

// The frame lines lie at x = 0 and x = 2, so items are inset by 3 pixels and the glyph's offset is
// counted from that inset.
constexpr int kCaptionLeft = 8;
constexpr int kCaptionPadding = 3;
constexpr int kGlyphSize = 13;
constexpr int kGlyphLeft = 6;
constexpr int kTextGap = 4;
constexpr int kItemsBottomPadding = 4;
constexpr QColor kBorder = colours::clNavy;
constexpr QColor kDotCentre{70, 110, 215};
constexpr QColor kDot = colours::clNavy;
constexpr QColor kDisabled = colours::clGray;

} // namespace

OfficeRadioGroup::OfficeRadioGroup(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

void OfficeRadioGroup::setCaption(const QString& caption) {
    m_caption = caption;
    update();
}

void OfficeRadioGroup::setItems(const QStringList& items) {
    m_items = items;
    // The current index is clamped again, so a shorter list cannot leave it pointing past the last
    // item.
    setItemIndex(m_itemIndex);
    update();
}

void OfficeRadioGroup::setItemIndex(int index) {
    // The index is clamped to -1 .. last. With 3 items, 7 becomes 2 and -5 becomes -1; with no
    // items every index becomes -1.
    m_itemIndex = std::clamp(index, -1, int(m_items.size()) - 1);
    update();
}

int OfficeRadioGroup::captionHeight() const {
    // A face emboldened by the font engine may reach a pixel below the line's descent; the
    // room is that of the deepest letters, so the frame stays put whatever the caption says.
    return std::max(fontMetrics().height(),
                    fontMetrics().boundingRect(QStringLiteral(u"Йgjy")).height());
}

QRect OfficeRadioGroup::itemRect(int index) const {
    if (index < 0 || index >= m_items.size())
        return {};
    // Items start two pixels below the caption's line and stop 4 pixels above the bottom edge.
    const int top = captionHeight() + 2;
    const int bottom = height() - kItemsBottomPadding;
    const int count = int(m_items.size());
    // Integer division hands out the remainder, so the rows tile without gaps. For top = 17,
    // bottom = 100 and 3 items the edges are 17, 44, 72, 100, giving rows 27, 28 and 28 pixels
    // high.
    const int y0 = top + (bottom - top) * index / count;
    const int y1 = top + (bottom - top) * (index + 1) / count;
    return QRect(3, y0, width() - 6, y1 - y0);
}

QRectF OfficeRadioGroup::glyphRect(int index) const {
    const QRect row = itemRect(index);
    // The glyph starts at x = 6.5 with a 12-pixel diameter. It is centred on the row with integer
    // division, then offset by half a pixel so its rim lies on pixel centres.
    return QRectF(row.left() + kGlyphLeft - 3 + 0.5,
                  row.top() + (row.height() - kGlyphSize) / 2 + 0.5, kGlyphSize - 1,
                  kGlyphSize - 1);
}

QRect OfficeRadioGroup::itemTextRect(int index) const {
    const QRect row = itemRect(index);
    if (row.isEmpty())
        return {};
    // With the glyph's right edge at 18.5, the text begins at 18 + 1 + 4 = 23.
    const int left = int(glyphRect(index).right()) + 1 + kTextGap;
    return QRect(left, row.top(), row.right() - left, row.height());
}

QRect OfficeRadioGroup::captionRect() const {
    // The caption sits in a gap of the frame's top line, padded on both sides.
    return QRect(kCaptionLeft, 0, width() - kCaptionLeft - 2 * kCaptionPadding, captionHeight());
}

QFont OfficeRadioGroup::captionFont() const {
    return m_fit.font(font(), m_caption, captionRect().width());
}

int OfficeRadioGroup::itemAt(const QPoint& point) const {
    // Rows do not overlap, so the first hit is the only one; points on the frame or the caption
    // give -1.
    for (int i = 0; i < m_items.size(); ++i)
        if (itemRect(i).contains(point))
            return i;
    return -1;
}

void OfficeRadioGroup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool enabled = isEnabled();
    const QColor text = enabled ? palette().color(QPalette::WindowText) : kDisabled;
    painter.setFont(font());

    // Double frame; its top line passes behind the caption, so the caption's span is left out.
    const QFont caption = captionFont();
    // The frame's top line runs through the middle of the caption's line height.
    const int frameTop = captionHeight() / 2;
    // The gap is cut to the measured width of the fitted caption, rounded up. It extends 3 pixels
    // past each end and reaches frameTop + 3, so it breaks both top lines. An empty caption leaves
    // both lines whole.
    const int captionWidth = int(std::ceil(yelkora::captionWidth(caption, m_caption)));
    const QRect gap(kCaptionLeft - kCaptionPadding, 0,
                    m_caption.isEmpty() ? 0 : captionWidth + 2 * kCaptionPadding, frameTop + 3);
    painter.save();
    QRegion frameArea(rect());
    // Clipping the gap out lets both frames be drawn as whole rectangles.
    painter.setClipRegion(frameArea.subtracted(gap));
    painter.setPen(QPen(enabled ? kBorder : kDisabled, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(0, frameTop, width() - 1, height() - frameTop - 1));
    // The inner frame lies 2 pixels inside the outer one on every side.
    painter.drawRect(QRect(2, frameTop + 2, width() - 5, height() - frameTop - 5));
    painter.restore();

    painter.setPen(text);
    painter.setFont(caption);
    // The caption is shifted right by its ink overhang, as in the check box.
    painter.drawText(captionRect().adjusted(captionInset(caption, m_caption), 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignTop, m_caption);
    // The items are drawn in the declared font; only the caption is fitted.
    painter.setFont(font());

    // Antialiasing is turned on only after the frame, so the frame lines stay sharp.
    painter.setRenderHint(QPainter::Antialiasing);
    // The keys move the choice, so the mark sits on the chosen item, or the first if none is.
    const int focusItem = hasFocus() ? std::max(0, m_itemIndex) : -1;
    for (int i = 0; i < m_items.size(); ++i) {
        const QRectF glyph = glyphRect(i);
        if (i == focusItem)
            focusmark::drawRounded(painter, glyph.adjusted(-1, -1, 1, 1), (kGlyphSize + 1) / 2.0);
        painter.setBrush(officeglyph::face(glyph, i == m_pressedItem));
        painter.setPen(officeglyph::rim(enabled, i == m_hoveredItem));
        painter.drawEllipse(glyph);
        if (i == m_itemIndex) {
            // The gradient's centre is shifted up and left for a highlight, and its 3.6 radius
            // just covers the 3.2 dot.
            QRadialGradient dot(glyph.center() - QPointF(0.8, 0.8), 3.6);
            dot.setColorAt(0, enabled ? kDotCentre : kDisabled.lighter());
            dot.setColorAt(1, enabled ? kDot : kDisabled);
            painter.setBrush(dot);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(glyph.center(), 3.2, 3.2);
        }
        painter.setPen(text);
        painter.drawText(itemTextRect(i), Qt::AlignLeft | Qt::AlignVCenter, m_items[i]);
    }
}

void OfficeRadioGroup::userPick(int index) {
    // Indices out of range are ignored, so no signal is emitted for them.
    if (index < 0 || index >= m_items.size())
        return;
    // Picking the item that is already chosen still emits clicked.
    setItemIndex(index);
    emit clicked();
}

void OfficeRadioGroup::mousePressEvent(QMouseEvent* event) {
    // A press with any other button, or one outside every item, leaves no item pressed.
    m_pressedItem = event->button() == Qt::LeftButton ? itemAt(event->position().toPoint()) : -1;
    update();
}

void OfficeRadioGroup::mouseMoveEvent(QMouseEvent* event) {
    // Mouse tracking is on, so moves arrive without a button held; a repaint happens only when the
    // hovered item changes.
    const int item = itemAt(event->position().toPoint());
    if (item != m_hoveredItem) {
        m_hoveredItem = item;
        update();
    }
}

void OfficeRadioGroup::mouseReleaseEvent(QMouseEvent* event) {
    const int pressed = m_pressedItem;
    m_pressedItem = -1;
    update();
    // A pick needs the left release to land on the same item the press started on.
    if (pressed >= 0 && event->button() == Qt::LeftButton &&
        itemAt(event->position().toPoint()) == pressed)
        userPick(pressed);
}

void OfficeRadioGroup::keyPressEvent(QKeyEvent* event) {
    const int last = int(m_items.size()) - 1;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        // The keys do not wrap around. With no item chosen, Up and Left do nothing, while Down and
        // Right pick the first item; with an empty list, last is -1, so nothing happens.
        if (m_itemIndex > 0)
            userPick(m_itemIndex - 1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        if (m_itemIndex < last)
            userPick(m_itemIndex + 1);
        break;
    default:
        // Other keys, such as Tab, go to the base class.
        QWidget::keyPressEvent(event);
    }
}

void OfficeRadioGroup::leaveEvent(QEvent* event) {
    m_hoveredItem = -1;
    update();
    QWidget::leaveEvent(event);
}

void OfficeRadioGroup::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace yelkora

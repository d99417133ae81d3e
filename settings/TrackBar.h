// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A horizontal slider with an integer range, painted without a background of its own so
// the picture behind it shows through: a white-to-black groove and a pointer-shaped thumb
// in three looks (normal, under the pointer, pressed). While the thumb is dragged a hint
// beside it shows the position; with hoverHint on, the value under the pointer is shown too.
#pragma once

#include <QWidget>

namespace yelkora {

class TrackBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int min READ min WRITE setMin)
    Q_PROPERTY(int max READ max WRITE setMax)
    Q_PROPERTY(int position READ position WRITE setPosition NOTIFY changed)
    Q_PROPERTY(int tickStep READ tickStep WRITE setTickStep)
    Q_PROPERTY(bool hoverHint READ hoverHint WRITE setHoverHint)

public:
    enum class ThumbLook { Normal, Hover, Pressed };

    explicit TrackBar(QWidget* parent = nullptr);

    int min() const { return m_min; }
    int max() const { return m_max; }
    int position() const { return m_position; }
    // A range change moves the position into the new range (raising `changed` if it moves);
    // a maximum below the minimum drags the minimum down with it, and the other way round.
    void setMin(int min);
    void setMax(int max);
    // Kept within min..max; `changed` only when the position really changes.
    void setPosition(int position);

    int tickStep() const { return m_tickStep; }
    void setTickStep(int step);
    bool hoverHint() const { return m_hoverHint; }
    void setHoverHint(bool on);

    ThumbLook thumbLook() const;
    // The position a pointer at x (widget pixels) stands for, and the thumb's centre for a
    // position: the two agree on every integer position.
    int positionAt(int x) const;
    int thumbCentre(int position) const;
    QRect thumbRect() const;

    QSize sizeHint() const override;

signals:
    void changed(int position);
    // The left button was released after a press on the slider (drag or click).
    void mouseReleased();
    // A change made from the keyboard or the wheel is over: the key that made it came up, the
    // slider lost the keyboard while a key was still down, or a wheel notch moved it.
    void settled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void clampPosition();
    // The position hint: `value` right of x, level with the thumb.
    void showHint(int x, int value);
    void showDragHint();
    void setHovered(bool hovered);
    void settle();

    int m_min = 0;
    int m_max = 10;
    int m_position = 0;
    int m_tickStep = 0;
    bool m_hoverHint = false;
    bool m_dragging = false;
    bool m_hovered = false;
    bool m_keyChangePending = false; // moved by a key that has not come up yet
    int m_grabOffset = 0;            // pointer x minus thumb centre when the drag began
};

} // namespace yelkora

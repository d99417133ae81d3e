// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A transparent text label that can size itself to its text and reports a click.
// With autoSize on, every later setText() through this class resizes the label to the
// text; the geometry it was laid out with stands until the first such change, so the
// layout keeps its declared sizes whatever the font's metrics.
// Mouse presses and releases still reach the parent, so a label over a panel does not
// take the panel's clicks away.
#pragma once

#include <QLabel>

namespace yelkora {

class CaptionLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)

public:
    explicit CaptionLabel(QWidget* parent = nullptr);

    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on) { m_autoSize = on; }

    // Hides QLabel::setText so that sizing follows the text.
    void setText(const QString& text);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_autoSize = false;
};

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A group of radio items in one column under a caption, framed by a double line and
// transparent over the picture. The item index stays within -1 (none) .. last item; a pick
// by the user raises `clicked`, setting the index from code raises nothing.
#pragma once

#include "CaptionFit.h"

#include <QStringList>
#include <QWidget>

namespace yelkora {

class OfficeRadioGroup : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex)

public:
    explicit OfficeRadioGroup(QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    QStringList items() const { return m_items; }
    void setItems(const QStringList& items);
    int itemIndex() const { return m_itemIndex; }
    void setItemIndex(int index);

    // Where item `index` is drawn (its glyph and text); empty for no such item.
    QRect itemRect(int index) const;
    int itemAt(const QPoint& point) const;
    // Where the group's caption is written, and the font it is written in there.
    QRect captionRect() const;
    QFont captionFont() const;
    // Where item `index`'s text is written.
    QRect itemTextRect(int index) const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int captionHeight() const;
    QRectF glyphRect(int index) const;
    void userPick(int index);

    QString m_caption;
    QStringList m_items;
    int m_itemIndex = -1;
    int m_pressedItem = -1;
    int m_hoveredItem = -1;
    mutable CaptionFit m_fit;
};

} // namespace yelkora

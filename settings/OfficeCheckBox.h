// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A check box drawn over the picture: a check glyph at the left and the caption to its
// right. Only the user's click raises `clicked`; setting the state from code is silent, so
// restoring a stored choice does not run the handler that a click would.
#pragma once

#include "CaptionFit.h"

#include <QWidget>

namespace yelkora {

class OfficeCheckBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked)
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(bool focusRect READ focusRect WRITE setFocusRect)

public:
    explicit OfficeCheckBox(QWidget* parent = nullptr);

    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);
    QString text() const { return m_text; }
    void setText(const QString& text);
    bool focusRect() const { return m_focusRect; }
    void setFocusRect(bool on);

    QRect glyphRect() const;
    // Where the caption is written, and the font it is written in there.
    QRect captionRect() const;
    QFont captionFont() const;
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void userToggle();

    bool m_checked = false;
    QString m_text;
    bool m_focusRect = true;
    bool m_pressed = false;
    bool m_hovered = false;
    mutable CaptionFit m_fit;
};

} // namespace yelkora

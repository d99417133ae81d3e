// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A two-state switch: a framed track at the left with a block thumb (left off, right on)
// and the caption of the current state beside it. Every state change raises `clicked`,
// whether the user flipped it or code set it, so whatever a switch controls follows it.
// A caption wider than the room beside the switch widens the control, so no state caption
// is ever cut off; it is as wide as its widest caption needs, never below its laid-out width.
#pragma once

#include <QWidget>

namespace yelkora {

class ToggleSwitch : public QWidget {
    Q_OBJECT
    Q_PROPERTY(State state READ state WRITE setState)
    Q_PROPERTY(QString onCaption READ onCaption WRITE setOnCaption)
    Q_PROPERTY(QString offCaption READ offCaption WRITE setOffCaption)

public:
    enum class State { Off, On };
    Q_ENUM(State)

    explicit ToggleSwitch(QWidget* parent = nullptr);

    State state() const { return m_state; }
    bool isOn() const { return m_state == State::On; }
    // Raises `clicked` when the state changes.
    void setState(State state);
    void toggle();

    QString onCaption() const { return m_onCaption; }
    void setOnCaption(const QString& caption);
    QString offCaption() const { return m_offCaption; }
    void setOffCaption(const QString& caption);
    QString caption() const { return isOn() ? m_onCaption : m_offCaption; }

    // The framed track and the thumb inside it for the current state.
    QRect switchRect() const;
    QRect thumbRect() const;
    // Where the state caption is written.
    QRect captionRect() const;

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void widenToCaptions();

    State m_state = State::Off;
    QString m_onCaption = QStringLiteral("On");
    QString m_offCaption = QStringLiteral("Off");
    bool m_pressed = false;
    int m_laidOutWidth = 0; // the width the layout gave it
    int m_widenedTo = -1;   // the width the captions last gave it
};

} // namespace yelkora

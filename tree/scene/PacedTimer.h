// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A repeating timer whose timeout runs once for every interval of real time that has
// passed, not once per platform wake-up: a fade or a turn driven by it keeps its pace in
// seconds when frames are slow, with no backlog (the steps run back to back and the next
// frame shows where they end). A handler that stops the timer ends the run of steps.
#pragma once

#include "TickSchedule.h"

#include <functional>
#include <QPropertyNotifier>
#include <QTimer>

namespace yelkora {

class PacedTimer : public QTimer {
public:
    // Seconds on a steady clock.
    using Clock = std::function<double()>;

    explicit PacedTimer(QObject* parent = nullptr);

    // The clock the steps are counted on; a steady clock of its own by default.
    void setClock(Clock clock);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    Clock m_clock;
    TickSchedule m_schedule{0.0};
    bool m_started = false; // false again whenever the timer is started anew
    QPropertyNotifier m_activeNotifier;
};

} // namespace yelkora

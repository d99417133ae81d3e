// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PacedTimer.h"

#include <memory>
#include <QElapsedTimer>
#include <QTimerEvent>

namespace yelkora {

PacedTimer::PacedTimer(QObject* parent) : QTimer(parent) {
    setTimerType(Qt::PreciseTimer);
    setClock(nullptr);
    // Every start begins a fresh schedule: a pause while the timer was stopped is not made
    // up for.
    m_activeNotifier = bindableActive().addNotifier([this] { m_started = false; });
}

void PacedTimer::setClock(Clock clock) {
    if (!clock) {
        auto elapsed = std::make_shared<QElapsedTimer>();
        elapsed->start();
        clock = [elapsed] {
            return static_cast<double>(elapsed->nsecsElapsed()) * 1e-9;
        };
    }
    m_clock = std::move(clock);
}

void PacedTimer::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timerId()) {
        QTimer::timerEvent(event);
        return;
    }
    const double now = m_clock();
    // The first tick after a start is one step, however late it comes.
    if (!m_started || m_schedule.interval() != interval() * 1e-3) {
        m_schedule = TickSchedule(interval() * 1e-3);
        m_schedule.restart(now - m_schedule.interval());
        m_started = true;
    }
    const int steps = m_schedule.stepsDue(now);
    for (int step = 0; step < steps && isActive() && timerId() == event->timerId(); ++step)
        QTimer::timerEvent(event);
}

} // namespace yelkora

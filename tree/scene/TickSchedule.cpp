// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TickSchedule.h"

#include <algorithm>
#include <cmath>

namespace yelkora {

void TickSchedule::restart(double now) {
    m_last = now;
    m_started = true;
}

int TickSchedule::stepsDue(double now) {
    if (!m_started || m_interval <= 0.0) {
        restart(now);
        return 1;
    }
    const double owed = (now - m_last) / m_interval;
    if (!(owed < kMaxCatchUp + 1)) { // also a clock that is not a number
        restart(now);
        return 1;
    }
    // Rounded, so a timer that fires a little early or late still counts one step per tick.
    const int steps = std::max(1, static_cast<int>(std::lround(owed)));
    m_last += steps * m_interval;
    // A timer that keeps firing early must not run the schedule ahead of the clock, nor a
    // long-late one leave it far behind.
    m_last = std::clamp(m_last, now - m_interval, now + 0.5 * m_interval);
    return steps;
}

} // namespace yelkora

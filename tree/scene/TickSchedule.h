// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The steps a fixed-interval timer owes to real time. A platform timer that fires late
// (the frame before took longer than a tick, the machine is busy) fires once, not once for
// every interval it missed: counting the steps on a clock keeps turning and fading at their
// declared pace in real time, however slow the frames are, and the next frame simply shows
// the latest state.
#pragma once

namespace yelkora {

class TickSchedule {
public:
    // After a longer gap than this many intervals (a suspended machine) the schedule starts
    // afresh instead of running every missed step at once.
    static constexpr int kMaxCatchUp = 100;

    explicit TickSchedule(double intervalSeconds) : m_interval(intervalSeconds) {}

    // The next step is due one interval after `now`.
    void restart(double now);
    // The steps to run for a timer tick at `now`: at least one (the tick itself), more when
    // the timer has fallen behind. Fractions of a step carry over to the next tick.
    int stepsDue(double now);

    double interval() const { return m_interval; }

private:
    double m_interval;
    double m_last = 0.0; // when the last counted step was due
    bool m_started = false;
};

} // namespace yelkora

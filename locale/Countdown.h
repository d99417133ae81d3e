// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The sentence that tells how long is left until the New Year, and its marquee.
#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace yelkora {

// Interface language: 0 English, 1 Russian, 2 Belarusian, 3 Ukrainian.
// Written only by the language switch, and only with 0..3.
extern int CurrentLang;
// The last sentence built, and the tail of it the title strip shows while it scrolls.
extern QString CountdownText;
extern QString MarqueeText;

// What is left until the New Year from the start of the current minute, in wall-clock terms
// (no daylight-saving jumps): months 0..12, days 0..30, hours 0..23, minutes 0..59, never all 0.
struct TimeLeft {
    int months = 0;
    int days = 0;
    int hours = 0;
    int minutes = 0;
    friend bool operator==(const TimeLeft&, const TimeLeft&) = default;
};
TimeLeft timeLeftUntilNewYear(const QDate& date, const QTime& time);

// The sentence for `lang` without touching the globals: a blank, the lead-in, then the
// non-zero parts among months, days, hours and minutes.
QString countdownSentence(int lang, const QDate& date, const QTime& time);

// Builds the sentence for local wall-clock `date` and `time` in CurrentLang, sets
// CountdownText and then MarqueeText to it, and returns it. An invalid date or time builds
// nothing: the globals keep their contents and the last sentence is returned.
QString NewYearCountdown(const QDate& date, const QTime& time);

// One marquee step: drop the first character of MarqueeText, refill it from
// CountdownText when it becomes empty; returns the new MarqueeText.
QString stepMarquee();

} // namespace yelkora

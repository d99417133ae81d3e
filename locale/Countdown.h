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

// Builds the sentence for local wall-clock `date` and `time` in CurrentLang, sets
// CountdownText and then MarqueeText to it, and returns it.
QString NewYearCountdown(const QDate& date, const QTime& time);

// One marquee step: drop the first character of MarqueeText, refill it from
// CountdownText when it becomes empty; returns the new MarqueeText.
QString stepMarquee();

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Countdown.h"

#include "LanguageTexts.h"

namespace yelkora {

int CurrentLang = 0;
QString CountdownText;
QString MarqueeText;

namespace {

constexpr int kMinutesPerDay = 24 * 60;

void appendPart(QString& sentence, int lang, CountdownUnit unit, int quantity) {
    sentence += QString::number(quantity);
    sentence += QLatin1Char(' ');
    sentence += countdownWord(lang, unit, quantity);
}

} // namespace

TimeLeft timeLeftUntilNewYear(const QDate& date, const QTime& time) {
    // Counting from the start of the current minute makes the year's last minute read
    // "1 minute" and midnight read as a whole day, which is what a person expects to see.
    const int daysInMonth = date.daysInMonth();
    int toMidnight = kMinutesPerDay - (60 * time.hour() + time.minute());
    int days = daysInMonth - date.day();
    if (toMidnight == kMinutesPerDay) {
        ++days;
        toMidnight = 0;
    }
    int months = 12 - date.month();
    if (days == daysInMonth) {
        ++months;
        days = 0;
    }
    return {months, days, toMidnight / 60, toMidnight % 60};
}

QString countdownSentence(int lang, const QDate& date, const QTime& time) {
    const TimeLeft left = timeLeftUntilNewYear(date, time);
    QString sentence = QLatin1Char(' ') + countdownLeadIn(lang);
    bool first = true;
    const auto separateFromPrevious = [&](const QString& separator) {
        if (!first)
            sentence += separator;
        first = false;
    };
    const QString comma = QStringLiteral(", ");
    if (left.months != 0) {
        separateFromPrevious(comma);
        appendPart(sentence, lang, CountdownUnit::Month, left.months);
    }
    if (left.days != 0) {
        separateFromPrevious(comma);
        appendPart(sentence, lang, CountdownUnit::Day, left.days);
    }
    if (left.hours != 0) {
        separateFromPrevious(comma);
        appendPart(sentence, lang, CountdownUnit::Hour, left.hours);
    }
    if (left.minutes != 0) {
        // Only a minutes part right after an hours part takes the conjunction.
        separateFromPrevious(left.hours != 0 ? countdownConjunction(lang) : comma);
        appendPart(sentence, lang, CountdownUnit::Minute, left.minutes);
    }
    return sentence;
}

QString NewYearCountdown(const QDate& date, const QTime& time) {
    if (!date.isValid() || !time.isValid())
        return CountdownText;
    CountdownText = countdownSentence(CurrentLang, date, time);
    MarqueeText = CountdownText;
    return CountdownText;
}

QString stepMarquee() {
    MarqueeText.remove(0, 1);
    if (MarqueeText.isEmpty())
        MarqueeText = CountdownText;
    return MarqueeText;
}

} // namespace yelkora

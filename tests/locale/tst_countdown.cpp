// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Countdown.h"
#include "LanguageTexts.h"

#include <QDateTime>
#include <QTest>

using namespace yelkora;

namespace {

// Their values 0 to 3 are the language numbers passed to CurrentLang and the functions under test;
// each row pairs En with English text, Ru with Russian, Be with Belarusian and Uk with Ukrainian.
enum Lang { En, Ru, Be, Uk };

// The number sets of the three Slavic languages, written out per unit for every quantity
// the countdown can produce; they must agree with the general last-digit rule.
int expectedSlavicForm(CountdownUnit unit, int n) {
    // Tells whether n is one of the listed numbers, so each case below reads as explicit sets
    // instead of a modulo rule.
    const auto in = [n](std::initializer_list<int> set) {
        return std::find(set.begin(), set.end(), n) != set.end();
    };
    switch (unit) {
    case CountdownUnit::Month:
        // For months, only 1 takes form 0 and 2 to 4 take form 1; 5 to 12, including 11 and 12,
        // take form 2.
        return n == 1 ? 0 : in({2, 3, 4}) ? 1 : 2;
    case CountdownUnit::Day:
        // Example: 22 days gives form 1 and 11 days gives form 2, matching the "дня" and "дней"
        // rows of wordsFollowTheForm.
        return in({1, 21, 31}) ? 0 : in({2, 3, 4, 22, 23, 24}) ? 1 : 2;
    case CountdownUnit::Hour:
        return in({1, 21}) ? 0 : in({2, 3, 4, 22, 23, 24}) ? 1 : 2;
    case CountdownUnit::Minute:
        return in({1, 21, 31, 41, 51})                                         ? 0
               : in({2, 3, 4, 22, 23, 24, 32, 33, 34, 42, 43, 44, 52, 53, 54}) ? 1
                                                                               : 2;
    }
    // Reached only for a unit outside the four cases; -1 matches no form index, so such a
    // comparison would fail.
    return -1;
}

} // namespace

class TestCountdown : public QObject {
    Q_OBJECT

private slots:
    // The countdown keeps its language and texts in globals, so each test starts from English with
    // no sentence; marqueeBeforeAnySentenceStaysEmpty depends on the cleared texts.
    void init() {
        CurrentLang = 0;
        CountdownText.clear();
        MarqueeText.clear();
    }

    void sentence_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("expected");

        // Texts are UTF-8 literals, so the Cyrillic rows are converted with fromUtf8 before
        // comparison.
        const auto row = [](const char* name, QDate d, QTime t, int lang, const char* text) {
            QTest::newRow(name) << d << t << lang << QString::fromUtf8(text);
        };
        // clang-format off
        row("20 Dec 15:30:12, English: the true 8 h 30 min, not 9 hours",
            {2017, 12, 20}, {15, 30, 12}, En, " Before the New Year remains : 11 days, 8 hours and 30 minutes");
        // The count starts at 15:30 and ignores the seconds: 8 h 30 min reach midnight starting 21
        // Dec, then 11 days reach 1 Jan.
        row("20 Dec 15:30:12, Russian",
            {2017, 12, 20}, {15, 30, 12}, Ru, " До Нового Года осталось : 11 дней, 8 часов и 30 минут");
        row("last minute of the year, Belarusian: only one minute",
            {2017, 12, 31}, {23, 59, 5},  Be, " Да Новага Года засталося : 1 хвіліна");
        row("last minute of the year, English singular",
            {2017, 12, 31}, {23, 59, 59}, En, " Before the New Year remains : 1 minute");
        row("31 Dec 00:30, Ukrainian: hours and minutes of the last day",
            {2017, 12, 31}, {0, 30, 0},   Uk, " До Нового Року залишилося : 23 часа i 30 хвилин");
        row("midnight starting 31 Dec, Belarusian: one whole day",
            {2017, 12, 31}, {0, 0, 0},    Be, " Да Новага Года засталося : 1 дзень");
        // 12 hours reach 29 Feb, 1 day reaches 1 Mar, then 10 months reach 1 Jan; in a common year
        // the day part vanishes, as the next rows check.
        row("28 Feb of a leap year at noon, Russian: no minutes part",
            {2016, 2, 28},  {12, 0, 0},   Ru, " До Нового Года осталось : 10 месяцев, 1 день, 12 часов");
        row("29 Feb of a leap year at noon: no days part",
            {2016, 2, 29},  {12, 0, 0},   En, " Before the New Year remains : 10 months, 12 hours");
        row("28 Feb of a common year at noon: no days part",
            {2017, 2, 28},  {12, 0, 0},   En, " Before the New Year remains : 10 months, 12 hours");
        row("28 Feb 1900, divisible by 100, is a common year",
            {1900, 2, 28},  {12, 0, 0},   En, " Before the New Year remains : 10 months, 12 hours");
        row("28 Feb 2000, divisible by 400, is a leap year",
            {2000, 2, 28},  {12, 0, 0},   En, " Before the New Year remains : 10 months, 1 day, 12 hours");
        row("midnight starting 28 Feb of a leap year, Russian: two whole days",
            {2016, 2, 28},  {0, 0, 0},    Ru, " До Нового Года осталось : 10 месяцев, 2 дня");
        row("midnight starting 1 Mar, Ukrainian: whole months only",
            {2016, 3, 1},   {0, 0, 0},    Uk, " До Нового Року залишилося : 10 мiсяцев");
        row("first minute of a year, English: twelve months",
            {2018, 1, 1},   {0, 0, 0},    En, " Before the New Year remains : 12 months");
        row("first minute of a year, Russian",
            {2018, 1, 1},   {0, 0, 59},   Ru, " До Нового Года осталось : 12 месяцев");
        // One minute into the year: 23 h 59 min reach 2 Jan, 30 days reach 1 Feb, and 11 months
        // remain.
        row("second minute of a year",
            {2018, 1, 1},   {0, 1, 0},    En, " Before the New Year remains : 11 months, 30 days, 23 hours and 59 minutes");
        // June has 30 days, so from 15 Jun at midnight 16 days reach 1 Jul, then 6 months.
        row("midnight mid-month, English",
            {2018, 6, 15},  {0, 0, 0},    En, " Before the New Year remains : 6 months, 16 days");
        row("last day of a month, Russian: singular month and hours",
            {2017, 11, 30}, {21, 39, 0},  Ru, " До Нового Года осталось : 1 месяц, 2 часа и 21 минута");
        row("last day of a month, Ukrainian",
            {2017, 11, 30}, {21, 39, 0},  Uk, " До Нового Року залишилося : 1 мiсяць, 2 часа i 21 хвилина");
        row("last minute of January, Belarusian: months then minute, no hours",
            {2018, 1, 31},  {23, 59, 0},  Be, " Да Новага Года засталося : 11 месяцау, 1 хвіліна");
        row("all four parts, Ukrainian",
            {2018, 6, 10},  {22, 58, 0},  Uk, " До Нового Року залишилося : 6 мiсяцев, 20 днiв, 1 час i 2 хвилини");
        row("all four parts, Belarusian",
            {2018, 5, 1},   {3, 57, 0},   Be, " Да Новага Года засталося : 7 месяцау, 30 днён, 20 гадзiн i 3 хвіліны");
        row("all four parts, Russian",
            {2018, 3, 15},  {1, 11, 0},   Ru, " До Нового Года осталось : 9 месяцев, 16 дней, 22 часа и 49 минут");
        row("all four parts, English",
            {2018, 9, 9},   {20, 19, 0},  En, " Before the New Year remains : 3 months, 21 days, 3 hours and 41 minutes");
        row("31 Aug at 12:00: no minutes part",
            {2018, 8, 31},  {12, 0, 0},   Ru, " До Нового Года осталось : 4 месяца, 12 часов");
        row("31 Aug at 12:01: hours and minutes",
            {2018, 8, 31},  {12, 1, 0},   Ru, " До Нового Года осталось : 4 месяца, 11 часов и 59 минут");
        row("minutes after a days part take a comma when no hours are left",
            {2017, 12, 30}, {23, 15, 0},  En, " Before the New Year remains : 1 day, 45 minutes");
        row("minutes alone follow the lead-in",
            {2017, 12, 31}, {23, 15, 0},  Ru, " До Нового Года осталось : 45 минут");
        row("whole hours: no conjunction",
            {2017, 12, 20}, {15, 0, 0},   En, " Before the New Year remains : 11 days, 9 hours");
        row("21 days and 21 hours take the first form",
            {2017, 12, 10}, {3, 0, 0},    Ru, " До Нового Года осталось : 21 день, 21 час");
        row("English singular month and hour",
            {2017, 11, 30}, {23, 0, 0},   En, " Before the New Year remains : 1 month, 1 hour");
        row("English plural for 21",
            {2017, 12, 10}, {2, 39, 0},   En, " Before the New Year remains : 21 days, 21 hours and 21 minutes");
        // clang-format on
    }
    // One moment is checked four ways: the returned sentence, the two globals it fills, and the
    // form that takes the language as an argument instead of reading CurrentLang.
    void sentence() {
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(int, lang);
        QFETCH(QString, expected);

        CurrentLang = lang;
        QCOMPARE(NewYearCountdown(date, time), expected);
        QCOMPARE(CountdownText, expected);
        QCOMPARE(MarqueeText, expected);
        QCOMPARE(countdownSentence(lang, date, time), expected);
    }

    // Whatever the moment, the parts must add up to exactly the wall-clock time from the start
    // of the current minute to the next 1 January 00:00.
    void partsAddUpToTheTimeLeft() {
        // Minutes at hour and day edges, plus every 17th minute, keep the run short while still
        // hitting varied hours.
        const QList<int> minutesOfDay = {0, 1, 59, 60, 61, 719, 720, 1380, 1438, 1439};
        // The range covers the common year 2015, the leap year 2016 and both 1 January edges.
        for (QDate date(2015, 1, 1); date <= QDate(2017, 1, 1); date = date.addDays(1)) {
            for (int minuteOfDay = 0; minuteOfDay < 1440; minuteOfDay += 1) {
                if (!minutesOfDay.contains(minuteOfDay) && minuteOfDay % 17 != 0)
                    continue;
                // Thirty seconds into the minute checks that seconds are dropped rather than
                // rounded.
                const QTime time(minuteOfDay / 60, minuteOfDay % 60, 30);
                const TimeLeft left = timeLeftUntilNewYear(date, time);
                QVERIFY(left.months >= 0 && left.months <= 12);
                QVERIFY(left.days >= 0 && left.days <= 30);
                QVERIFY(left.hours >= 0 && left.hours <= 23);
                QVERIFY(left.minutes >= 0 && left.minutes <= 59);
                // The next 1 January is always ahead, so even 00:00 on 1 January gives 12 months,
                // never all zeros.
                QVERIFY(left != TimeLeft{});

                // Minutes to midnight, then the rest of this month's days land on the first of
                // a month; the whole months from there land on the New Year.
                const QDateTime start(date, QTime(time.hour(), time.minute()), Qt::UTC);
                // The start is in UTC, so adding seconds is never shifted by a clock change. Hours
                // and minutes go first, then days, then months, so addMonths always starts from
                // day 1 and month lengths cannot skew it.
                const QDateTime monthStart =
                    start.addSecs(60 * (60 * left.hours + left.minutes)).addDays(left.days);
                QCOMPARE(monthStart.time(), QTime(0, 0));
                QCOMPARE(monthStart.date().day(), 1);
                QCOMPARE(monthStart.date().addMonths(left.months), QDate(date.year() + 1, 1, 1));
            }
        }
    }

    // wordFormIndex takes no unit, so the per-unit tables must agree wherever their ranges
    // overlap; for example, 21 is form 0 for days, hours and minutes alike.
    void wordFormForEveryQuantity() {
        struct Range {
            CountdownUnit unit;
            int from, to;
        };
        // The upper bounds match the largest parts partsAddUpToTheTimeLeft allows: 12 months, 30
        // days, 23 hours and 59 minutes.
        const Range ranges[] = {{CountdownUnit::Month, 1, 12},
                                {CountdownUnit::Day, 1, 30},
                                {CountdownUnit::Hour, 1, 23},
                                {CountdownUnit::Minute, 1, 59}};
        for (const Range& r : ranges) {
            for (int n = r.from; n <= r.to; ++n) {
                QCOMPARE(wordFormIndex(En, n), n == 1 ? 0 : 1);
                for (int lang : {Ru, Be, Uk})
                    QCOMPARE(wordFormIndex(lang, n), expectedSlavicForm(r.unit, n));
            }
        }
    }

    void wordsFollowTheForm_data() {
        QTest::addColumn<int>("lang");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("word");
        const auto row = [](int lang, CountdownUnit unit, int n, const char* word) {
            // The row name joins quantity, word and language number, so every row gets a distinct
            // tag.
            QTest::addRow("%d %s in language %d", n, word, lang)
                << lang << int(unit) << n << QString::fromUtf8(word);
        };
        row(En, CountdownUnit::Month, 1, "month");
        row(En, CountdownUnit::Month, 11, "months");
        row(En, CountdownUnit::Minute, 21, "minutes");
        row(Ru, CountdownUnit::Day, 11, "дней");
        row(Ru, CountdownUnit::Day, 22, "дня");
        row(Be, CountdownUnit::Day, 2, "днi");
        row(Be, CountdownUnit::Month, 12, "месяцау");
        row(Be, CountdownUnit::Minute, 14, "хвілін");
        row(Uk, CountdownUnit::Hour, 13, "часiв");
        row(Uk, CountdownUnit::Minute, 44, "хвилини");
        row(Uk, CountdownUnit::Minute, 51, "хвилина");
    }
    void wordsFollowTheForm() {
        QFETCH(int, lang);
        QFETCH(int, unit);
        QFETCH(int, quantity);
        QFETCH(QString, word);
        QCOMPARE(countdownWord(lang, CountdownUnit(unit), quantity), word);
    }

    // Each step drops one leading character from MarqueeText and returns what is left.
    void marqueeStepsAndRefills() {
        const QString sentence = NewYearCountdown({2017, 12, 31}, {23, 15, 0});
        QCOMPARE(sentence, QStringLiteral(" Before the New Year remains : 45 minutes"));

        QCOMPARE(stepMarquee(), sentence.mid(1)); // the leading blank goes first
        QCOMPARE(stepMarquee(), sentence.mid(2));
        for (int i = 3; i < sentence.size(); ++i)
            QCOMPARE(stepMarquee(), sentence.mid(i));
        // After size minus one steps, only the final character of "minutes" is left.
        QCOMPARE(MarqueeText, QStringLiteral("s"));
        // The step that would empty the strip refills it at once.
        QCOMPARE(stepMarquee(), sentence);
        QCOMPARE(stepMarquee(), sentence.mid(1));
        // Stepping changes only MarqueeText; the full sentence stays in CountdownText.
        QCOMPARE(CountdownText, sentence);
    }

    // Changing CurrentLang alone does nothing until the sentence is rebuilt; the rebuild discards
    // the two steps and starts the marquee from the full new sentence.
    void rebuildRestartsTheMarqueeInTheCurrentLanguage() {
        NewYearCountdown({2017, 12, 31}, {23, 15, 0});
        stepMarquee();
        stepMarquee();
        CurrentLang = Be;
        const QString rebuilt = NewYearCountdown({2017, 12, 31}, {23, 15, 0});
        QCOMPARE(rebuilt, QString::fromUtf8(" Да Новага Года засталося : 45 хвілін"));
        QCOMPARE(MarqueeText, rebuilt);
    }

    // With no sentence built, stepping returns an empty string instead of refilling.
    void marqueeBeforeAnySentenceStaysEmpty() { QCOMPARE(stepMarquee(), QString()); }

    // Either an invalid date or an invalid time returns the previous sentence and leaves both
    // globals untouched, including the marquee's stepped position.
    void invalidMomentKeepsTheLastSentence() {
        const QString last = NewYearCountdown({2017, 12, 20}, {15, 30, 0});
        stepMarquee();
        const QString tail = MarqueeText;
        QCOMPARE(NewYearCountdown(QDate(), QTime(12, 0)), last);
        QCOMPARE(NewYearCountdown(QDate(2017, 12, 20), QTime()), last);
        QCOMPARE(CountdownText, last);
        QCOMPARE(MarqueeText, tail);
    }
};

// No widgets are used, so the test runs under a core application.
QTEST_GUILESS_MAIN(TestCountdown)
#include "tst_countdown.moc"

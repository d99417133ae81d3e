// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PacedTimer.h"
#include "TickSchedule.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimerEvent>
#include <vector>

using namespace yelkora;

// Checks TickSchedule's step counting with plain numbers, then PacedTimer's handling of its own
// timer event using an injected clock and events sent by hand, so no test waits on real time.
class TestPacedTimer : public QObject {
    Q_OBJECT

private slots:
    void stepsFollowRealTime_data();
    void stepsFollowRealTime();
    void longRunKeepsTheDeclaredPace();
    void lateWakeUpRunsEveryOwedStep();
    void handlerThatStopsTheTimerEndsTheSteps();
    void restartedTimerDoesNotMakeUpThePause();
};

// Each row lists wake-up times and the steps stepsDue must report at each of them, for a 0.05 s
// period restarted at 0.
void TestPacedTimer::stepsFollowRealTime_data() {
    QTest::addColumn<std::vector<double>>("ticks"); // seconds after the start
    QTest::addColumn<std::vector<int>>("steps");
    QTest::newRow("on time, one step each")
        << std::vector{0.05, 0.10, 0.15} << std::vector{1, 1, 1};
    QTest::newRow("a tick a little late or early still counts one")
        << std::vector{0.058, 0.097, 0.152} << std::vector{1, 1, 1};
    QTest::newRow("a frame of 180 ms owes the missed steps")
        << std::vector{0.05, 0.23, 0.28} << std::vector{1, 4, 1};
    QTest::newRow("the fraction of a late step carries over")
        << std::vector{0.08, 0.13, 0.16} << std::vector{2, 1, 0 + 1};
    // The second wake-up comes almost an hour late and still expects one step, so a long gap
    // restarts the pace instead of paying back tens of thousands of steps.
    QTest::newRow("a suspended machine starts afresh")
        << std::vector{0.05, 3600.0, 3600.05} << std::vector{1, 1, 1};
}

// Each row uses its own schedule, and comparing whole vectors shows at once which wake-up went
// wrong.
void TestPacedTimer::stepsFollowRealTime() {
    QFETCH(std::vector<double>, ticks);
    QFETCH(std::vector<int>, steps);
    TickSchedule schedule(0.05);
    schedule.restart(0.0);
    std::vector<int> got;
    for (double tick : ticks)
        got.push_back(schedule.stepsDue(tick));
    QCOMPARE(got, steps);
}

void TestPacedTimer::longRunKeepsTheDeclaredPace() {
    // Wake-ups at uneven, mostly late moments over ten seconds still add up to 200 steps.
    TickSchedule schedule(0.05);
    schedule.restart(0.0);
    const std::vector<double> gaps{0.05, 0.13, 0.21, 0.049, 0.07, 0.35, 0.051};
    double now = 0.0;
    int total = 0;
    // The condition looks at the next gap before adding it, so now never passes 10.0 inside the
    // loop.
    for (std::size_t i = 0; now + gaps[i % gaps.size()] <= 10.0; ++i) {
        now += gaps[i % gaps.size()];
        total += schedule.stepsDue(now);
    }
    // Collects what is owed between the last wake-up and exactly 10 s.
    total += schedule.stepsDue(10.0);
    // 10 / 0.05 gives the 200 expected, and one step either way is allowed for the boundary.
    QVERIFY2(std::abs(total - 200) <= 1, qPrintable(QString::number(total)));
}

namespace {

// Delivers the platform timer's event at once, as the event loop would when it fired.
void fire(PacedTimer& timer) {
    // The timer's own id makes PacedTimer treat the event as its tick, and sendEvent delivers it
    // synchronously, so counts can be checked on the next line. The timer must already be started,
    // or timerId() has no running timer to name.
    QTimerEvent event(timer.timerId());
    QCoreApplication::sendEvent(&timer, &event);
}

} // namespace

void TestPacedTimer::lateWakeUpRunsEveryOwedStep() {
    double now = 0.0;
    PacedTimer timer;
    // The lambda captures now by reference, so each later assignment moves the timer's clock.
    timer.setClock([&now] { return now; });
    int timeouts = 0;
    connect(&timer, &QTimer::timeout, this, [&timeouts] { ++timeouts; });
    timer.start(50);
    now = 0.05;
    fire(timer);
    QCOMPARE(timeouts, 1);
    now = 0.30; // a 250 ms frame held the event loop
    // This one event emits five timeouts, bringing the total to 0.30 / 0.05 = 6.
    fire(timer);
    QCOMPARE(timeouts, 6);
}

// At 0.5 s several steps are owed, but a stop inside the second timeout must end the loop within
// that same event.
void TestPacedTimer::handlerThatStopsTheTimerEndsTheSteps() {
    double now = 0.0;
    PacedTimer timer;
    timer.setClock([&now] { return now; });
    int timeouts = 0;
    connect(&timer, &QTimer::timeout, this, [&] {
        if (++timeouts == 2)
            timer.stop(); // a fade reaching its target
    });
    timer.start(50);
    now = 0.05;
    fire(timer);
    now = 0.5;
    // Eight steps are owed here, yet only the one that stops the timer may run.
    fire(timer);
    QCOMPARE(timeouts, 2);
    QVERIFY(!timer.isActive());
}

// Starting again at 2.0 s measures from then: the 1.95 s pause, 39 steps at 50 ms, is not paid
// back, and 2.05 s yields a single step.
void TestPacedTimer::restartedTimerDoesNotMakeUpThePause() {
    double now = 0.0;
    PacedTimer timer;
    timer.setClock([&now] { return now; });
    int timeouts = 0;
    connect(&timer, &QTimer::timeout, this, [&timeouts] { ++timeouts; });
    timer.start(50);
    now = 0.05;
    fire(timer);
    timer.stop();
    now = 2.0;
    timer.start(50);
    now = 2.05;
    fire(timer);
    QCOMPARE(timeouts, 2);
}

QTEST_GUILESS_MAIN(TestPacedTimer)
#include "tst_pacedtimer.moc"

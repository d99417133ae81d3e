// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The panel's fade, stepped tick by tick, and the title strip's countdown and marquee.
#include "Countdown.h"
#include "FadeState.h"
#include "TForm1.h"
#include "TForm1Ui.h"

#include <QTest>

using namespace yelkora;

namespace {

// One observation of the panel's fade state. The defaulted operator== lets a whole script's
// outcome be checked in one comparison, and describe() prints both sides when that comparison
// fails.
struct FadeSnapshot {
    int alpha;
    bool fading;     // poyavlenie1 runs
    bool fadeOut;    // SettingsFadeOut
    bool bringToTop; // BringToTop runs
    bool stroka;     // the marquee runs
    bool visible;

    bool operator==(const FadeSnapshot&) const = default;
};

// Reads the global SettingsFadeOut next to the form's own members, so a snapshot mixes per-form
// state with process-wide state that init() resets.
FadeSnapshot snapshot(TForm1& form) {
    return {form.alpha(),
            form.poyavlenie1().isActive(),
            SettingsFadeOut,
            form.BringToTop().isActive(),
            form.stroka().isActive(),
            form.isVisible()};
}

QString describe(const FadeSnapshot& s) {
    return QStringLiteral("alpha %1 fading %2 fadeOut %3 bringToTop %4 stroka %5 visible %6")
        .arg(s.alpha)
        .arg(s.fading)
        .arg(s.fadeOut)
        .arg(s.bringToTop)
        .arg(s.stroka)
        .arg(s.visible);
}

// Runs a script of steps separated by blanks: "show" (as the tree window does before
// asking for a fade-in), "hide", "close" (as a window manager's close button does), "s"/"h"
// (showhide), "tick" or "tick*N" (fade timer ticks).
void run(TForm1& form, const QString& script) {
    // Splitting with SkipEmptyParts lets a script contain doubled blanks, and an empty script runs
    // no step at all.
    for (const QString& step : script.split(u' ', Qt::SkipEmptyParts)) {
        if (step == u"show") {
            form.show();
        } else if (step == u"hide") {
            form.hide();
        } else if (step == u"close") {
            form.close();
        } else if (step.startsWith(u"tick")) {
            // "tick*5" gives 5. A count after '*' that does not parse gives 0 through toInt, so no
            // tick runs; a bare "tick" runs one.
            const int n = step.contains(u'*') ? step.section(u'*', 1).toInt() : 1;
            for (int i = 0; i < n; ++i)
                form.poyavlenie1Timer();
        } else {
            // Every other token goes to showhide unchanged, so "s" and "h" reach it, and so does
            // any unknown word; otherArgumentsDoNothing relies on this path.
            form.showhide(step);
        }
    }
}

// The offscreen platform cannot restack or blend windows and says so on every fade step;
// those notices are dropped so that anything else stands out.
QtMessageHandler g_defaultHandler = nullptr;
// Installed in initTestCase. Every message that does not start with this prefix goes on to the
// handler that was in place before.
void dropPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QLatin1String("This plugin does not support")))
        return;
    g_defaultHandler(type, context, text);
}

// The fixed clock instant. init() uses it for the global countdown, and the tests that inject a
// clock use it too. kDecember20English is the sentence expected for it while CurrentLang is 0.
const QDateTime kDecember20{QDate(2017, 12, 20), QTime(15, 30, 12)};
const QString kDecember20English =
    QStringLiteral(" Before the New Year remains : 11 days, 8 hours and 30 minutes");

} // namespace

// Registering the type lets FadeSnapshot be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(FadeSnapshot)

class TestSettingsFade : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> m_form;

private slots:
    // The previous handler is kept so that dropPlatformNotices can forward to it.
    void initTestCase() { g_defaultHandler = qInstallMessageHandler(dropPlatformNotices); }

    // Resets the process-wide fade flag, language and countdown before the form is built. Each
    // test then starts from the same globals whatever the previous test left, and the form sees
    // them from its construction on.
    void init() {
        SettingsFadeOut = false;
        CurrentLang = 0;
        NewYearCountdown(kDecember20.date(), kDecember20.time());
        m_form = std::make_unique<TForm1>();
    }
    // Destroys the form after each test, and its child timers with it, so nothing from one test
    // fires into the next.
    void cleanup() { m_form.reset(); }

    // Steps the fade-in by hand. Before tick n, alpha is 15·(n−1); after it, 15·n. Tick 17
    // therefore reaches 255, an opacity of 255/255 = 1.0. Through the whole rise BringToTop stays
    // off and the flag stays false. Only once the panel is opaque does the fade timer stop,
    // BringToTop start and SettingsFadeOut turn true.
    void fadeInRisesFifteenPerTick() {
        run(*m_form, QStringLiteral("show s"));
        for (int tick = 1; tick <= 17; ++tick) {
            QCOMPARE(m_form->alpha(), 15 * (tick - 1));
            QVERIFY(m_form->poyavlenie1().isActive());
            QVERIFY(!SettingsFadeOut);
            QVERIFY(!m_form->BringToTop().isActive());
            m_form->poyavlenie1Timer();
            QCOMPARE(m_form->alpha(), 15 * tick);
            QCOMPARE(m_form->windowOpacity(), 15 * tick / 255.0);
            QVERIFY(m_form->stroka().isActive());
        }
        QVERIFY(!m_form->poyavlenie1().isActive());
        QVERIFY(m_form->BringToTop().isActive());
        QVERIFY(SettingsFadeOut);
    }

    void scripts_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<FadeSnapshot>("expected");
        // clang-format off
        //                                                                                                     alpha  fading fadeOut top    stroka visible
        QTest::newRow("a fade-in reaches opaque in 17 ticks and keeps the panel on top")
            << "show s tick*17"                          << FadeSnapshot{255, false, true,  true,  true,  true};
        // One tick short of opaque: 16 × 15 = 240, and none of the end-of-fade changes have
        // happened yet.
        QTest::newRow("after 16 ticks the fade-in still runs")
            << "show s tick*16"                          << FadeSnapshot{240, true,  false, false, true,  true};
        // On a panel that was never shown, one tick after 'h' leaves the fade timer off, alpha at
        // 0 and the panel hidden.
        QTest::newRow("'h' while hidden ends at its first tick, at 0, still hidden")
            << "h tick"                                  << FadeSnapshot{0,   false, false, false, false, false};
        // Five ticks reach 75. After 'h', one tick takes 15 off, giving 60; the fade timer still
        // runs and the marquee has already stopped.
        QTest::newRow("'h' during a fade-in fades out from the level reached")
            << "show s tick*5 h tick"                    << FadeSnapshot{60,  true,  true,  false, false, true};
        QTest::newRow("... and ends hidden as many ticks later as it rose")
            << "show s tick*5 h tick*5"                  << FadeSnapshot{0,   false, false, false, false, false};
        // From 255, sixteen falling ticks leave 255 − 240 = 15, and BringToTop still runs while
        // the panel remains visible.
        QTest::newRow("a fade-out from opaque keeps the panel on top until its end")
            << "show s tick*17 h tick*16"                << FadeSnapshot{15,  true,  true,  true,  false, true};
        QTest::newRow("a full fade-out takes 17 ticks and hides the panel")
            << "show s tick*17 h tick*17"                << FadeSnapshot{0,   false, false, false, false, false};
        // 's' sets alpha back to 0 at once, before any tick, and clears SettingsFadeOut, so the
        // next tick rises to 15.
        QTest::newRow("'s' during a fade-out restarts from transparent")
            << "show s tick*17 h tick*3 s"               << FadeSnapshot{0,   true,  false, true,  false, true};
        QTest::newRow("... and its first tick turns the marquee on again")
            << "show s tick*17 h tick*3 s tick"          << FadeSnapshot{15,  true,  false, true,  true,  true};
        QTest::newRow("'s' on a shown panel starts again from transparent")
            << "show s tick*17 s"                        << FadeSnapshot{0,   true,  false, true,  true,  true};
        // The second 'h' does not start a second fall: one tick after both gives 240, the same as
        // after a single 'h'.
        QTest::newRow("a second 'h' before the next tick changes nothing more")
            << "show s tick*17 h h tick"                 << FadeSnapshot{240, true,  true,  true,  false, true};
        // A close request (a window manager's close button, Alt+F4) hides the panel at once and
        // leaves it as a finished fade-out does: nothing keeps ticking for a hidden panel.
        QTest::newRow("closed while opaque")
            << "show s tick*17 close"                    << FadeSnapshot{0,   false, false, false, false, false};
        // Closing part-way through a fade-in clears every flag, just as closing at opaque does.
        QTest::newRow("closed while fading in")
            << "show s tick*5 close"                     << FadeSnapshot{0,   false, false, false, false, false};
        QTest::newRow("closed while fading out")
            << "show s tick*17 h tick*3 close"           << FadeSnapshot{0,   false, false, false, false, false};
        // After a close, show and 's' start from transparent, so the first tick gives 15.
        // BringToTop is not running yet; in these rows it appears only after a fade-in completes.
        QTest::newRow("... and opened again from transparent")
            << "show s tick*17 close show s tick"        << FadeSnapshot{15,  true,  false, false, true,  true};
        // clang-format on
    }
    // Runs each script on a fresh form and compares the whole snapshot at once, printing what was
    // got and what was expected on a mismatch.
    void scripts() {
        QFETCH(QString, script);
        QFETCH(FadeSnapshot, expected);
        run(*m_form, script);
        const FadeSnapshot got = snapshot(*m_form);
        QVERIFY2(got == expected,
                 qPrintable(describe(got) + QStringLiteral(" != ") + describe(expected)));
    }

    // Only the exact strings "s" and "h" act. A capital letter, an empty string, a longer word and
    // a trailing blank all have to be ignored.
    void otherArgumentsDoNothing_data() {
        QTest::addColumn<QString>("argument");
        QTest::newRow("capital S") << "S";
        QTest::newRow("capital H") << "H";
        QTest::newRow("empty") << "";
        QTest::newRow("word") << "show";
        QTest::newRow("trailing blank") << "s ";
    }
    void otherArgumentsDoNothing() {
        QFETCH(QString, argument);
        // Four ticks leave the fade-in at 60.
        run(*m_form, QStringLiteral("show s tick*4"));
        const FadeSnapshot before = snapshot(*m_form);
        m_form->showhide(argument);
        QVERIFY(snapshot(*m_form) == before);
        // One more tick gives 75, which shows the ignored argument neither stopped nor redirected
        // the running fade-in.
        m_form->poyavlenie1Timer();
        QCOMPARE(m_form->alpha(), 75);
    }

    // Both directions are checked from the point where the next tick is the first of a fade.
    void everyFadeStepRestartsTheMarquee_data() {
        QTest::addColumn<QString>("script");
        QTest::newRow("fading in") << "show s";
        QTest::newRow("fading out") << "show s tick*17 h";
    }
    void everyFadeStepRestartsTheMarquee() {
        QFETCH(QString, script);
        run(*m_form, script);
        // MarqueeText is set to a fragment, so a tick that restores the full countdown text can be
        // told apart from one that leaves it alone.
        MarqueeText = QStringLiteral("minutes");
        m_form->poyavlenie1Timer();
        QCOMPARE(MarqueeText, CountdownText);
    }

    // The fade timer drives the same step; run the event loop with a zero interval rather
    // than waiting out 17 real ticks.
    void fadeTimerRunsTheFadeStep() {
        // With a zero interval the timer fires on each pass of the event loop. QTRY_COMPARE keeps
        // the loop running until alpha is 255 or its timeout runs out.
        m_form->poyavlenie1().setInterval(0);
        run(*m_form, QStringLiteral("show s"));
        QTRY_COMPARE(m_form->alpha(), 255);
        // The timer stops itself at opaque, as the hand-stepped fade-in also shows.
        QVERIFY(!m_form->poyavlenie1().isActive());
    }

    void countdownShowsTheSentenceForTheClock() {
        // setClock replaces the form's source of the current time, so timetonewyearTimer builds
        // the sentence for the fixed instant.
        m_form->setClock([] { return kDecember20; });
        m_form->timetonewyearTimer();
        QCOMPARE(m_form->ui().str->text(), kDecember20English);
        // The ticker label is resized to its size hint, so the whole sentence has room on the
        // label itself.
        QCOMPARE(m_form->ui().str->width(), m_form->ui().str->sizeHint().width());
    }

    // A hidden panel's title strip needs no steps: the marquee's timer runs only while the
    // panel shows, and not while it fades out.
    void theMarqueeRunsOnlyWhileThePanelShows_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("running");
        QTest::newRow("a new panel is hidden") << "" << false;
        QTest::newRow("shown") << "show" << true;
        QTest::newRow("fading in") << "show s tick*5" << true;
        QTest::newRow("opaque") << "show s tick*17" << true;
        QTest::newRow("fading out") << "show s tick*17 h tick" << false;
        QTest::newRow("faded out and hidden") << "show s tick*17 h tick*17" << false;
        QTest::newRow("closed while opaque") << "show s tick*17 close" << false;
        // A plain hide and show at opaque leaves the marquee running. The same steps once a
        // fade-out has begun leave it off, as the next row checks.
        QTest::newRow("hidden and shown again while opaque, as a panel that takes itself out "
                      "of the window manager's hands is")
            << "show s tick*17 hide show" << true;
        QTest::newRow("... and while fading out") << "show s tick*17 h tick hide show" << false;
        QTest::newRow("opened again after a fade-out")
            << "show s tick*17 h tick*17 show s tick" << true;
    }
    void theMarqueeRunsOnlyWhileThePanelShows() {
        QFETCH(QString, script);
        QFETCH(bool, running);
        run(*m_form, script);
        QCOMPARE(m_form->stroka().isActive(), running);
    }

    // While the panel was hidden the strip stood at some step of an older sentence; shown, it
    // holds the whole sentence for the clock now, before the marquee's first step.
    void aShownPanelShowsTheWholeSentenceForTheClockAtOnce() {
        // Five marquee steps leave the strip part-way through the sentence before the panel fades
        // out.
        m_form->setClock([] { return kDecember20; });
        run(*m_form, QStringLiteral("show s tick*17"));
        for (int step = 0; step < 5; ++step)
            m_form->strokaTimer();
        run(*m_form, QStringLiteral("h tick*17"));
        QVERIFY(!m_form->isVisible());
        // The clock moves on 3600 seconds, so the expected sentence differs from the earlier one
        // only in its hour count.
        m_form->setClock([] { return kDecember20.addSecs(3600); });
        // Only a show, with no 's' and no ticks. The strip must already hold the new full
        // sentence, and MarqueeText must match it.
        run(*m_form, QStringLiteral("show"));
        QCOMPARE(m_form->ui().str->text(),
                 QStringLiteral(" Before the New Year remains : 11 days, 7 hours and 30 minutes"));
        QCOMPARE(MarqueeText, m_form->ui().str->text());
        QVERIFY(m_form->stroka().isActive());
    }

    void marqueeStepsOneCharacterAndRefills() {
        m_form->setClock([] { return kDecember20; });
        m_form->timetonewyearTimer();
        // One step drops the first character.
        m_form->strokaTimer();
        QCOMPARE(m_form->ui().str->text(), kDecember20English.mid(1));
        // Starting at 2 makes this loop run size − 2 more steps, size − 1 in all, which leaves
        // only the last character.
        for (qsizetype i = 2; i < kDecember20English.size(); ++i)
            m_form->strokaTimer();
        QCOMPARE(m_form->ui().str->text(), kDecember20English.right(1));
        // The next step, past the end, refills the strip with the whole sentence.
        m_form->strokaTimer();
        QCOMPARE(m_form->ui().str->text(), kDecember20English);
    }
};

// QTEST_MAIN builds the application object and runs each private slot in turn, with init and
// cleanup around every test.
QTEST_MAIN(TestSettingsFade)
#include "tst_settingsfade.moc"

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The signals that end a session reach the event loop as a request to end, and the process's
// own handling of them is given back afterwards.
#include "SessionEnd.h"

#include <cerrno>
#include <csignal>
#include <QSignalSpy>
#include <QtTest>
#include <unistd.h>

using yelkora::SessionEnd;

namespace {

using Handler = void (*)(int);

bool handledBy(int number, Handler handler) {
    struct sigaction action {};
    sigaction(number, nullptr, &action);
    return action.sa_handler == handler;
}

} // namespace

class TestSessionEnd : public QObject {
    Q_OBJECT

    static void endingSignals() {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

private slots:
    void endingSignalsBecomeARequestToEnd_data() { endingSignals(); }
    void endingSignalsBecomeARequestToEnd() {
        QFETCH(int, number);
        std::signal(number, SIG_DFL);
        SessionEnd session;
        QVERIFY(session.catching());
        QSignalSpy requested(&session, &SessionEnd::endRequested);
        // Were the signal not caught, its default action would end this test.
        QCOMPARE(std::raise(number), 0);
        QVERIFY(requested.wait(5000));
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.first().first().toInt(), number);
    }

    void anIgnoredSignalStaysIgnored_data() { endingSignals(); }
    void anIgnoredSignalStaysIgnored() {
        QFETCH(int, number);
        std::signal(number, SIG_IGN);
        {
            SessionEnd session;
            QVERIFY(handledBy(number, SIG_IGN));
        }
        QVERIFY(handledBy(number, SIG_IGN));
        std::signal(number, SIG_DFL);
    }

    void theFormerHandlingReturnsWhenDone_data() { endingSignals(); }
    void theFormerHandlingReturnsWhenDone() {
        QFETCH(int, number);
        std::signal(number, SIG_DFL);
        {
            SessionEnd session;
            QVERIFY(!handledBy(number, SIG_DFL));
        }
        QVERIFY(handledBy(number, SIG_DFL));
    }

    // A signal that comes while the program starts (restarting itself, before the application
    // object exists) waits, held back, then in the pipe, and is told once there is a reader.
    void aSignalDuringTheStartWaitsForTheReader() {
        SessionEnd::holdSignals();
        std::raise(SIGTERM); // pending: the default action would end this test
        QVERIFY(SessionEnd::catchSignals());
        QVERIFY(SessionEnd::endWasRequested());
        SessionEnd session;
        QSignalSpy requested(&session, &SessionEnd::endRequested);
        QTRY_COMPARE_WITH_TIMEOUT(requested.count(), 1, 5000);
        QCOMPARE(requested.first().first().toInt(), int(SIGTERM));
    }

    // A write to a pipe nobody reads and one past the file-size limit fail with an error the
    // writer handles; the signals that come with them end nothing. They are caught, not
    // ignored, so the programs started from here get the default handling back.
    void brokenPipesAndFileLimitsEndNothing_data() {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGPIPE") << int(SIGPIPE);
        QTest::newRow("SIGXFSZ") << int(SIGXFSZ);
    }
    void brokenPipesAndFileLimitsEndNothing() {
        QFETCH(int, number);
        SessionEnd session;
        QVERIFY(!handledBy(number, SIG_DFL) && !handledBy(number, SIG_IGN));
        QCOMPARE(std::raise(number), 0);
        int ends[2];
        QVERIFY(pipe(ends) == 0);
        close(ends[0]);
        QCOMPARE(write(ends[1], "x", 1), ssize_t(-1));
        QCOMPARE(errno, EPIPE);
        close(ends[1]);
    }

    void manySignalsAtOnceAreAllTold() {
        SessionEnd session;
        QSignalSpy requested(&session, &SessionEnd::endRequested);
        for (int i = 0; i < 3; ++i)
            std::raise(SIGTERM);
        std::raise(SIGHUP);
        QTRY_COMPARE_WITH_TIMEOUT(requested.count(), 4, 5000);
        QCOMPARE(requested.last().first().toInt(), int(SIGHUP));
    }
};

QTEST_GUILESS_MAIN(TestSessionEnd)
#include "tst_sessionend.moc"

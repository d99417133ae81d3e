// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The platform's start fails as the rest of the start does, with one line and exit code 1:
// when Qt's own connection to the display fails (the display went away after the program's
// check), and when too few files may be open for it to work at all.
#include "PlatformStart.h"

#include <QProcess>
#include <QtTest>
#include <sys/resource.h>

using yelkora::PlatformStart;

namespace {

const QString kProbe = QStringLiteral(PLATFORM_START_PROBE);

QStringList g_messages;
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    g_messages << message;
}

} // namespace

class TestPlatformStart : public QObject {
    Q_OBJECT

private slots:
    // Qt's X11 platform cannot reach the display: the program's line, exit code 1, no abort,
    // and nothing of Qt's own warnings on stderr.
    void aDisplayQtCannotOpenEndsWithOneLine() {
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", ":198");
        probe.setProcessEnvironment(env);
        probe.start(kProbe, {});
        QVERIFY(probe.waitForFinished(20000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 1);
        QCOMPARE(probe.readAllStandardError(), QByteArray("yelkora: the probe's line\n"));
        QCOMPARE(probe.readAllStandardOutput(), QByteArray("cleaned up\n"));
    }

    // A start that goes through passes the warnings it held back on, in order.
    void heldWarningsArePassedOnWhenTheStartGoesThrough() {
        g_messages.clear();
        const QtMessageHandler before = qInstallMessageHandler(recordMessage);
        {
            PlatformStart start(QStringLiteral("unused"));
            qWarning("first");
            qWarning("second");
            QVERIFY(g_messages.isEmpty());
        }
        qWarning("after");
        qInstallMessageHandler(before);
        QCOMPARE(g_messages, (QStringList{"first", "second", "after"}));
    }

    // Below the limit the platform hangs instead of failing; a soft limit is raised when the
    // hard one allows.
    void theDescriptorLimit_data() {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("ulimit -n 12 is a clear error")
            << 12 << 1
            << QByteArray("yelkora: only 12 files may be open at once (ulimit -n); "
                          "Yelkora needs 64\n");
        QTest::newRow("1024 is plenty") << 1024 << 0 << QByteArray("1024\n");
    }
    void theDescriptorLimit() {
        QFETCH(int, files);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, output);
        QProcess probe;
        probe.start(kProbe, {QString::number(files)});
        QVERIFY(probe.waitForFinished(20000));
        QCOMPARE(probe.exitCode(), exitCode);
        QCOMPARE(exitCode == 0 ? probe.readAllStandardOutput() : probe.readAllStandardError(),
                 output);
    }

    void aLowSoftLimitIsRaisedToWhatIsNeeded() {
        rlimit saved{};
        QVERIFY(getrlimit(RLIMIT_NOFILE, &saved) == 0);
        if (saved.rlim_max < 64)
            QSKIP("the hard limit here is below what the program needs");
        rlimit low = saved;
        low.rlim_cur = 12;
        QVERIFY(setrlimit(RLIMIT_NOFILE, &low) == 0);
        QString failure;
        const bool enough = PlatformStart::enoughDescriptors(&failure);
        rlimit now{};
        getrlimit(RLIMIT_NOFILE, &now);
        setrlimit(RLIMIT_NOFILE, &saved);
        QVERIFY2(enough, qPrintable(failure));
        QCOMPARE(now.rlim_cur, rlim_t(64));
        QCOMPARE(now.rlim_max, saved.rlim_max);
    }
};

QTEST_GUILESS_MAIN(TestPlatformStart)
#include "tst_platformstart.moc"

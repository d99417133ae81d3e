// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Problems reach the desktop: a notification through the notification service on the session
// bus, a message box when none answers. A private dbus-daemon stands in for the session bus,
// and a small fake service for the desktop's notification daemon.
#include "NoticeLog.h"
#include "UserNotice.h"

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace yelkora;

namespace {

constexpr int kTimeoutMs = 10000;

QString firstLine(QProcess& process) {
    if (!process.canReadLine() && !process.waitForReadyRead(kTimeoutMs))
        return {};
    return QString::fromUtf8(process.readLine()).trimmed();
}

QList<QMessageBox*> shownBoxes() {
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes << box;
    return boxes;
}

} // namespace

class TestUserNotice : public QObject {
    Q_OBJECT

    QProcess m_bus;
    QString m_address;
    std::unique_ptr<QProcess> m_service;

    // The fake notification service, on the private bus; a silent one never answers.
    bool startService(bool silent = false) {
        m_service = std::make_unique<QProcess>();
        QStringList arguments{m_address};
        if (silent)
            arguments << "--silent";
        m_service->start(QStringLiteral(FAKE_NOTIFICATIONS), arguments);
        return m_service->waitForStarted() && firstLine(*m_service) == QLatin1String("ready");
    }

private slots:
    void initTestCase() {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        QVERIFY2(!daemon.isEmpty(), "dbus-daemon is missing (Debian package dbus-daemon)");
        m_bus.start(daemon, {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        QVERIFY(m_bus.waitForStarted());
        m_address = firstLine(m_bus);
        QVERIFY2(m_address.startsWith("unix:"), qPrintable(m_address));
    }
    void cleanup() {
        if (m_service) {
            m_service->kill();
            m_service->waitForFinished();
            m_service.reset();
        }
        qDeleteAll(shownBoxes());
    }
    void cleanupTestCase() {
        m_bus.kill();
        m_bus.waitForFinished();
    }

    void aRunningServiceShowsANotification() {
        QVERIFY(startService());
        UserNotice notice(QDBusConnection::connectToBus(m_address, "with-service"));
        QCOMPARE(notice.tell("yelkora: cannot save settings to /home/a/Settings.ini: No space "
                             "left on device"),
                 UserNotice::Shown::Notification);
        QCOMPARE(firstLine(*m_service),
                 QString("notify\tYelkora\tYelkora\tCannot save settings "
                         "to /home/a/Settings.ini: No space left on device"));
        QVERIFY(shownBoxes().isEmpty());
    }

    void withoutAServiceAMessageBoxShows_data() {
        QTest::addColumn<bool>("busRuns");
        QTest::addColumn<UserNotice::Shown>("shown");
        // On a bus the call is sent; the bus's refusal brings the box a moment later.
        QTest::newRow("a bus without a notification service")
            << true << UserNotice::Shown::Notification;
        QTest::newRow("no session bus at all") << false << UserNotice::Shown::MessageBox;
    }
    void withoutAServiceAMessageBoxShows() {
        QFETCH(bool, busRuns);
        QFETCH(UserNotice::Shown, shown);
        const QString address = busRuns ? m_address : QStringLiteral("unix:path=/nonexistent/bus");
        UserNotice notice(QDBusConnection::connectToBus(address, QTest::currentDataTag()));
        QCOMPARE(notice.tell("yelkora: cannot write the autostart entry /a/Yelkora.desktop: "
                             "File too large"),
                 shown);
        QTRY_COMPARE_WITH_TIMEOUT(shownBoxes().size(), 1, kTimeoutMs);
        QMessageBox* box = shownBoxes().first();
        QCOMPARE(box->text(),
                 QString("Cannot write the autostart entry /a/Yelkora.desktop: File too large"));
        QCOMPARE(box->icon(), QMessageBox::Warning);
        // The box waits beside the tree: its panel stays reachable.
        QCOMPARE(box->windowModality(), Qt::NonModal);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // A service that takes the call and never answers costs the caller nothing: tell()
    // returns while the answer is still due, and the box shows once the wait has run out.
    void aSilentServiceDoesNotHoldTheCaller() {
        QVERIFY(startService(true));
        UserNotice notice(QDBusConnection::connectToBus(m_address, "silent"));
        notice.setReplyTimeout(std::chrono::milliseconds(300));
        QCOMPARE(notice.tell("yelkora: cannot save settings to /a/Settings.ini: File too large"),
                 UserNotice::Shown::Notification);
        QCOMPARE(notice.unanswered(), 1);
        QVERIFY(shownBoxes().isEmpty());
        QCOMPARE(firstLine(*m_service),
                 QString("notify\tYelkora\tYelkora\tCannot save settings to /a/Settings.ini: "
                         "File too large"));
        QTRY_COMPARE_WITH_TIMEOUT(shownBoxes().size(), 1, kTimeoutMs);
        QCOMPARE(notice.unanswered(), 0);
    }

    // The end of the run waits a bounded time for a silent service, not the call's own
    // timeout; the notice then shows as a box that is waited for, unless the session ends.
    void theEndWaitsBriefly_data() {
        QTest::addColumn<bool>("waitForBoxes");
        QTest::newRow("an ordinary close shows the notice and waits for it") << true;
        QTest::newRow("a session's end shows nothing") << false;
    }
    void theEndWaitsBriefly() {
        QFETCH(bool, waitForBoxes);
        QVERIFY(startService(true));
        UserNotice notice(QDBusConnection::connectToBus(m_address, QTest::currentDataTag()));
        notice.setReplyTimeout(std::chrono::minutes(1));
        notice.tell("yelkora: cannot save settings to /a/Settings.ini: File too large");
        QCOMPARE(firstLine(*m_service).section('\t', 0, 0), QString("notify"));
        // The user reads the box and closes it.
        QStringList read;
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&read] {
            for (QMessageBox* box : shownBoxes()) {
                read << box->text();
                box->close();
            }
        });
        closer.start(50);
        QElapsedTimer waited;
        waited.start();
        notice.finish(std::chrono::milliseconds(200), waitForBoxes);
        // Generous for a loaded machine, far below the minute the call itself would wait.
        QVERIFY2(waited.elapsed() < 20000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(notice.unanswered(), 0);
        QCOMPARE(read, waitForBoxes ? QStringList{"Cannot save settings to /a/Settings.ini: File "
                                                  "too large"}
                                    : QStringList{});
    }

    // A save that fails at the start fails again at the close, for the same cause: told once.
    void theSameProblemIsToldOnce() {
        QVERIFY(startService());
        UserNotice notice(QDBusConnection::connectToBus(m_address, "once"));
        const QString message = "yelkora: cannot save settings to /a/Settings.ini: the file is "
                                "read-only";
        QCOMPARE(notice.tell(message), UserNotice::Shown::Notification);
        QCOMPARE(notice.tell(message), UserNotice::Shown::AlreadyTold);
        QCOMPARE(notice.tell("yelkora: another problem"), UserNotice::Shown::Notification);
        QCOMPARE(firstLine(*m_service).section('\t', 3), QString("Cannot save settings to "
                                                                 "/a/Settings.ini: the file is "
                                                                 "read-only"));
        QCOMPARE(firstLine(*m_service).section('\t', 3), QString("Another problem"));
    }

    // Once the notice log is taken over, its warnings reach the desktop; other warnings do not.
    void theNoticeLogReachesTheDesktop() {
        QVERIFY(startService());
        UserNotice notice(QDBusConnection::connectToBus(m_address, "log"));
        notice.takeOverNoticeLog();
        QTest::ignoreMessage(QtWarningMsg, "an ordinary warning");
        qWarning("an ordinary warning");
        QTest::ignoreMessage(QtWarningMsg, "yelkora: /a/Settings.ini could not be read whole");
        noticeForUser("yelkora: /a/Settings.ini could not be read whole");
        QCOMPARE(firstLine(*m_service),
                 QString("notify\tYelkora\tYelkora\t/a/Settings.ini could not be read whole"));
        QVERIFY(!m_service->canReadLine());
    }
};

QTEST_MAIN(TestUserNotice)
#include "tst_usernotice.moc"

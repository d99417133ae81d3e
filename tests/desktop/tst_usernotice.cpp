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
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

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

    // The fake notification service, on the private bus.
    bool startService() {
        m_service = std::make_unique<QProcess>();
        m_service->start(QStringLiteral(FAKE_NOTIFICATIONS), {m_address});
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
        QTest::newRow("a bus without a notification service") << true;
        QTest::newRow("no session bus at all") << false;
    }
    void withoutAServiceAMessageBoxShows() {
        QFETCH(bool, busRuns);
        const QString address = busRuns ? m_address : QStringLiteral("unix:path=/nonexistent/bus");
        UserNotice notice(QDBusConnection::connectToBus(address, QTest::currentDataTag()));
        QCOMPARE(notice.tell("yelkora: cannot write the autostart entry /a/Yelkora.desktop: "
                             "File too large"),
                 UserNotice::Shown::MessageBox);
        const QList<QMessageBox*> boxes = shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first()->text(),
                 QString("Cannot write the autostart entry /a/Yelkora.desktop: File too large"));
        QCOMPARE(boxes.first()->icon(), QMessageBox::Warning);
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

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserNotice.h"

#include "NoticeLog.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QVariantMap>

namespace yelkora {

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
// A service that has not answered by then is taken as absent; the box shows instead.
constexpr std::chrono::milliseconds kReplyTimeout{3000};
constexpr int kLeaveItToTheServer = -1; // the notification's own expiry

// The notice log's single receiver and the handler it replaced: the message handler is a plain
// function, so these are the one place the running UserNotice is reachable from it.
UserNotice* g_receiver = nullptr;
QtMessageHandler g_previousHandler = nullptr;

// "yelkora: cannot save settings to ..." -> "Cannot save settings to ..."
QString sentence(const QString& message) {
    QString text = message;
    if (text.startsWith(QLatin1String("yelkora: ")))
        text.remove(0, 9);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

UserNotice::UserNotice(QObject* parent) : QObject(parent), m_replyTimeout(kReplyTimeout) {}

UserNotice::UserNotice(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus), m_replyTimeout(kReplyTimeout) {}

UserNotice::~UserNotice() {
    if (m_loggingHere) {
        qInstallMessageHandler(g_previousHandler);
        g_receiver = nullptr;
        g_previousHandler = nullptr;
    }
    for (const QPointer<QMessageBox>& box : std::as_const(m_boxes))
        delete box.data();
}

bool UserNotice::notify(const QString& body) {
    if (!m_bus)
        m_bus = QDBusConnection::sessionBus();
    if (!m_bus->isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface), "Notify");
    call << QStringLiteral("Yelkora") << 0u << QStringLiteral("dialog-warning")
         << QStringLiteral("Yelkora") << body << QStringList() << QVariantMap()
         << kLeaveItToTheServer;
    auto* watcher =
        new QDBusPendingCallWatcher(m_bus->asyncCall(call, int(m_replyTimeout.count())), this);
    m_unanswered.insert(watcher, body);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &UserNotice::answered);
    return true;
}

void UserNotice::answered(QDBusPendingCallWatcher* watcher) {
    const QString body = m_unanswered.take(watcher);
    watcher->deleteLater();
    // An error answer is also what a call that timed out gets.
    if (watcher->isError())
        showBox(body);
    if (m_unanswered.isEmpty() && m_waiting)
        m_waiting->quit();
}

void UserNotice::showBox(const QString& body) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    auto* box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Yelkora"), body, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A message box is modal by default, which would lock the tree and its panel until the
    // box is closed; this one waits beside them.
    box->setWindowModality(Qt::NonModal);
    // Above the tree window, which itself may stay on top.
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->show();
    m_boxes.append(box);
}

UserNotice::Shown UserNotice::tell(const QString& message) {
    const QString body = sentence(message);
    if (m_told.contains(body))
        return Shown::AlreadyTold;
    m_told.insert(body);
    if (notify(body))
        return Shown::Notification;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return Shown::Nowhere;
    showBox(body);
    return Shown::MessageBox;
}

void UserNotice::takeOverNoticeLog() {
    if (m_loggingHere)
        return;
    g_receiver = this;
    g_previousHandler = qInstallMessageHandler(&UserNotice::handleMessage);
    m_loggingHere = true;
}

void UserNotice::handleMessage(QtMsgType type, const QMessageLogContext& context,
                               const QString& message) {
    const bool notice =
        context.category && qstrcmp(context.category, lcNotice().categoryName()) == 0;
    if (g_previousHandler) {
        // On stderr the line reads as it always did, without the category in front.
        const QMessageLogContext plain(context.file, context.line, context.function, "default");
        g_previousHandler(type, notice ? plain : context, message);
    }
    UserNotice* receiver = g_receiver;
    if (!receiver || type != QtWarningMsg || !notice)
        return;
    if (QThread::currentThread() == receiver->thread())
        receiver->tell(message);
    else
        QMetaObject::invokeMethod(
            receiver, [receiver, message] { receiver->tell(message); }, Qt::QueuedConnection);
}

void UserNotice::finish(std::chrono::milliseconds limit, bool waitForBoxes) {
    if (!m_unanswered.isEmpty()) {
        QEventLoop loop;
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        m_waiting = &loop;
        loop.exec();
        m_waiting = nullptr;
    }
    // The service has not answered in time: taken as absent, as at any other moment.
    const QList<QString> unanswered = m_unanswered.values();
    qDeleteAll(m_unanswered.keyBegin(), m_unanswered.keyEnd());
    m_unanswered.clear();
    if (!waitForBoxes)
        return;
    for (const QString& body : unanswered)
        showBox(body);
    for (const QPointer<QMessageBox>& box : std::as_const(m_boxes))
        if (box && box->isVisible())
            box->exec();
}

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserNotice.h"

#include "NoticeLog.h"

#include <QApplication>
#include <QDBusMessage>
#include <QMessageBox>
#include <QThread>
#include <QVariantMap>

namespace yelkora {

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
// A service that has not answered by then is taken as absent; the box shows instead.
constexpr int kReplyTimeoutMs = 3000;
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

UserNotice::UserNotice(QObject* parent) : QObject(parent) {}

UserNotice::UserNotice(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_bus(bus) {}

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
    // Waited for, so that a notice sent at the close is out before the program ends.
    const QDBusMessage reply = m_bus->call(call, QDBus::Block, kReplyTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

UserNotice::Shown UserNotice::tell(const QString& message) {
    const QString body = sentence(message);
    if (notify(body))
        return Shown::Notification;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return Shown::Nowhere;
    auto* box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Yelkora"), body, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Above the tree window, which itself may stay on top.
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->show();
    m_boxes.append(box);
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

void UserNotice::waitForOpenBoxes() {
    for (const QPointer<QMessageBox>& box : std::as_const(m_boxes))
        if (box && box->isVisible())
            box->exec();
}

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Tells the desktop user about a problem they would otherwise never see, as Yelkora starts from
// a launcher or at login where nobody reads stderr: a notification through the freedesktop
// notification service on the session bus, or, when no such service answers, a small message
// box. The line on stderr stays as well.
#pragma once

#include <optional>
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QMessageBox;

namespace yelkora {

class UserNotice : public QObject {
    Q_OBJECT
public:
    enum class Shown { Notification, MessageBox, Nowhere };

    // Sends to the notification service on the session bus, reached only when there is
    // something to tell; or on `bus`, a private bus in tests.
    explicit UserNotice(QObject* parent = nullptr);
    explicit UserNotice(const QDBusConnection& bus, QObject* parent = nullptr);
    ~UserNotice() override;
    UserNotice(const UserNotice&) = delete;
    UserNotice& operator=(const UserNotice&) = delete;

    // One problem, worded "yelkora: <what happened>". The box needs a widget application;
    // without one the message stays on stderr alone.
    Shown tell(const QString& message);

    // From now on the warnings of the notice category (NoticeLog.h) are told here too, from any
    // thread; every message still goes to the handler that was in place. Until destruction.
    void takeOverNoticeLog();

    // Waits until the user has closed the message boxes still open, so that a problem met at
    // the close is read before the program ends.
    void waitForOpenBoxes();

private:
    bool notify(const QString& body);
    static void handleMessage(QtMsgType type, const QMessageLogContext& context,
                              const QString& message);

    std::optional<QDBusConnection> m_bus;
    QList<QPointer<QMessageBox>> m_boxes;
    bool m_loggingHere = false;
};

} // namespace yelkora

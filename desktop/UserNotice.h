// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Tells the desktop user about a problem they would otherwise never see, as Yelkora starts from
// a launcher or at login where nobody reads stderr: a notification through the freedesktop
// notification service on the session bus, or, when no such service answers, a small message
// box. The line on stderr stays as well.
//
// Nothing here makes the program wait: the notification is sent without waiting for the
// service's answer (a service that never answers would freeze the tree and the panel), and
// the box does not block the other windows. Only the end of the run waits, briefly.
#pragma once

#include <chrono>
#include <optional>
#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QDBusPendingCallWatcher;
class QEventLoop;
class QMessageBox;

namespace yelkora {

class UserNotice : public QObject {
    Q_OBJECT
public:
    enum class Shown {
        Notification, // sent; should the service refuse it or not answer in time, a box shows
        MessageBox,
        Nowhere,     // no service and no widget application: stderr alone
        AlreadyTold, // the same message was told before in this run
    };
    Q_ENUM(Shown)

    // Sends to the notification service on the session bus, reached only when there is
    // something to tell; or on `bus`, a private bus in tests.
    explicit UserNotice(QObject* parent = nullptr);
    explicit UserNotice(const QDBusConnection& bus, QObject* parent = nullptr);
    ~UserNotice() override;
    UserNotice(const UserNotice&) = delete;
    UserNotice& operator=(const UserNotice&) = delete;

    // One problem, worded "yelkora: <what happened>", told once per run however often it
    // happens (a save that fails at the start fails again at the close, for the same cause).
    // The box needs a widget application; without one the message stays on stderr alone.
    Shown tell(const QString& message);

    // How long the service has to answer before the box shows instead; for tests.
    void setReplyTimeout(std::chrono::milliseconds timeout) { m_replyTimeout = timeout; }

    // From now on the warnings of the notice category (NoticeLog.h) are told here too, from any
    // thread; every message still goes to the handler that was in place. Until destruction.
    void takeOverNoticeLog();

    // The end of the run: waits at most `limit` in all for the service's answers still due.
    // Then, with `waitForBoxes`, a notice the service did not take shows as a box, and this
    // waits until the user has closed the boxes still open, so that a problem met at the close
    // is read before the program ends; without it (the session is ending and nobody would
    // read them) no box shows.
    void finish(std::chrono::milliseconds limit, bool waitForBoxes);

    // Notifications sent whose answer has not come yet.
    int unanswered() const { return int(m_unanswered.size()); }

private:
    bool notify(const QString& body);
    void answered(QDBusPendingCallWatcher* watcher);
    void showBox(const QString& body);
    static void handleMessage(QtMsgType type, const QMessageLogContext& context,
                              const QString& message);

    std::optional<QDBusConnection> m_bus;
    std::chrono::milliseconds m_replyTimeout;
    QHash<QDBusPendingCallWatcher*, QString> m_unanswered;
    QSet<QString> m_told;
    QList<QPointer<QMessageBox>> m_boxes;
    QEventLoop* m_waiting = nullptr;
    bool m_loggingHere = false;
};

} // namespace yelkora

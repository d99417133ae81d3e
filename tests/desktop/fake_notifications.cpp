// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A stand-in for the desktop's notification service on a private bus, for tst_usernotice:
//   fake_notifications BUS-ADDRESS [--silent]
// registers org.freedesktop.Notifications, prints "ready", then one line per notification:
// "notify<TAB>app name<TAB>summary<TAB>body". With --silent it takes every call and never
// answers, as a hung notification daemon does.
#include <cstdio>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class Notifications : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit Notifications(bool silent) : m_silent(silent) {}

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeout) {
        Q_UNUSED(replacesId);
        Q_UNUSED(icon);
        Q_UNUSED(actions);
        Q_UNUSED(hints);
        Q_UNUSED(timeout);
        std::printf("notify\t%s\t%s\t%s\n", qUtf8Printable(appName), qUtf8Printable(summary),
                    qUtf8Printable(body));
        std::fflush(stdout);
        if (m_silent)
            setDelayedReply(true); // and no reply ever follows
        return ++m_lastId;
    }

private:
    bool m_silent;
    uint m_lastId = 0;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool silent = args.size() == 3 && args[2] == QLatin1String("--silent");
    if (args.size() != 2 && !silent)
        return 2;
    QDBusConnection bus = QDBusConnection::connectToBus(args[1], "fake");
    Notifications service(silent);
    if (!bus.registerObject("/org/freedesktop/Notifications", &service,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService("org.freedesktop.Notifications"))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}

#include "fake_notifications.moc"

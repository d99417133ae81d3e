// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A stand-in for the desktop's notification service on a private bus, for tst_usernotice:
//   fake_notifications BUS-ADDRESS
// registers org.freedesktop.Notifications, prints "ready", then one line per notification:
// "notify<TAB>app name<TAB>summary<TAB>body".
#include <cstdio>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class Notifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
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
        return ++m_lastId;
    }

private:
    uint m_lastId = 0;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2)
        return 2;
    QDBusConnection bus = QDBusConnection::connectToBus(app.arguments()[1], "fake");
    Notifications service;
    if (!bus.registerObject("/org/freedesktop/Notifications", &service,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService("org.freedesktop.Notifications"))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}

#include "fake_notifications.moc"

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlatformStart.h"

#include <cstdio>
#include <QByteArray>
#include <QList>
#include <sys/resource.h>
#include <unistd.h>

namespace yelkora {

namespace {

// A run holds about 17 files at once (the X connection, the session bus, the event loop's
// wake-ups, the lock, shared-memory images); the rest is room for fonts, Mesa and the panel.
constexpr rlim_t kDescriptorsNeeded = 64;

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

// A message handler is a plain function: these globals are its only state, set while a
// PlatformStart lives (the main thread, during the application object's construction).
QtMessageHandler g_previous = nullptr;
QString g_failure;
std::function<void()> g_cleanUp;
QList<HeldMessage> g_held;

void handleDuringStart(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        g_held.append({type, QByteArray(context.category), text});
        return;
    }
    if (g_cleanUp)
        g_cleanUp();
    std::fprintf(stderr, "yelkora: %s\n", qPrintable(g_failure));
    std::fflush(stderr);
    // Not exit(): the application object is half made, and its static parts would be torn
    // down under it. Nothing is left to save at this point.
    _exit(1);
}

} // namespace

PlatformStart::PlatformStart(QString failure, std::function<void()> cleanUp) {
    g_failure = std::move(failure);
    g_cleanUp = std::move(cleanUp);
    g_previous = qInstallMessageHandler(&handleDuringStart);
}

PlatformStart::~PlatformStart() {
    qInstallMessageHandler(g_previous);
    const QList<HeldMessage> held = std::exchange(g_held, {});
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        if (g_previous)
            g_previous(message.type, context, message.text);
    }
    g_previous = nullptr;
    g_cleanUp = {};
}

bool PlatformStart::enoughDescriptors(QString* failure) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= kDescriptorsNeeded)
        return true;
    if (limit.rlim_max >= kDescriptorsNeeded) {
        limit.rlim_cur = kDescriptorsNeeded;
        if (setrlimit(RLIMIT_NOFILE, &limit) == 0)
            return true;
    }
    if (failure)
        *failure = QStringLiteral("only %1 files may be open at once (ulimit -n); Yelkora needs %2")
                       .arg(limit.rlim_max)
                       .arg(kDescriptorsNeeded);
    return false;
}

} // namespace yelkora

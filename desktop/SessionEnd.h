// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// How a desktop session ends Yelkora without pressing Exit: a session manager, a terminal or
// `kill` sends SIGTERM, SIGHUP or SIGINT, or the X server simply goes away at logout. Both
// must still leave the user's moves and settings saved.
//
// The signals are turned into a Qt signal on the event loop (a self-pipe read by a socket
// notifier; the handler itself only write()s), so the program ends through its ordinary close.
//
// A lost X server cannot be met that way: Qt's X11 platform ends the process with exit(1)
// from its event processing as soon as it finds the connection broken (and Xlib's I/O error
// handler does the same when a GLX call finds it first). The save for that case therefore
// runs as an exit handler, armed while this object lives, and must not touch the display.
#pragma once

#include <functional>
#include <memory>
#include <QObject>
#include <QSocketNotifier>

namespace yelkora {

class SessionEnd : public QObject {
    Q_OBJECT
public:
    // Catches SIGTERM, SIGHUP and SIGINT until destroyed, except one the process was
    // started with ignored (nohup, a background job); needs the application object. One at a
    // time: the signal handler and the exit handler serve the newest one.
    explicit SessionEnd(QObject* parent = nullptr);
    ~SessionEnd() override;

    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

    // False when the signals could not be caught; they then end the program unsaved.
    bool catching() const { return m_notifier != nullptr; }

    // `save` runs once if the process is ended by exit() while this object lives, which is
    // how the X11 platform ends it when the display is lost. It runs inside exit(), with
    // the program's objects still alive but the display gone: it must not ask anything of
    // the X server. Destroying this object disarms it, so a normal return from main() does
    // not run it.
    void setSaveWhenDisplayLost(std::function<void()> save);

signals:
    // One of the three signals arrived; `signalNumber` says which.
    void endRequested(int signalNumber);

private:
    void readSignals();
    static void runSaveAtExit();

    int m_readEnd = -1;
    int m_writeEnd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_saveWhenDisplayLost;
};

} // namespace yelkora

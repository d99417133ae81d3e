// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// How a desktop session ends Yelkora without pressing Exit: a session manager, a terminal or
// `kill` sends SIGTERM, SIGHUP or SIGINT, or the X server simply goes away at logout. Both
// must still leave the user's moves and settings saved.
//
// The signals are turned into a Qt signal on the event loop (a self-pipe read by a socket
// notifier; the handler itself only write()s), so the program ends through its ordinary close.
// The handlers go in before the program reads anything (catchSignals()); a signal that comes
// before the application object waits in the pipe, or, earlier still, blocked (holdSignals()).
//
// SIGPIPE and SIGXFSZ are caught and dropped: a write to a pipe whose reader has gone (stderr
// of a closed terminal) or past the file-size limit then fails with EPIPE or EFBIG, which the
// writer handles (a failed save), instead of ending the program. They are caught rather than
// ignored because an ignored signal stays ignored in the programs Yelkora starts.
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
    // First thing in main(): blocks the signals catchSignals() handles. A blocked signal stays
    // pending across exec(), so one sent while the program restarts itself is not lost.
    static void holdSignals();
    // Catches SIGTERM, SIGHUP and SIGINT (except one the process was started with ignored:
    // nohup, a background job) and drops SIGPIPE and SIGXFSZ, then unblocks them. Needs no
    // application object. False when the ending signals cannot be caught.
    static bool catchSignals();
    // Whether an ending signal has arrived since catchSignals(): a start that has not yet
    // read or drawn anything simply ends.
    static bool endWasRequested();

    // Reads the signals caught since catchSignals() (which it calls when nobody has) until
    // destroyed, then gives the process its former handling of the ending signals back; needs
    // the application object. One at a time: the signal handler and the exit handler serve
    // the newest one.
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

    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_saveWhenDisplayLost;
};

} // namespace yelkora

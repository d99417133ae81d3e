// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// One Yelkora per user and X display. The first to start holds an flock() on a lock file in
// the user's runtime folder and answers on a local socket beside it; a later start finds the
// lock taken, asks the running one to open its settings panel, and ends without drawing or
// writing anything.
//
// The lock, not the socket, decides who runs: the kernel drops an flock() when its holder
// dies, even by kill -9, so a stale lock never blocks a start, and two starts at once cannot
// both win. The holder removes both files as it ends; a lock won on a file that has just lost
// its name is taken again on the new one. Only the lock's holder makes the socket, so a socket file
// found by the holder is a dead run's leftover and is removed.
//
// claim() needs no application object: a second start decides before Qt or the display is
// touched. listen() comes once the application object exists.
#pragma once

#include <chrono>
#include <functional>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;

namespace yelkora {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        First,      // the lock is ours: this process runs the tree
        HandedOver, // a running Yelkora has opened its panel; this one ends
        NoAnswer,   // a Yelkora holds the lock but did not answer in time
        Unguarded,  // no lock could be made (see failure()); run without the guard
        Stopped,    // told to stop while it waited (the session is ending)
    };

    // The lock and the socket for the current user on `display` (spelled as $DISPLAY does),
    // in `folder`; an empty folder means the user's runtime folder (runtimeFolder()).
    explicit SingleInstance(const QByteArray& display, const QString& folder = QString());
    ~SingleInstance() override;

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock, or hands over to the Yelkora that holds it. While the holder is still
    // starting (locked, not yet answering), or ending, tries again until `patience` has
    // passed; a holder that dies meanwhile leaves the lock to this process. `stop`, asked
    // while it waits, ends the wait.
    Claim claim(std::chrono::milliseconds patience, const std::function<bool()>& stop = {});

    // Starts answering later starts; needs the application object and a First claim. A
    // dead run's socket file is removed first. False, with failure() set, when it cannot.
    // The answering ends, and the socket file goes, with the application object.
    bool listen();

    // Removes the socket file and the lock file now, while the lock is still this process's:
    // for an end that never returns to the event loop or to main() (a lost display), after
    // which nothing else would remove them. Touches nothing but the files. The destructor
    // removes both as well.
    void removeFiles();

    // Asked before each answer. False hangs up on the later start unanswered, so it waits for
    // this process to end and then takes the lock: for a tree on its way out, whose panel
    // would open only to vanish.
    void setWilling(std::function<bool()> willing) { m_willing = std::move(willing); }

    // Why the last claim() or listen() fell short, for a one-line message.
    QString failure() const { return m_failure; }

    QString lockPath() const;
    QString socketPath() const;

    // The part of the names that tells displays apart: ":0", ":0.0" and "unix:0" are all
    // display 0 of this machine ("0"); "host:10.0" is "host-10"; no display gives "none".
    static QString displayKey(const QByteArray& display);
    // $XDG_RUNTIME_DIR when it is the user's own private folder, else /tmp/yelkora-<uid>,
    // made private, else (when another user took that name first) $XDG_CACHE_HOME/yelkora
    // (~/.cache/yelkora); empty, with `warning` set, when none can be had safely. The
    // fallback is fixed rather than $TMPDIR so that every start on the machine finds the same
    // one. `sharedTemporary` stands in for /tmp in tests.
    static QString runtimeFolder(QString* warning = nullptr,
                                 const QByteArray& sharedTemporary = "/tmp");

signals:
    // A later start asked for the settings panel at the pointer.
    void panelRequested();

private:
    enum class Lock { Taken, Held, Broken };
    Lock tryLock();
    // Whether the lock this process holds is on the file that lockPath() names.
    bool lockFileIsOurs() const;
    void removeLockFile();
    bool askRunning(std::chrono::steady_clock::time_point deadline,
                    const std::function<bool()>& stop);
    void serve();

    QString m_folder;
    QString m_key;
    QString m_failure;
    int m_lockFd = -1;
    QPointer<QLocalServer> m_server;
    std::function<bool()> m_willing;
};

} // namespace yelkora

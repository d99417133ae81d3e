// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionEnd.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace yelkora {

namespace {

constexpr std::array kEndingSignals{SIGTERM, SIGHUP, SIGINT};
// A write to a closed pipe and a write past the file-size limit fail instead of ending us.
constexpr std::array kDroppedSignals{SIGPIPE, SIGXFSZ};

// A signal handler and an exit handler can reach nothing but globals. The signal handler only
// reads them; they are written on the main thread by catchSignals() and ~SessionEnd().
std::atomic<int> signalWriteEnd{-1};
int signalReadEnd = -1;
std::atomic<bool> endSignalled{false};
std::atomic<SessionEnd*> armedForExit{nullptr};

std::array<struct sigaction, kEndingSignals.size()> previousActions{};

// Async-signal-safe: one write() of the signal's number, errno left as it was found.
extern "C" void onEndingSignal(int number) {
    const int savedErrno = errno;
    endSignalled.store(true, std::memory_order_relaxed);
    const int fd = signalWriteEnd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(number);
        // A full pipe already holds a request to end; losing this one changes nothing.
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
    }
    errno = savedErrno;
}

extern "C" void onDroppedSignal(int) {}

sigset_t handledSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int number : kEndingSignals)
        sigaddset(&set, number);
    for (const int number : kDroppedSignals)
        sigaddset(&set, number);
    return set;
}

// Gives the ending signals their former handling back and closes the pipe.
void releaseSignals() {
    if (signalWriteEnd.load() < 0)
        return;
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
        sigaction(kEndingSignals[i], &previousActions[i], nullptr);
    const int writeEnd = signalWriteEnd.exchange(-1);
    close(signalReadEnd);
    close(writeEnd);
    signalReadEnd = -1;
    endSignalled.store(false);
}

} // namespace

void SessionEnd::holdSignals() {
    const sigset_t set = handledSignals();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

bool SessionEnd::catchSignals() {
    const sigset_t set = handledSignals();
    if (signalWriteEnd.load() < 0) {
        struct sigaction dropped {};
        dropped.sa_handler = &onDroppedSignal;
        sigemptyset(&dropped.sa_mask);
        dropped.sa_flags = SA_RESTART;
        for (const int number : kDroppedSignals)
            sigaction(number, &dropped, nullptr);

        int ends[2];
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
            std::fprintf(stderr, "yelkora: cannot watch for the session's end: %s\n",
                         std::strerror(errno));
            sigprocmask(SIG_UNBLOCK, &set, nullptr);
            return false;
        }
        signalReadEnd = ends[0];
        signalWriteEnd.store(ends[1]);

        struct sigaction action {};
        action.sa_handler = &onEndingSignal;
        sigemptyset(&action.sa_mask);
        // Restarted system calls keep a signal from failing whatever the program was doing.
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
            sigaction(kEndingSignals[i], nullptr, &previousActions[i]);
            // An ignored signal stays ignored: `nohup yelkora` must outlive its terminal, and a
            // shell starts background jobs with SIGINT ignored.
            if (previousActions[i].sa_handler != SIG_IGN)
                sigaction(kEndingSignals[i], &action, nullptr);
        }
    }
    // A signal held back until now is delivered here, to the handler.
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    return true;
}

bool SessionEnd::endWasRequested() {
    return endSignalled.load();
}

SessionEnd::SessionEnd(QObject* parent) : QObject(parent) {
    if (!catchSignals())
        return;
    m_notifier = std::make_unique<QSocketNotifier>(signalReadEnd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SessionEnd::readSignals);
}

SessionEnd::~SessionEnd() {
    SessionEnd* self = this;
    armedForExit.compare_exchange_strong(self, nullptr);
    if (!m_notifier)
        return;
    m_notifier.reset();
    releaseSignals();
}

void SessionEnd::setSaveWhenDisplayLost(std::function<void()> save) {
    m_saveWhenDisplayLost = std::move(save);
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(&SessionEnd::runSaveAtExit); });
    armedForExit.store(m_saveWhenDisplayLost ? this : nullptr);
}

void SessionEnd::runSaveAtExit() {
    // Taken, not read: the save runs at most once, even if it ends up calling exit() again.
    SessionEnd* armed = armedForExit.exchange(nullptr);
    if (!armed || !armed->m_saveWhenDisplayLost)
        return;
    std::fputs("yelkora: ended from outside the event loop; saving the settings\n", stderr);
    armed->m_saveWhenDisplayLost();
}

void SessionEnd::readSignals() {
    unsigned char numbers[16];
    ssize_t count = 0;
    while ((count = read(signalReadEnd, numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit endRequested(numbers[i]);
    }
}

} // namespace yelkora

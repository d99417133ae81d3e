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

// A signal handler and an exit handler can reach nothing but globals. These two are the
// only ones, written on the main thread when a SessionEnd is made or destroyed.
std::atomic<int> signalWriteEnd{-1};
std::atomic<SessionEnd*> armedForExit{nullptr};

std::array<struct sigaction, kEndingSignals.size()> previousActions{};

// Async-signal-safe: one write() of the signal's number, errno left as it was found.
extern "C" void onEndingSignal(int number) {
    const int savedErrno = errno;
    const int fd = signalWriteEnd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(number);
        // A full pipe already holds a request to end; losing this one changes nothing.
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

SessionEnd::SessionEnd(QObject* parent) : QObject(parent) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "yelkora: cannot watch for the session's end: %s\n",
                     std::strerror(errno));
        return;
    }
    m_readEnd = ends[0];
    m_writeEnd = ends[1];
    m_notifier = std::make_unique<QSocketNotifier>(m_readEnd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SessionEnd::readSignals);
    signalWriteEnd.store(m_writeEnd);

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

SessionEnd::~SessionEnd() {
    SessionEnd* self = this;
    armedForExit.compare_exchange_strong(self, nullptr);
    if (m_writeEnd < 0)
        return;
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
        sigaction(kEndingSignals[i], &previousActions[i], nullptr);
    signalWriteEnd.store(-1);
    m_notifier.reset();
    close(m_readEnd);
    close(m_writeEnd);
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
    while ((count = read(m_readEnd, numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit endRequested(numbers[i]);
    }
}

} // namespace yelkora

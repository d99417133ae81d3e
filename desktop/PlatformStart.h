// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The start of Qt's X11 platform, made to fail the way the rest of the start fails: one line
// and exit code 1.
//
// X11Desktop::displayReachable() finds a missing display before Qt is touched, but the display
// can go away between that check and Qt's own connection (a logout under load), and Qt's X11
// platform can refuse a display the check accepts (a screen number the server lacks). Qt then
// ends the program with a fatal message and abort(), which leaves a core dump and the crash
// reporter's window behind for what is an ordinary failure to start.
#pragma once

#include <functional>
#include <QString>

namespace yelkora {

class PlatformStart {
public:
    // While this object lives, a fatal message (the one Qt sends when no platform could be
    // started) runs `cleanUp`, writes "yelkora: <failure>" to stderr and ends the process
    // with exit code 1. The warnings Qt writes meanwhile are held back, so that the line is
    // the only one, and passed on when the start goes through.
    explicit PlatformStart(QString failure, std::function<void()> cleanUp = {});
    ~PlatformStart();
    PlatformStart(const PlatformStart&) = delete;
    PlatformStart& operator=(const PlatformStart&) = delete;

    // Whether the process may open enough files for the platform, raising its own soft limit
    // up to the hard one when needed; false with `failure` set when even the hard limit is too
    // low. Below it the start does not fail but hangs: a shared-memory image of the X11
    // platform comes back from the server as a file descriptor, which the kernel drops at the
    // limit, and libxcb waits for it for good.
    static bool enoughDescriptors(QString* failure);
};

} // namespace yelkora

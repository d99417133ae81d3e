// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Starts a Qt platform the way the program does, for tst_platformstart:
//   platform_start_probe         makes the application object inside a PlatformStart, with the
//                                platform and display the environment names; prints "started"
//   platform_start_probe FILES   sets the descriptor limit (soft and hard) to FILES, then asks
//                                enoughDescriptors(): prints the soft limit after it, or fails
//                                with its line
#include "PlatformStart.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <QGuiApplication>
#include <sys/resource.h>

int main(int argc, char** argv) {
    if (argc == 2) {
        const auto files = static_cast<rlim_t>(std::strtoul(argv[1], nullptr, 10));
        const rlimit limit{files, files};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return 2;
        QString failure;
        if (!yelkora::PlatformStart::enoughDescriptors(&failure)) {
            std::fprintf(stderr, "yelkora: %s\n", qPrintable(failure));
            return 1;
        }
        rlimit now{};
        getrlimit(RLIMIT_NOFILE, &now);
        std::printf("%lu\n", static_cast<unsigned long>(now.rlim_cur));
        return 0;
    }
    std::optional<yelkora::PlatformStart> start(std::in_place, QStringLiteral("the probe's line"),
                                                [] {
                                                    std::fputs("cleaned up\n", stdout);
                                                    std::fflush(stdout);
                                                });
    QGuiApplication app(argc, argv);
    start.reset();
    std::puts("started");
    return 0;
}

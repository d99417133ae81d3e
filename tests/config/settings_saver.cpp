// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Saves the settings file for tests that must run the save in a process of its own.
//   settings_saver PATH         saves over and over until killed, so a test can kill it
//                               mid-save; each save writes one consistent set: "Rotate", "top"
//                               and "left" all hold 1, or all hold 2
//   settings_saver --once PATH  loads, saves once with "Rotate", "top" and "left" at 3; exits
//                               0 when the save succeeded, 1 when it failed
#include "SettingsFile.h"

#include <cstdio>
#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--once")) {
        yelkora::SettingsFile file(args[2]);
        yelkora::SettingsValues values;
        values.rotate = values.top = values.left = 3;
        return yelkora::writeSettings(file, values) ? 0 : 1;
    }
    if (args.size() != 2)
        return 2;
    // One load, then saves back to back: nearly all of the time is spent inside the save.
    yelkora::SettingsFile file(args[1]);
    for (int marker = 1;; marker = 3 - marker) {
        yelkora::SettingsValues values;
        values.rotate = values.top = values.left = marker;
        if (!yelkora::writeSettings(file, values))
            return 1;
        std::puts("saved");
        std::fflush(stdout);
    }
}

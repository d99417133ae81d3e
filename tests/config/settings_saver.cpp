// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Saves the settings file over and over until killed, so a test can kill it mid-save. Each
// save writes one consistent set: "Rotate", "top" and "left" all hold 1, or all hold 2.
#include "SettingsFile.h"

#include <cstdio>
#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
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

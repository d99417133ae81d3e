// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// How GLib, which GNOME, Xfce and `gio launch` start autostart entries with, reads a Desktop
// Entry: kept apart from the Qt code of the tests, as GLib's headers and Qt's keywords clash.
#pragma once

#include <QString>
#include <QStringList>

namespace yelkora::test {

struct GLibCommand {
    QStringList argv; // the command a launcher runs, with no files or URLs passed
    QString error;    // why GLib refused the entry; empty when it took it
};

// The Exec value of `desktopFile` as GLib's launcher turns it into a command: the key-file
// string escapes, then the field codes (%% becomes %), then the shell quoting.
GLibCommand glibCommand(const QString& desktopFile);

// Whether GLib takes the entry as an application it can start: it must parse and name a
// program that exists. `error` tells why not.
bool glibAcceptsEntry(const QString& desktopFile, QString* error);

// The value of the localised string `key` that GLib gives a user of `locale` ("be_BY.UTF-8",
// "de", "C"), as a menu or a session's settings would show it; empty when it has none.
QString glibLocaleString(const QString& desktopFile, const char* key, const QString& locale);

} // namespace yelkora::test

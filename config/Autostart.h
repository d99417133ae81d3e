// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Starting with the session: a Desktop Entry "Yelkora.desktop" in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart, ~/.config/autostart by default). Unchecking the autostart box
// deletes the entry at once; checking it makes the entry pending, and the settings save at the
// close writes it. Nothing here writes or deletes a file outside the autostart folder.
#pragma once

#include <QByteArray>
#include <QString>

namespace yelkora {

// Whether the user checked the autostart box during this run (and did not uncheck it again).
extern bool ShortcutPending;
// The entry's full path; empty until the tree window fixes it with initShortcutPath().
extern QString ShortcutPath;

QString autostartFolder();
QString autostartEntryPath();
// ShortcutPath := autostartEntryPath(); called once when the tree window is created.
void initShortcutPath();

// One argument quoted for an Exec line: in double quotes with " ` $ \ escaped, % doubled,
// then the string-value escapes of the file (\ as \\, newline, tab and return as \n \t \r).
QString quoteExecArgument(const QString& argument);
// The Exec value that starts `program` (an absolute path) with no arguments: the quoted path.
// A path holding % goes through /bin/sh as its first argument instead, because GLib-based
// launchers look the program up before they turn %% back into %.
QString execValue(const QString& program);
// The Exec value that starts the file at `programFile`, an absolute path as the file system
// spells it. A Desktop Entry is UTF-8 text, so a path that is not UTF-8 cannot be written as
// it is: it goes into a /bin/sh command that prints its bytes from octal escapes and runs the
// file so named.
QString execValueOfFile(const QByteArray& programFile);
// The entry's text: [Desktop Entry], Type=Application, Name=Yelkora, the launcher's Comment
// in English and Comment[ru], Comment[be], Comment[uk] in the other languages of the panel,
// and the Exec value of the absolute path of `programFile`.
QByteArray autostartEntry(const QByteArray& programFile);
// The running program's file, as the file system spells it, even when that is not UTF-8.
QByteArray runningProgramFile();

// The autostart box was clicked: unchecked deletes the entry (a missing one is the normal
// case); then ShortcutPending follows the box.
void Switch1Switch(bool checked);

// The last step of the settings save: writes the entry for `programFile` atomically when
// ShortcutPending, creating the folder if needed; the old entry stays whole when the disk is
// full. A failure is told to the user (NoticeLog.h) and returns false; the run goes on.
bool writeShortcutIfPending(const QByteArray& programFile);

} // namespace yelkora

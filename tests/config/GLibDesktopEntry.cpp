// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "GLibDesktopEntry.h"

#include <gio/gdesktopappinfo.h>
#include <glib.h>
#include <QFile>

namespace yelkora::test {

namespace {

// Reads a Desktop Entry the way GLib does, so the tests can hold Yelkora's entries up against it.
// To build a command, the key file is loaded and its Exec string fetched with the key-file escapes
// undone. The field codes are then stripped by hand, and what remains is split by GLib's shell
// parser. The other two functions ask GIO whether it can build an application from the file, and
// read one localised key with every translation loaded. Each function frees every GLib object it
// makes before it returns, and turns a GError into text through takeError, which also frees it.
QString takeError(GError* error) {
    const QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown");
    g_clear_error(&error);
    return text;
}

} // namespace

GLibCommand glibCommand(const QString& desktopFile) {
    GKeyFile* file = g_key_file_new();
    GError* error = nullptr;
    GLibCommand result;
    // On a failed load the result carries only the error text, with argv left empty, and the key
    // file is still freed.
    if (!g_key_file_load_from_file(file, QFile::encodeName(desktopFile).constData(),
                                   G_KEY_FILE_NONE, &error)) {
        result.error = takeError(error);
        g_key_file_free(file);
        return result;
    }
    gchar* exec =
        g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC, &error);
    // The key file can go at once: the Exec string is a copy owned by this function until the
    // g_free below.
    g_key_file_free(file);
    if (!exec) {
        result.error = takeError(error);
        return result;
    }
    // GLib expands the field codes on the raw line, before the shell quoting is undone; with
    // nothing to open, %% is the only code that leaves a character behind.
    QByteArray expanded;
    // For example "a%fb%%c" becomes "ab%c": %f and every other code vanish with their letter, %%
    // leaves one %, and a lone % at the very end is kept, because p[1] is then the terminator.
    for (const char* p = exec; *p; ++p) {
        if (p[0] == '%' && p[1] != '\0') {
            if (p[1] == '%')
                expanded += '%';
            // This skips the code letter; the loop's own ++p then moves past it.
            ++p;
        } else {
            expanded += *p;
        }
    }
    g_free(exec);
    gint argc = 0;
    gchar** argv = nullptr;
    // Unbalanced quotes left after the expansion make GLib refuse the line, and its message
    // becomes the result's error.
    if (!g_shell_parse_argv(expanded.constData(), &argc, &argv, &error)) {
        result.error = takeError(error);
        return result;
    }
    for (int i = 0; i < argc; ++i)
        result.argv << QString::fromUtf8(argv[i]);
    g_strfreev(argv);
    return result;
}

bool glibAcceptsEntry(const QString& desktopFile, QString* error) {
    GDesktopAppInfo* info =
        g_desktop_app_info_new_from_filename(QFile::encodeName(desktopFile).constData());
    if (!info) {
        if (error)
            *error = QStringLiteral("GLib could not load the entry or find its program");
        return false;
    }
    // The app info is only wanted as a yes or no, so it is released straight away.
    g_object_unref(info);
    return true;
}

QString glibLocaleString(const QString& desktopFile, const char* key, const QString& locale) {
    GKeyFile* file = g_key_file_new();
    QString value;
    // Loaded with every translation, as for a user of `locale` rather than of this process.
    if (g_key_file_load_from_file(file, QFile::encodeName(desktopFile).constData(),
                                  G_KEY_FILE_KEEP_TRANSLATIONS, nullptr)) {
        // With no matching translation GLib gives the untranslated value; with no key at all it
        // gives null, which becomes an empty QString.
        gchar* text = g_key_file_get_locale_string(file, G_KEY_FILE_DESKTOP_GROUP, key,
                                                   locale.toUtf8().constData(), nullptr);
        value = QString::fromUtf8(text);
        g_free(text);
    }
    g_key_file_free(file);
    return value;
}

} // namespace yelkora::test

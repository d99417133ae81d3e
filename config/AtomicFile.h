// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Replacing a small file whole: the new text goes to a temporary file beside it ("<name>.XXXXXX"),
// which is renamed over the old one only after every byte of it was written, flushed to the disk
// and closed without an error. A full disk, a quota or a file-size limit therefore leaves the old
// file as it was. Writes go straight to the descriptor, unbuffered, so no failure can hide in a
// buffer flushed later (QSaveFile::commit() in Qt 6.4 does not check that flush).
#pragma once

#include <chrono>
#include <QByteArrayView>
#include <QString>

namespace yelkora {

// Writes `data` as the whole new content of `path`. A path that is a link to an existing file
// replaces that file and keeps the link. An existing file keeps its permission bits, except
// set-user-ID and set-group-ID; a new one gets the default ones. Returns an empty string on
// success, else the reason, as the system words it ("No space left on device"); the temporary
// file is then removed.
QString replaceFileWhole(const QString& path, QByteArrayView data);

// Temporary files that a killed save of `path` left behind: "<name>." followed by six letters or
// digits, plain files last changed at least `minimumAge` ago (a younger one may belong to a save
// another running copy is making). Removes them and returns how many went.
int removeLeftoverTemporaries(const QString& path, std::chrono::seconds minimumAge);

} // namespace yelkora

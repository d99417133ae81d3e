// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserFolders.h"

#include <pwd.h>
#include <QDir>
#include <QFile>
#include <unistd.h>
#include <vector>

namespace yelkora {

namespace {

QString homeFromPasswordDatabase() {
    // sysconf gives -1 when the system sets no limit, so the buffer then falls back to 16384
    // bytes.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A lookup error, an account with no entry or an entry without a home folder all give an empty
    // string.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    return QFile::decodeName(found->pw_dir);
}

} // namespace

QString userHomeFolder() {
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty() && QDir::isAbsolutePath(home))
        return QDir::cleanPath(home);
    const QString account = homeFromPasswordDatabase();
    // A relative home from the database is skipped like a relative $HOME.
    if (!account.isEmpty() && QDir::isAbsolutePath(account))
        return QDir::cleanPath(account);
    return QStringLiteral("/");
}

QString userConfigFolder() {
    const QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!base.isEmpty() && QDir::isAbsolutePath(base))
        return base;
    const QString home = userHomeFolder();
    // A home of "/" is dropped before appending, so the result is "/.config" rather than
    // "//.config".
    return (home == QLatin1String("/") ? QString() : home) + QStringLiteral("/.config");
}

} // namespace yelkora

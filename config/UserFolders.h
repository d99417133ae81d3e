// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The user's folders that Yelkora keeps its files under.
#pragma once

#include <QString>

namespace yelkora {

// $HOME when it holds an absolute path, else the account's home folder from the password
// database (a session started without HOME still has one), else "/".
QString userHomeFolder();

// $XDG_CONFIG_HOME when it holds an absolute path (the base directory rules ignore a relative
// one), else <home>/.config.
QString userConfigFolder();

} // namespace yelkora

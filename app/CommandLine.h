// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The command line, read before anything else starts: --help and --version answer and end
// the program, an option it does not know ends it with one line on stderr, and Qt's own
// options that make sense for the tree (such as the -session a session manager restores it
// with) are left for Qt.
#pragma once

#include <cstdio>
#include <optional>

namespace yelkora {

// The exit code when the command line ends the program here (0 after --help or --version,
// 2 for an unknown option or a stray argument), nothing when it should start.
std::optional<int> answerCommandLine(int argc, const char* const argv[], std::FILE* out = stdout,
                                     std::FILE* err = stderr);

} // namespace yelkora

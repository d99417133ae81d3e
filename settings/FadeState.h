// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The direction of the settings panel's running fade, shared with the tree window:
// false fades in, true fades out. False at start.
#pragma once

namespace yelkora {

extern bool SettingsFadeOut;

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FadeState.h"

namespace yelkora {

bool SettingsFadeOut = false;

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RotationStep.h"

namespace yelkora {

float RotationStep = 0.0f;

} // namespace yelkora

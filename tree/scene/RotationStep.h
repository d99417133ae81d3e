// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// How far the tree turns per rotation tick, in degrees (single precision): negative turns
// the other way, 0 stands still. The speed slider of the settings panel writes it while it
// moves; the tree window's rotation tick reads it.
#pragma once

namespace yelkora {

extern float RotationStep;

} // namespace yelkora

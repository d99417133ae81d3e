// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The generated meshes and images, built into the program as one Qt resource blob.
//
// Link `yelkora_assets` and call yelkora::initAssets() once before the first read of
// ":/assets/..." (e.g. ":/assets/Lantern.glb", ":/assets/needles.png"). The call is what
// keeps the blob in the executable: a static library member nobody references is left
// out by the linker. Calling it again, from any thread, does nothing more.
#pragma once

namespace yelkora {

// Registers the assets under ":/assets/"; true when they are available.
bool initAssets();

} // namespace yelkora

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

// The blob is read once, at start-up: every mesh and texture is copied out of it into the
// renderer. Afterwards its pages only add to the program's memory, so this hands them back
// to the system; a later read of an asset still works, it loads them from the file again.
void releaseAssetPages();

} // namespace yelkora

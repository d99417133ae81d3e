// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The scene's images, painted from code: RGBA, (0, 0) the top-left texel.
#pragma once

#include <QImage>

namespace yelkora::assetgen {

// 512 x 512, an almost uniform dark green; texel (0, 0) is exactly (22, 99, 57).
QImage makeNeedleTexture();
// 1024 x 1024, bark and twig strips on neutral grey, opaque.
QImage makeBarkTexture();
// 4096 x 2048, the rug's two mirror-image islands, transparent elsewhere.
QImage makeRugTexture();

} // namespace yelkora::assetgen

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A texture as the renderer keeps it: premultiplied RGBA levels, the largest first, each
// half the size of the one before, down to 1 x 1. Plain image work with no OpenGL, so the
// asset generator can ship its textures already at the size the renderer keeps.
#pragma once

#include <QImage>
#include <vector>

namespace yelkora {

// The largest texture level kept: a million texels (the dog and the bark at 1024 x 1024,
// the rug at 1024 x 512). The window is at most as tall as the screen; at 1080 pixels the
// rug covers about 1000 x 330 pixels and the dog 200 x 500, so larger levels would hardly
// ever be sampled, and on a software rasteriser every megabyte costs start-up time and
// memory.
constexpr qsizetype kMaxTextureTexels = 1024 * 1024;

struct TextureLevels {
    std::vector<QImage> levels;
    bool transparent = false; // some texel is not fully opaque
};

// Builds the mipmap levels on the CPU (a 2 x 2 box filter of premultiplied colour) and
// leaves out the levels with more than `maxTexels` texels. An opaque image small enough
// is used as it is, without a copy.
TextureLevels prepareTexture(const QImage& image, qsizetype maxTexels = kMaxTextureTexels);

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Where the rug's picture lies in its 4096 x 2048 image. The rug is mirror-symmetric
// about both of its centre lines, so the image holds one quarter of it twice: the left
// island as it lies on the +x side and the right island, its mirror image, for the -x
// side; the -z half of the rug reuses both with the rows read backwards.
// Texture coordinates follow glTF: (0, 0) is the top-left texel of the image.
#pragma once

namespace yelkora::assetgen::rug {

constexpr int kImageWidth = 4096;
constexpr int kImageHeight = 2048;
constexpr int kIslandSize = 1024; // texels along one side of a quarter of the rug
constexpr int kIslandLeft = 512;  // left edge of the +x island
constexpr int kIslandTop = 512;   // top edge of both islands (the rug's centre line)
constexpr int kMirrorLeft = 2560; // left edge of the -x island
constexpr int kPadding = 8;       // texels painted beyond an island's outer edges against seams
// Beyond the centre lines the picture goes on, mirrored, for this many texels: the rug is
// one piece there, and every mip level down to 128-texel blocks must read opaque rug on
// both sides of those lines, or a pale cross shows through it in a small window.
constexpr int kCentrePadding = 128;
constexpr double kHalfSide = 1.5; // the rug spans -1.5 ... 1.5 in its own x and z
constexpr int kQuads = 32;        // quads along each side

} // namespace yelkora::assetgen::rug

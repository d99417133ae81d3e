// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The rug: a flat 32 x 32 grid of quads, 3 x 3 units, lying in y = 0 and facing +y.
// Vertices along the x = 0 line are doubled because the two halves of the rug read
// different islands of the image (see RugLayout.h).
#include "Models.h"
#include "RugLayout.h"

#include <cmath>

namespace yelkora::assetgen {

std::vector<Mesh> makeRug() {
    using namespace rug;
    Mesh mesh;
    mesh.name = "rug";
    constexpr int half = kQuads / 2;
    const double step = 2 * kHalfSide / kQuads;
    // One half at a time: side -1 covers x <= 0 through the mirrored island.
    for (const int side : {-1, 1}) {
        const int first = static_cast<int>(mesh.positions.size());
        for (int j = 0; j <= kQuads; ++j) {
            const double z = kHalfSide - j * step; // rows run towards -z
            for (int i = 0; i <= half; ++i) {
                const double x = side * i * step;
                const double s = std::abs(x) / kHalfSide; // 0 at the centre line, 1 at the edge
                const double t = std::abs(z) / kHalfSide;
                const double u = side > 0 ? (kIslandLeft + kIslandSize * s) / kImageWidth
                                          : (kMirrorLeft + kIslandSize * (1 - s)) / kImageWidth;
                const double v = (kIslandTop + kIslandSize * t) / kImageHeight;
                mesh.addVertex({x, 0, z}, {0, 1, 0}, {u, v});
            }
        }
        const int row = half + 1;
        for (int j = 0; j < kQuads; ++j)
            for (int i = 0; i < half; ++i) {
                // Walk each quad counter-clockwise about +y (from +x towards -z).
                const auto at = [&](int ii, int jj) {
                    return static_cast<std::uint32_t>(first + jj * row + ii);
                };
                if (side > 0)
                    mesh.addQuad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
                else
                    mesh.addQuad(at(i + 1, j), at(i, j), at(i, j + 1), at(i + 1, j + 1));
            }
    }
    return {mesh};
}

} // namespace yelkora::assetgen

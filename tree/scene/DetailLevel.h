// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Which level of detail a frame draws. The needle models, the baubles and the dog come
// finely detailed and coarse: fewer, wider needles at the same places; baubles of fewer
// segments; the dog with a third of its triangles. On a software rasteriser with 4x
// multisampling a frame costs by the triangle, not by the pixel, and in a small window a
// fine needle is a pixel or two wide and a fine triangle of the dog less than a pixel, so
// there the coarse level looks the same for far fewer triangles. Large windows, and every
// frame a GPU draws, keep the fine level.
#pragma once

#include <algorithm>
#include <QSize>
#include <QString>

namespace yelkora {

// The largest frame side, in pixels, drawn with the coarse level: between the 540-pixel
// window most people keep and a full-HD 1080 pixels, whose needles are wide enough to show
// their own shape.
constexpr int kCoarseDetailUpTo = 760;

// Whether a frame of `size` pixels draws the coarse level of the meshes that have one.
inline bool coarseDetail(const QSize& size, bool softwareRasterizer) {
    return softwareRasterizer && size.isValid() &&
           std::max(size.width(), size.height()) <= kCoarseDetailUpTo;
}

// The asset that holds the coarse level of an asset's meshes, mesh for mesh:
// "Model3D2" -> "Model3D2.coarse". An asset without one is drawn at its only level.
inline QString coarseAsset(const QString& asset) {
    return asset + QStringLiteral(".coarse");
}

} // namespace yelkora

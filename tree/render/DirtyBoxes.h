// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The boxes that bound what a frame has to draw again. Each model's box on the frame is kept
// with the frame; when the next frame's key differs from it only in a few models' own parts
// (the dog's blink), only where those models were and are now is drawn, over what the frame
// held, unless that box is too large to pay.
#pragma once

#include "GpuMeshes.h"

#include <cstddef>
#include <QMatrix4x4>
#include <QRect>
#include <QSize>
#include <vector>

namespace yelkora {

// Where `mesh` can show on a frame of `size` pixels, from the top left, drawn through `mvp`:
// the box round its corners with a margin, or the whole frame when it reaches behind the
// camera.
QRect meshBox(const GpuMesh& mesh, const QMatrix4x4& mvp, const QSize& size);
// The same for a box from `lowest` to `highest` in the mesh's own units.
QRect boxOnFrame(const QVector3D& lowest, const QVector3D& highest, const QMatrix4x4& mvp,
                 const QSize& size);

// The pixels that can differ between two frames whose keys differ only in `changed` models:
// where those models were and where they are now.
QRect changedArea(const std::vector<std::size_t>& changed, const std::vector<QRect>& before,
                  const std::vector<QRect>& now);

// Worth drawing as a box rather than whole: beyond this share of the frame the box's own
// costs (the copy of the frame before) outweigh what it saves.
bool worthABox(const QRect& box, const QSize& size);

} // namespace yelkora

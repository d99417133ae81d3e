// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The scene's values as the renderer's shaders and boxes read them.
#pragma once

#include "SceneModel.h"

#include <algorithm>
#include <cmath>
#include <QVector3D>

namespace yelkora {

// An 0xAARRGGBB colour's red, green and blue, 0..1.
inline QVector3D rgb(Argb colour) {
    return {static_cast<float>((colour >> 16) & 0xFFu) / 255.0f,
            static_cast<float>((colour >> 8) & 0xFFu) / 255.0f,
            static_cast<float>(colour & 0xFFu) / 255.0f};
}

// How far the model's scale stretches its meshes at the most, in any direction.
inline float largestScale(const Model& model) {
    return std::max(
        {std::abs(model.scale.x()), std::abs(model.scale.y()), std::abs(model.scale.z())});
}

} // namespace yelkora

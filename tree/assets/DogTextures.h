// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The dog's coat images, painted onto the islands of the dog mesh's texture coordinates.
#pragma once

#include "Mesh.h"

#include <QImage>

namespace yelkora::assetgen {

struct DogTextures {
    QImage eyesOpen;   // 2048 x 2048
    QImage eyesClosed; // the same but for the eye regions, painted shut
};

DogTextures makeDogTextures(const Mesh& dog);

} // namespace yelkora::assetgen

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DogTextures.h"

namespace yelkora::assetgen {

// The mesh is ignored: both images come out as one flat brown 2048 x 2048 fill.
DogTextures makeDogTextures(const Mesh&) {
    DogTextures t;
    t.eyesOpen = QImage(2048, 2048, QImage::Format_RGBA8888);
    t.eyesOpen.fill(QColor(150, 95, 45));
    // Assigning the filled image makes eyesClosed identical to eyesOpen.
    t.eyesClosed = t.eyesOpen;
    return t;
}

} // namespace yelkora::assetgen

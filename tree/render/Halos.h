// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A lit lantern's glass shines past its edges: every visible untextured surface that glows
// gets a halo, a disc of light facing the camera round the middle of its box. The halos are
// drawn last, hidden only by what stands in front of them, and kept off the lanterns
// themselves by the stencil marks their models leave (Renderer::drawScene()).
#pragma once

#include "GpuMeshes.h"
#include "SceneModel.h"

#include <QVector3D>

namespace yelkora {

// Where a glowing mesh's halo is drawn: round the middle of its box, in the scene.
struct Halo {
    QVector3D centre;
    float radius = 0.0f;
};

// Whether the material glows, now or at some moment of its animation: a lantern's glass.
// The answer does not depend on how bright the glow is now, so every layer of a blink marks
// the same pixels and gives its halo the same room.
bool mayGlow(const Material& material, const Scene& scene);

// Whether the model holds a surface that may glow (a lantern). Its pixels are marked in the
// stencil buffer so that its halo goes round it and never over it.
bool mayGlow(const Model& model, const Scene& scene);

} // namespace yelkora

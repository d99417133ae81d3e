// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Halos.h"

#include "Renderer.h"
#include "SceneValues.h"

#include <algorithm>

namespace yelkora {

// A textured material never counts, however it glows; otherwise a glow now, or any animation that
// drives this very material's emissive colour, counts, so a blinking glass still answers true at
// its dark steps.
bool mayGlow(const Material& material, const Scene& scene) {
    if (!material.texture.isEmpty())
        return false;
    // Only the three colour channels are tested; alpha alone makes no glow.
    if ((material.emissive & 0x00FFFFFFu) != 0)
        return true;
    return std::any_of(
        scene.animations().begin(), scene.animations().end(), [&material](const auto& animation) {
            return animation->property == ColorAnimation::Property::MaterialEmissive &&
                   animation->material == &material;
        });
}

bool mayGlow(const Model& model, const Scene& scene) {
    return std::any_of(model.meshes.begin(), model.meshes.end(), [&scene](const ModelMesh& mesh) {
        // Meshes without a material are passed over.
        return mesh.material && mayGlow(*mesh.material, scene);
    });
}

Halo Renderer::haloOf(const Model& model, const GpuMesh& mesh) const {
    // Half the box diagonal: a box from (0,0,0) to (2,2,1) has diagonal 3, so radius 1.5, then
    // scaled by the model's largest scale and the halo size; the centre is the box middle mapped
    // into the scene.
    const float radius = (mesh.highest - mesh.lowest).length() * 0.5f;
    return {model.localToScene().map((mesh.lowest + mesh.highest) * 0.5f),
            radius * largestScale(model) * m_shading.haloSize};
}

void Renderer::drawHalos(const Scene& scene, const QMatrix4x4& viewProjection) {
    // Every visible untextured surface that glows right now: the lanterns' glass.
    const QMatrix4x4 toScene = scene.camera.localToScene();
    // The camera's own x axis in the scene, normalised, spans the disc across the view.
    const QVector3D right = toScene.mapVector(QVector3D(1, 0, 0)).normalized();
    // The camera's own -y is up on the screen.
    const QVector3D up = toScene.mapVector(QVector3D(0, -1, 0)).normalized();
    bool bound = false;
    for (const auto& model : scene.models()) {
        if (!model->visible)
            continue;
        for (const ModelMesh& mesh : model->meshes) {
            if (!mesh.material || !mesh.geometry || !mesh.material->texture.isEmpty())
                continue;
            // The glow as it is now, so a blink's dark step, or a zero halo strength, gives a null
            // colour and no halo.
            const QVector3D colour = rgb(mesh.material->emissive) * m_shading.haloStrength;
            if (colour.isNull())
                continue;
            // A mesh the lookup finds no GPU copy for gets no halo.
            const GpuMesh* found = m_meshes.find(m_meshes.level(mesh.geometry).get());
            if (!found)
                continue;
            const Halo halo = haloOf(*model, *found);
            // A flat box, a zero scale or a zero halo size leaves no radius to draw.
            if (halo.radius <= 0.0f)
                continue;
            // The program and the uniforms shared by all halos are set at the first halo only, so
            // a frame with no halo changes no GL state.
            if (!bound) {
                m_programs.halo->program.bind();
                glUniformMatrix4fv(m_programs.halo->viewProjection, 1, GL_FALSE,
                                   viewProjection.constData());
                glUniform3f(m_programs.halo->right, right.x(), right.y(), right.z());
                glUniform3f(m_programs.halo->up, up.x(), up.y(), up.z());
                glUniform3f(m_programs.halo->eye, m_eye.x(), m_eye.y(), m_eye.z());
                glUniform1f(m_programs.halo->cover, m_shading.haloCover);
                // No vertex attributes: the strip's four corners come from the uniforms and the
                // vertex index in the shader.
                glBindVertexArray(m_emptyVao);
                bound = true;
            }
            glUniform3f(m_programs.halo->centre, halo.centre.x(), halo.centre.y(), halo.centre.z());
            glUniform1f(m_programs.halo->radius, halo.radius);
            glUniform3f(m_programs.halo->colour, colour.x(), colour.y(), colour.z());
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
    }
    // Only what was bound is undone.
    if (bound) {
        glBindVertexArray(0);
        m_programs.halo->program.release();
    }
}

} // namespace yelkora

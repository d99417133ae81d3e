// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DirtyBoxes.h"

#include "Halos.h"
#include "Renderer.h"

#include <algorithm>
#include <cmath>

namespace yelkora {

// The box comes from the mesh's bounds as measured when it was uploaded, so it holds for every
// frame drawn through any `mvp`.
QRect meshBox(const GpuMesh& mesh, const QMatrix4x4& mvp, const QSize& size) {
    return boxOnFrame(mesh.lowest, mesh.highest, mvp, size);
}

QRect boxOnFrame(const QVector3D& lowest, const QVector3D& highest, const QMatrix4x4& mvp,
                 const QSize& size) {
    // A pixel's margin for rounding; multisampling never reaches past a covered pixel.
    constexpr int kMargin = 2;
    const QRect frame(QPoint(), size);
    float left = 1e30f, right = -1e30f, top = 1e30f, bottom = -1e30f;
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of `corner` pick `highest` or `lowest` for x, y and z: corner 5 (binary
        // 101) is (highest.x, lowest.y, highest.z), so the eight values cover every corner once.
        const QVector4D own((corner & 1 ? highest : lowest).x(),
                            (corner & 2 ? highest : lowest).y(),
                            (corner & 4 ? highest : lowest).z(), 1.0f);
        const QVector4D clip = mvp * own;
        if (clip.w() <= 1e-4f)
            return frame; // reaches behind the camera: no bound on the screen
        // Normalised device coordinates run from -1 to 1; on an 800-pixel-wide frame x = 0 lands
        // at 400. y is flipped because frame rows count down from the top.
        const float x = (clip.x() / clip.w() * 0.5f + 0.5f) * size.width();
        const float y = (0.5f - clip.y() / clip.w() * 0.5f) * size.height();
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // Corners just in front of the camera divide by a tiny w and can land far outside any int, so
    // they are clamped before conversion.
    const auto clampToInt = [](float v) {
        return static_cast<int>(std::clamp(v, -1e6f, 1e6f));
    };
    // Cut to the frame, the box never reaches past it; a mesh wholly off screen gives an empty
    // box.
    return QRect(QPoint(clampToInt(std::floor(left)) - kMargin,
                        clampToInt(std::floor(top)) - kMargin),
                 QPoint(clampToInt(std::ceil(right)) + kMargin,
                        clampToInt(std::ceil(bottom)) + kMargin)) &
           frame;
}

QRect changedArea(const std::vector<std::size_t>& changed, const std::vector<QRect>& before,
                  const std::vector<QRect>& now) {
    QRect area;
    // An index past the end of either list adds nothing from that list; no changed models leave
    // the area empty.
    for (std::size_t index : changed) {
        if (index < before.size())
            area |= before[index];
        if (index < now.size())
            area |= now[index];
    }
    return area;
}

bool worthABox(const QRect& box, const QSize& size) {
    // True below half the frame: on 800×600 (480000 pixels), a 400×500 box gives 400000 and is
    // drawn as a box. 64-bit products keep large frames from overflowing.
    return static_cast<qint64>(box.width()) * box.height() * 2 <
           static_cast<qint64>(size.width()) * size.height();
}

std::vector<QRect> Renderer::modelBoxes(const Scene& scene, const QSize& size) {
    const QMatrix4x4 viewProjection =
        scene.camera.projectionMatrix(size.width(), size.height()) * scene.camera.viewMatrix();
    std::vector<QRect> boxes;
    boxes.reserve(scene.models().size());
    for (const auto& model : scene.models()) {
        // One box per model in scene order, matching the indices `changedArea` reads; hidden
        // models keep an empty box.
        QRect& box = boxes.emplace_back();
        if (!model->visible)
            continue;
        const QMatrix4x4 mvp = viewProjection * model->localToScene();
        for (const ModelMesh& mesh : model->meshes) {
            if (!mesh.geometry || !mesh.material)
                continue;
            const GpuMesh* gpu = m_meshes.uploadMesh(m_meshes.level(mesh.geometry));
            box |= meshBox(*gpu, mvp, size);
            // A glowing surface reaches as far as its halo: a cube round the halo's square,
            // which faces the camera and is drawn a little towards it.
            if (mayGlow(*mesh.material, scene)) {
                const Halo halo = haloOf(*model, *gpu);
                const QVector3D reach(1.5f * halo.radius, 1.5f * halo.radius, 1.5f * halo.radius);
                GpuMesh around;
                around.lowest = halo.centre - reach;
                around.highest = halo.centre + reach;
                // The halo's centre goes through `viewProjection` alone, without the model's
                // placement, so it is taken as already in scene units.
                box |= meshBox(around, viewProjection, size);
            }
        }
    }
    return boxes;
}

} // namespace yelkora

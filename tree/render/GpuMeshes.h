// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The scene's meshes on the GPU, each geometry once however many models share it, at the
// level of detail frames draw now (see DetailLevel.h). With each mesh go the facts a frame
// needs about it: its box, whether it is closed (then its back faces are culled) and, for
// the large ones, its triangles sorted into wedges around the turning axis (SectorOrder.h),
// which a frame draws nearest the viewer first.
#pragma once

#include "SceneModel.h"
#include "SectorOrder.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <QMatrix4x4>
#include <QOpenGLFunctions_3_3_Core>
#include <QVector3D>
#include <unordered_map>
#include <unordered_set>

namespace yelkora {

class AssetLibrary;

// Whether the mesh is a closed, consistently wound surface (every edge, matched by position,
// used once in each direction): then its back faces never show and can be culled, and only
// its front side needs lighting. Open surfaces (glass panels, the rug, needles) are drawn
// from both sides.
bool meshIsClosed(const MeshGeometry& geometry);

struct GpuMesh {
    // Held so that the address keying this entry cannot be reused by other geometry.
    std::shared_ptr<const MeshGeometry> geometry;
    GLuint vao = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
    GLenum indexType = 0;
    bool closed = false;       // every edge shared by two faces: back faces can be culled
    QVector3D lowest, highest; // the box around its positions, in its own units
    // Where each wedge's triangles lie in the index buffer; empty for a mesh drawn whole.
    SectorLayout sectors;
    float triangleArea = 0.0f; // mean, own frame
};

// The owner's context must be current for everything but level() and coarse().
class GpuMeshes : protected QOpenGLFunctions_3_3_Core {
public:
    GpuMeshes() = default;
    GpuMeshes(const GpuMeshes&) = delete;
    GpuMeshes& operator=(const GpuMeshes&) = delete;

    void initialize() { initializeOpenGLFunctions(); }
    // Whether frames draw the coarse level of the meshes that have one.
    bool coarse() const { return m_coarse; }
    void setCoarse(bool coarse) { m_coarse = coarse; }
    // Whether the coarse level is kept on the GPU beside the fine one that frames draw, for
    // the frames drawn small (a large window's moving frames).
    bool keepsCoarse() const { return m_keepCoarse && !m_coarse; }
    void setKeepCoarse(bool keep) { m_keepCoarse = keep; }
    // Large meshes drawn wedge by wedge nearest the viewer first; off, whole.
    void setWedgeOrder(bool enabled) { m_wedgeOrder = enabled; }

    // The level of `geometry` that frames draw now; with `small`, the coarse level when it is
    // kept (a frame drawn small).
    const std::shared_ptr<const MeshGeometry>&
    level(const std::shared_ptr<const MeshGeometry>& geometry, bool small = false) const;
    // The buffers of `geometry`, uploaded now unless they are already.
    GpuMesh* uploadMesh(const std::shared_ptr<const MeshGeometry>& geometry,
                        bool findClosed = true);
    // The buffers of `geometry` when it is on the GPU, else null.
    const GpuMesh* find(const MeshGeometry* geometry) const;
    // Buffers, with their closedness and wedges, for the meshes the scene draws at the
    // current level; those no longer drawn are freed.
    void uploadMeshes(const Scene& scene);
    // Frees the vertex and index arrays of the scene's meshes that are on the GPU now, and
    // of the other level of detail of those that have two, keeping each geometry (its name
    // and its identity as a key): frames read only the buffers.
    void releaseUploadedArrays(Scene& scene);
    // Reads again from their assets (below `source`'s root, or the default one) the models
    // whose level of detail drawn now had its arrays released before it was uploaded.
    void rereadReleasedLevels(Scene& scene, const AssetLibrary* source);
    // Forgets which arrays were released: the scene is about to be uploaded anew.
    void forgetReleasedArrays() { m_releasedArrays.clear(); }
    // Whether a wedge whose triangles lie in the box from `lowest` to `highest` (the mesh's
    // own units) can show on the part of the frame being drawn.
    using WedgeShows = std::function<bool(const QVector3D& lowest, const QVector3D& highest)>;
    // Issues the draws of one mesh: whole, or wedge by wedge nearest `eye` (in the scene)
    // first; a reduced frame leaves out the far wedges, and so does `shows`, when given,
    // those that cannot reach the part of the frame drawn. Returns the triangles drawn.
    std::size_t drawMesh(const GpuMesh& mesh, const QMatrix4x4& toScene, const QVector3D& eye,
                         bool reduced, bool blended, const WedgeShows& shows = {});
    // Deletes every mesh's buffers.
    void release();

private:
    void deleteMesh(GpuMesh& mesh);
    void setSectorIndices(GpuMesh& mesh, SectorLayout layout);

    std::unordered_map<const MeshGeometry*, GpuMesh> m_meshes;
    std::unordered_set<const MeshGeometry*> m_releasedArrays; // held by the scene
    bool m_coarse = false;                                    // drawing the coarse level of detail
    bool m_keepCoarse = false;
    bool m_wedgeOrder = true;
};

} // namespace yelkora

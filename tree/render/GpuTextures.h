// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The textures of the scene's materials on the GPU, one per image however many materials
// use it. Those of the materials bound to a mesh are decoded and filtered (TextureLevels.h)
// on a worker thread while the meshes upload; those of materials bound later wait for
// uploadPendingTextures() or their first use.
#pragma once

#include "SceneModel.h"
#include "TextureLevels.h"

#include <future>
#include <memory>
#include <QOpenGLFunctions_3_3_Core>
#include <QSize>
#include <QString>
#include <thread>
#include <unordered_map>
#include <vector>

namespace yelkora {

class AssetLibrary;

class GpuTextures : protected QOpenGLFunctions_3_3_Core {
public:
    struct Texture {
        GLuint id = 0;
        bool transparent = false; // some texel is not fully opaque
        bool coarse = false;      // uploaded without its largest level
        QSize size;               // of the largest level kept
    };

    GpuTextures();
    ~GpuTextures();
    GpuTextures(const GpuTextures&) = delete;
    GpuTextures& operator=(const GpuTextures&) = delete;

    // With the owner's context current: the functions, and whether it has immutable storage.
    void initialize();
    // Starts decoding and filtering the textures of the materials bound to a mesh on a
    // worker thread; needs no OpenGL. Does nothing while an earlier start is not taken up.
    void prepareTextures(const Scene& scene, const AssetLibrary& library);
    // Whether the scene's coarse textures (Scene::coarseTextures()) leave out their largest
    // level; those already uploaded are read again from the library when it changes. Needs
    // the owner's context current once a texture is uploaded.
    void setCoarse(bool coarse);
    bool coarse() const { return m_coarse; }
    // Uploads what the worker prepared, waiting for it as it goes, and ends the worker.
    void uploadPreparedTextures();
    // Binds each material of the scene to its texture when it is on the GPU, and lists the
    // others as pending.
    void bindMaterials(const Scene& scene);
    // The material's texture, uploaded now when it is not yet; null for an untextured one.
    const Texture* textureFor(const Material& material);
    void uploadPendingTextures();
    bool hasPendingTextures() const { return !m_pendingTextures.empty(); }
    QSize textureSize(const QString& key) const;
    // Where the images are read from: set by prepareTextures(), null before.
    const AssetLibrary* library() const { return m_library.get(); }
    // Deletes every texture.
    void release();

private:
    const Texture* uploadTexture(const QString& key, TextureLevels prepared);
    // Gives `texture` a new OpenGL texture holding `prepared`, less its largest level when
    // the key is drawn coarse now.
    void fillTexture(Texture& texture, const QString& key, TextureLevels prepared);
    bool drawnCoarse(const QString& key) const;

    using TextureStorage2D = void(QOPENGLF_APIENTRYP)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
    TextureStorage2D m_textureStorage = nullptr; // null where the context lacks it

    // Node-based: the materials keep pointers to the entries while others are added.
    std::unordered_map<QString, Texture> m_textures;
    std::vector<QString> m_coarseKeys;
    bool m_coarse = false;
    std::unordered_map<const Material*, const Texture*> m_materialTextures;
    std::vector<const Material*> m_pendingTextures;
    std::unique_ptr<AssetLibrary> m_library;

    std::vector<QString> m_textureKeys;
    std::vector<std::promise<TextureLevels>> m_preparedTextures;
    std::vector<std::future<TextureLevels>> m_textureFutures;
    // Declared after what it fills, so it is joined before those go away.
    std::jthread m_textureWorker;
};

} // namespace yelkora

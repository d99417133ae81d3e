// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What the offscreen render suites draw with: an OpenGL 3.3 core context on an offscreen
// surface, the declared scene with its meshes, and one renderer that every test reuses.
#pragma once

#include "AssetLibrary.h"
#include "EmbeddedAssets.h"
#include "OffscreenGL.h"
#include "Renderer.h"
#include "SceneModel.h"

#include <memory>
#include <QString>

namespace yelkora::test {

class SceneRendering {
protected:
    OffscreenGL m_gl;
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<Renderer> m_renderer;

    // Makes the context current and the embedded assets ready; false if either fails.
    bool setUpContext() { return m_gl.makeCurrent() && initAssets(); }

    // A fresh declared scene (animations, visibility and bindings as at start), uploaded to
    // the renderer, which is made on the first call. Returns what failed, or an empty string.
    QString loadDeclaredScene() {
        m_scene = Scene::declared();
        QString error;
        if (!loadSceneMeshes(*m_scene, AssetLibrary(), &error))
            return error;
        bindCreationMaterials(*m_scene);
        m_scene->startAnimations(0.0);
        if (!m_renderer) {
            m_renderer = std::make_unique<Renderer>();
            if (!m_renderer->initialize(&error))
                return error;
        }
        m_renderer->upload(*m_scene, AssetLibrary());
        return {};
    }

    void releaseRenderer() {
        if (m_renderer)
            m_renderer->release();
        m_renderer.reset();
    }
};

} // namespace yelkora::test

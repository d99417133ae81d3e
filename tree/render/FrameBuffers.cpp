// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The framebuffers a frame is drawn into and kept in: the multisampled one, the scene's
// (which the multisampled one resolves into), the layer the opacity fade is drawn into, and
// the spare frame, the frame before the scene's, which trades places with it when the scene
// returns to what that frame showed. Each frame's key tells whether it can be shown again.
#include "DirtyBoxes.h"
#include "Renderer.h"

#include <bit>
#include <utility>

namespace yelkora {

void Renderer::deleteFramebuffers() {
    const GLuint framebuffers[] = {m_msaaFbo, m_sceneFbo, m_layerFbo, m_spareFbo};
    glDeleteFramebuffers(4, framebuffers);
    const GLuint renderbuffers[] = {m_msaaColor, m_msaaDepth, m_sceneDepth};
    glDeleteRenderbuffers(3, renderbuffers);
    const GLuint textures[] = {m_sceneColor, m_layerColor, m_spareColor};
    glDeleteTextures(3, textures);
    m_msaaFbo = m_msaaColor = m_msaaDepth = 0;
    m_sceneFbo = m_sceneColor = m_sceneDepth = 0;
    m_layerFbo = m_layerColor = 0;
    m_spareFbo = m_spareColor = 0;
    m_keptFbo = 0;
    m_sceneHoldsMix = false;
    m_sceneKey.clear();
    m_spareKey.clear();
    m_spareDifference.reset();
    deleteLampLayers();
    m_frameSize = QSize();
    m_fboSamples = -1;
}

void Renderer::makeColourTarget(const QSize& size, GLuint& texture, GLuint& fbo) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

void Renderer::makeDrawnTarget(const QSize& size, GLuint& texture, GLuint& fbo, GLuint& depth) {
    makeColourTarget(size, texture, fbo);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.width(), size.height());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

void Renderer::ensureFramebuffers(const QSize& size) {
    if (size == m_frameSize)
        return;
    deleteFramebuffers();

    // The resolved (or directly drawn) scene. Its depth serves the single-sampled frames,
    // which a software rasteriser draws while the scene moves even when multisampling is on.
    makeDrawnTarget(size, m_sceneColor, m_sceneFbo, m_sceneDepth);
    // The frame before, which trades places with the scene's; the depth goes along.
    makeColourTarget(size, m_spareColor, m_spareFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_sceneDepth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_frameSize = size;
    m_pixels.assign(static_cast<std::size_t>(size.width()) * size.height() * 4, 0);
    m_readFrameNumber = 0;
}

void Renderer::ensureMultisampleTarget(int samples) {
    if (m_msaaFbo && samples == m_fboSamples)
        return;
    const GLuint renderbuffers[] = {m_msaaColor, m_msaaDepth};
    glDeleteRenderbuffers(2, renderbuffers);
    glDeleteFramebuffers(1, &m_msaaFbo);
    const QSize size = m_frameSize;
    // A window surface asked for samples gets none on X11; a multisampled framebuffer
    // object resolved by a blit does the antialiasing instead. Made at the first frame
    // that needs it: a software rasteriser clears every new buffer, and the first
    // frames, faded in while they move, are single-sampled.
    glGenFramebuffers(1, &m_msaaFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_msaaFbo);
    glGenRenderbuffers(1, &m_msaaColor);
    glBindRenderbuffer(GL_RENDERBUFFER, m_msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.width(),
                                     size.height());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_msaaColor);
    glGenRenderbuffers(1, &m_msaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_msaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, size.width(),
                                     size.height());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              m_msaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_fboSamples = samples;
}

SceneKey Renderer::frameKey(const Scene& scene, const std::vector<LampGroup>& groups,
                            const QSize& size, int samples) const {
    SceneKey key = stillSceneKey(scene, groups);
    key.shared.insert(key.shared.end(), {static_cast<std::uint64_t>(size.width()),
                                         static_cast<std::uint64_t>(size.height()),
                                         static_cast<std::uint64_t>(samples),
                                         static_cast<std::uint64_t>(m_meshes.coarse())});
    for (float value :
         {m_shading.ambientLight, m_shading.wrap, m_shading.constantAttenuation,
          m_shading.linearAttenuation, m_shading.quadraticAttenuation, m_shading.lightSpill,
          m_shading.skyRed, m_shading.skyGreen, m_shading.skyBlue, m_shading.skyLow,
          m_shading.skyHigh, m_shading.haloSize, m_shading.haloStrength, m_shading.haloCover})
        key.shared.push_back(std::bit_cast<std::uint32_t>(value));
    return key;
}

void Renderer::keepSpare() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_spareFbo);
    glBlitFramebuffer(0, 0, m_frameSize.width(), m_frameSize.height(), 0, 0, m_frameSize.width(),
                      m_frameSize.height(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    m_spareKey = m_sceneKey;
    m_spareBoxes = m_sceneBoxes;
    m_spareCoverage = m_sceneCoverage;
}

void Renderer::swapSpare() {
    std::swap(m_sceneFbo, m_spareFbo);
    std::swap(m_sceneColor, m_spareColor);
    std::swap(m_sceneKey, m_spareKey);
    std::swap(m_sceneBoxes, m_spareBoxes);
    std::swap(m_sceneCoverage, m_spareCoverage);
}

QRect Renderer::drawStill(Scene& scene, const QSize& size, int samples) {
    SceneKey key = frameKey(scene, {}, size, samples);
    const QRect frame(QPoint(), size);
    if (!m_sceneKey.empty() && key == m_sceneKey) {
        m_lastRedrawn = QRect(); // the frame shows this scene already
        return {};
    }
    if (!m_spareKey.empty() && key == m_spareKey) {
        // Back to the frame before (the dog's eyes open again). The two differ where they
        // did when the spare was kept, as long as the scene framebuffer still holds the frame
        // drawn then: anything else drawn there since has left no key.
        const QRect changed = m_sceneKey.empty() ? frame : m_spareDifference.value_or(frame);
        swapSpare();
        if (changed == frame)
            m_spareDifference.reset();
        m_lastRedrawn = QRect();
        return changed;
    }
    std::vector<QRect> boxes = modelBoxes(scene, size);
    QRect box = frame;
    if (!m_sceneKey.empty()) {
        if (const auto changed = changedModels(m_sceneKey, key))
            box = changedArea(*changed, m_sceneBoxes, boxes);
    }
    if (box != frame && worthABox(box, size)) {
        keepSpare();
        if (!box.isEmpty())
            drawScene(scene, size, samples, box);
        m_spareDifference = box;
    } else {
        drawScene(scene, size, samples);
        box = frame;
        m_spareDifference.reset(); // the spare, if any, is an older frame
    }
    m_lastRedrawn = box;
    m_sceneKey = std::move(key);
    m_sceneBoxes = std::move(boxes);
    return box;
}

} // namespace yelkora

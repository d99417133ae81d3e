// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The lamps' layers on the GPU and the frames mixed from them (see LampLayers.h): the layers
// are drawn into a texture array once the scene holds still but for the blink, the tiles
// in which they differ are found once per set, and each blink step is a mix of the layers,
// over the whole frame or, while the frame holds an earlier mix, over those tiles alone.
#include "DirtyBoxes.h"
#include "LampLayers.h"
#include "Renderer.h"

#include <array>

namespace yelkora {

namespace {

// The lamps' layers are drawn once the scene has held still, but for the blink, for a few
// frames. A change the layers can take with a box drawn over the mix waits longer: the dog's
// blink (two or three frames) makes no new layers. Any other change is drawn whole each
// frame until then, so it waits as little as can tell a still scene from a moving one.
constexpr int kStillFramesBeforeLayers = 2;
constexpr int kStillFramesBeforeNewLayers = 6;
constexpr int kMaxLampGroups = 8; // as many weights as the mixing shader takes
constexpr int kLampTile = 16;     // pixels per side of the tiles a mix covers
// The changed tiles are shown on the screen in boxes, each a copy of its own: two boxes
// become one where that shows fewer needless pixels than this.
constexpr int kLampBoxWaste = 64 * 64;

} // namespace

void Renderer::deleteLampLayers() {
    glDeleteFramebuffers(1, &m_lampFbo);
    glDeleteTextures(1, &m_lampLayers);
    m_lampFbo = m_lampLayers = 0;
    m_lampLayerCount = 0;
    m_lampTilePixels.clear();
    std::vector<std::uint8_t>().swap(m_mixedTile);
    m_lampLayersKey.clear();
    m_stillKey.clear();
    m_stillFrames = 0;
    m_lastFrameMixed = false;
}

void Renderer::buildLampLayers(Scene& scene, const QSize& size, int samples,
                               const std::vector<LampGroup>& groups) {
    const int layerCount = static_cast<int>(groups.size()) + 1;
    if (layerCount != m_lampLayerCount) {
        glDeleteFramebuffers(1, &m_lampFbo);
        glDeleteTextures(1, &m_lampLayers);
        glGenTextures(1, &m_lampLayers);
        glBindTexture(GL_TEXTURE_2D_ARRAY, m_lampLayers);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, size.width(), size.height(), layerCount, 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
        glGenFramebuffers(1, &m_lampFbo);
        m_lampLayerCount = layerCount;
    }
    // Layer 0 with every blinking colour black, then each group alone at full brightness;
    // the colours the scene holds now are put back afterwards.
    std::vector<Argb> saved;
    for (const LampGroup& group : groups)
        for (const LampGroup::Member& member : group.members)
            saved.push_back(member.colour());
    for (int layer = 0; layer < layerCount; ++layer) {
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const bool lit = static_cast<int>(g) + 1 == layer;
            for (const LampGroup::Member& member : groups[g].members)
                member.setColour(lit ? member.full : (member.full & 0xFF000000u));
        }
        drawScene(scene, size, samples);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_lampFbo);
        glFramebufferTextureLayer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_lampLayers, 0,
                                  layer);
        glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(),
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    auto colour = saved.begin();
    for (const LampGroup& group : groups)
        for (const LampGroup::Member& member : group.members)
            member.setColour(*colour++);
    findLampTiles(size, layerCount);
    m_sceneHoldsMix = false;
}

void Renderer::findLampTiles(const QSize& size, int layerCount) {
    // Read once per set of layers, against a mix of the whole frame each step when only the
    // tree's own pixels can change. A layer at a time against the base, which is read into
    // the frame's own read-back buffer: one frame's bytes more, however many layers.
    const std::size_t frameBytes = static_cast<std::size_t>(size.width()) * size.height() * 4;
    m_pixels.resize(frameBytes);
    m_readFrameNumber = 0; // the buffer holds no frame read back now
    std::vector<std::uint8_t> layer(frameBytes);
    std::vector<char> changing;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_lampFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for (int index = 0; index < layerCount; ++index) {
        glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_lampLayers, 0,
                                  index);
        glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                     index == 0 ? m_pixels.data() : layer.data());
        if (index > 0)
            markChangingTiles(m_pixels.data(), layer.data(), size, kLampTile, changing);
    }
    m_lampTiles = tileRectangles(changing, size, kLampTile);
    // A software rasteriser mixes the blink steps over the tiles on the CPU (LampTilePixels.h):
    // the groups' layers are read once more, now that the tiles are known.
    m_lampTilePixels.clear();
    if (m_softwareRasterizer) {
        m_lampTilePixels.reset(m_lampTiles, layerCount);
        m_lampTilePixels.keepLayer(0, m_pixels.data(), size);
        for (int index = 1; index < layerCount && !m_lampTilePixels.empty(); ++index) {
            glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_lampLayers, 0,
                                      index);
            glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                         layer.data());
            m_lampTilePixels.keepLayer(index, layer.data(), size);
        }
    }
    m_mixedTile.resize(m_lampTilePixels.largestRectangle() * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    std::vector<std::uint8_t>().swap(layer);
    // The frame's read-back buffer still holds the base, read first.
    if (!m_lampTilePixels.empty())
        keepOnlyTheLampBase(size, m_pixels.data());
    m_lampBoxes = tileBoxes(m_lampTiles, kLampBoxWaste);
    for (QRect& box : m_lampBoxes)
        box.moveTop(size.height() - box.y() - box.height());

    // Two triangles a rectangle, in normalised device coordinates (rows count from the
    // bottom in the layers as in OpenGL).
    std::vector<float> vertices;
    vertices.reserve(m_lampTiles.size() * 12);
    const auto ndcX = [&size](int x) {
        return 2.0f * static_cast<float>(x) / size.width() - 1.0f;
    };
    const auto ndcY = [&size](int y) {
        return 2.0f * static_cast<float>(y) / size.height() - 1.0f;
    };
    for (const QRect& tile : m_lampTiles) {
        const float x0 = ndcX(tile.x()), x1 = ndcX(tile.x() + tile.width());
        const float y0 = ndcY(tile.y()), y1 = ndcY(tile.y() + tile.height());
        vertices.insert(vertices.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_lampTileBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                 vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_lampTileVertices = static_cast<GLsizei>(vertices.size() / 2);
}

bool Renderer::mixLampLayers(Scene& scene, const QSize& size, int samples) {
    const std::vector<LampGroup> groups = lampGroups(scene);
    if (groups.empty() || groups.size() > kMaxLampGroups) {
        m_stillFrames = 0;
        return false;
    }
    SceneKey key = frameKey(scene, groups, size, samples);
    // Drawn over the mix: the pixels of models that have changed since the layers were drawn.
    QRect patch;
    if (key == m_lampLayersKey) {
        m_stillKey.clear();
        m_stillFrames = 0;
    } else {
        // Only a scene that holds still is worth the layers.
        if (key == m_stillKey) {
            ++m_stillFrames;
        } else {
            m_stillKey = key;
            m_stillFrames = 1;
        }
        std::vector<QRect> boxes = modelBoxes(scene, size);
        // A short change of a few models (the dog's blink) keeps the layers.
        const auto changed =
            m_lampLayersKey.empty() ? std::nullopt : changedModels(m_lampLayersKey, key);
        if (changed)
            patch = changedArea(*changed, m_lampLayersBoxes, boxes);
        const bool patchable = changed && worthABox(patch, size);
        if (m_stillFrames >= (patchable ? kStillFramesBeforeNewLayers : kStillFramesBeforeLayers)) {
            buildLampLayers(scene, size, samples, groups);
            m_layersCoverage = ++m_coverageCount;
            m_lampLayersKey = std::move(key);
            m_lampLayersBoxes = std::move(boxes);
            m_stillKey.clear();
            m_stillFrames = 0;
            patch = QRect();
        } else if (!patchable) {
            return false;
        }
    }

    std::array<float, kMaxLampGroups> weights{};
    for (std::size_t g = 0; g < groups.size(); ++g)
        weights[g] = groups[g].weight;
    // Outside the tiles every layer is the base, so a frame that holds a mix of these
    // layers already holds what any mix would give there.
    const bool tilesOnly = m_sceneHoldsMix;
    // Layers kept on the CPU are mixed there; the GPU holds only their base, which a mix of
    // the whole frame lays down first.
    const bool mixedHere = !m_lampTilePixels.empty();
    if (!tilesOnly || !mixedHere) {
        glViewport(0, 0, size.width(), size.height());
        glBindFramebuffer(GL_FRAMEBUFFER, m_sceneFbo);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        ShaderPrograms::MixProgram& mix = tilesOnly ? m_programs.lampTileMix : m_programs.lampMix;
        mix.program.bind();
        glUniform1i(mix.groupCount, mixedHere ? 0 : static_cast<GLint>(groups.size()));
        glUniform1fv(mix.weights, kMaxLampGroups, weights.data());
        glActiveTexture(GL_TEXTURE0 + kTextureUnit);
        glBindTexture(GL_TEXTURE_2D_ARRAY, m_lampLayers);
        glBindVertexArray(tilesOnly ? m_lampTileVao : m_emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, tilesOnly ? m_lampTileVertices : 3);
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
        mix.program.release();
    }
    if (mixedHere)
        mixTilesHere(weights.data());
    m_lastMixedTiles = tilesOnly;
    if (!patch.isEmpty())
        drawScene(scene, size, samples, patch);
    // Drawn over, the patch's pixels are no longer the mix's.
    m_sceneHoldsMix = patch.isEmpty();
    m_lastRedrawn = patch;
    return true;
}

void Renderer::keepOnlyTheLampBase(const QSize& size, const std::uint8_t* base) {
    // The other layers live in the program's memory now, over their tiles alone: at 1080
    // pixels the texture array held some 23 MB, the base alone holds under 5. It goes before
    // the base is made again from the pixels read, so the two are never held at once.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_lampFbo);
    glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glDeleteTextures(1, &m_lampLayers);
    glGenTextures(1, &m_lampLayers);
    glBindTexture(GL_TEXTURE_2D_ARRAY, m_lampLayers);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, size.width(), size.height(), 1, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, base);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    // The next set of layers makes the array anew.
    m_lampLayerCount = 1;
}

void Renderer::mixTilesHere(const float* weights) {
    glActiveTexture(GL_TEXTURE0 + kTextureUnit);
    glBindTexture(GL_TEXTURE_2D, m_sceneColor);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const std::vector<QRect>& rectangles = m_lampTilePixels.rectangles();
    for (std::size_t index = 0; index < rectangles.size(); ++index) {
        const QRect& rectangle = rectangles[index];
        m_lampTilePixels.mix(index, weights, m_mixedTile.data());
        glTexSubImage2D(GL_TEXTURE_2D, 0, rectangle.x(), rectangle.y(), rectangle.width(),
                        rectangle.height(), GL_RGBA, GL_UNSIGNED_BYTE, m_mixedTile.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Renderer.h"

#include "DirtyBoxes.h"
#include "Halos.h"
#include "LampLayers.h"
#include "SceneValues.h"

#include <algorithm>
#include <cstring>
#include <malloc.h>
#include <QMatrix3x3>

namespace yelkora {

namespace {

// A software rasteriser sorts a frame's triangles into screen tiles before it draws any,
// holding the shaded vertices and a few hundred bytes per triangle until they are drawn:
// for this scene some 30 MB a frame. Handing the frame over in batches of about this many
// triangles, and letting only one batch wait while the next is prepared, bounds that.
constexpr std::size_t kTrianglesPerBatch = 10000;
// Never block a frame for long on a batch: after this the frame goes on regardless.
constexpr GLuint64 kBatchWaitNs = 1'000'000'000;

// A polished mesh whose triangles are this small on average (square scene units; about a
// tenth of a pixel at 540 px), a bauble's wire loop or cap, is shaded per vertex finely
// enough already: per-fragment reflections would only cost time there.
constexpr float kFinestPolished = 1e-4f;

// A hard, white-highlighted surface (the baubles' glass, the lanterns' brass) is drawn as
// polished: it reflects the room and its highlights are sharp. So is black lacquer (the
// stand): black with a highlight of its own, it would otherwise show as a flat dark slab, and
// the room's reflection, dark face on and paler at grazing angles, is what shows its form.
bool isPolished(const Material& material) {
    if (!material.texture.isEmpty())
        return false;
    const QVector3D specular = rgb(material.specular);
    const bool whiteHighlight =
        material.shininess >= 100 && std::min({specular.x(), specular.y(), specular.z()}) >= 0.9f;
    const bool blackLacquer =
        rgb(material.diffuse).isNull() && rgb(material.emissive).isNull() && !specular.isNull();
    return whiteHighlight || blackLacquer;
}

} // namespace

QImage overBackground(const QImage& frame, const QColor& background) {
    const QImage source = frame.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QImage out(source.size(), QImage::Format_RGB32);
    const int desktop[3] = {background.red(), background.green(), background.blue()};
    for (int y = 0; y < source.height(); ++y) {
        const uchar* in = source.constScanLine(y);
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < source.width(); ++x, in += 4) {
            const int keep = 255 - in[3];
            int channel[3];
            for (int c = 0; c < 3; ++c)
                channel[c] = std::min(255, in[c] + (desktop[c] * keep + 127) / 255);
            line[x] = qRgb(channel[0], channel[1], channel[2]);
        }
    }
    return out;
}

Renderer::Renderer() = default;

Renderer::~Renderer() = default;

bool Renderer::initialize(QString* error) {
    if (m_initialized)
        return true;
    if (!initializeOpenGLFunctions()) {
        if (error)
            *error = QStringLiteral("OpenGL 3.3 core functions are not available");
        return false;
    }
    if (!m_programs.build(error))
        return false;
    glGenVertexArrays(1, &m_lampTileVao);
    glGenBuffers(1, &m_lampTileBuffer);
    glBindVertexArray(m_lampTileVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_lampTileBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Core profile draws need a vertex array object even when no attribute is read.
    glGenVertexArrays(1, &m_emptyVao);
    glGenSamplers(1, &m_movingSampler);
    glSamplerParameteri(m_movingSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glSamplerParameteri(m_movingSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A sampler replaces all of a texture's own sampling state, its edges too.
    glSamplerParameteri(m_movingSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_movingSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_meshes.initialize();
    m_textures.initialize();
    // Mesa's software rasterisers name themselves in the renderer string.
    const QByteArray renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    m_softwareRasterizer = renderer.contains("llvmpipe") || renderer.contains("softpipe") ||
                           renderer.contains("Software Rasterizer");
    m_initialized = true;
    return true;
}

void Renderer::upload(const Scene& scene, const AssetLibrary& library) {
    // The textures of bound materials are decoded and filtered on a worker thread (started
    // here unless the owner started it earlier) while this thread uploads the meshes.
    m_textures.prepareTextures(scene, library);
    // Frames kept from before may have shown other meshes under the same keys.
    m_sceneKey.clear();
    m_spareKey.clear();
    m_lampLayersKey.clear();
    m_stillKey.clear();

    // Before the first frame the window's size may not be known yet: most windows are small.
    setDetailLevels(m_frameSize.isValid() ? m_frameSize : m_expectedFrameSize);
    m_meshes.forgetReleasedArrays();
    m_meshes.uploadMeshes(scene);
    m_textures.uploadPreparedTextures();
    // Decoding and loading left tens of megabytes free inside the heaps (the decoder's
    // buffers, the worker thread's arena); hand them back now that loading is over.
    malloc_trim(0);
    m_textures.bindMaterials(scene);
}

bool Renderer::setDetailLevels(const QSize& size) {
    const bool coarse = coarseDetail(size, m_softwareRasterizer);
    // A large frame that moves is drawn small enough for the coarse level (movingFrameSize()).
    const bool keepCoarse =
        !coarse && size.isValid() && coarseDetail(movingFrameSize(size), m_softwareRasterizer);
    // The textures need no coarse level kept: a large frame drawn small samples their
    // smaller levels by itself.
    m_textures.setCoarse(coarse);
    if (coarse == m_meshes.coarse() && keepCoarse == m_meshes.keepsCoarse())
        return false;
    m_meshes.setCoarse(coarse);
    m_meshes.setKeepCoarse(keepCoarse);
    return true;
}

void Renderer::prepareTextures(const Scene& scene, const AssetLibrary& library) {
    m_textures.prepareTextures(scene, library);
}

void Renderer::releaseUploadedArrays(Scene& scene) {
    m_meshes.releaseUploadedArrays(scene);
}

void Renderer::uploadPendingTextures() {
    m_textures.uploadPendingTextures();
}

QSize Renderer::textureSize(const QString& key) const {
    return m_textures.textureSize(key);
}

void Renderer::setSamples(int samples) {
    m_samples = std::max(samples, 0);
}

void Renderer::waitForEarlierBatch() {
    // The fence of the batch before: once it has passed, the rasteriser has drawn that batch
    // and given back its memory, while the batch just sent is being drawn.
    if (m_batchFence) {
        glClientWaitSync(m_batchFence, GL_SYNC_FLUSH_COMMANDS_BIT, kBatchWaitNs);
        glDeleteSync(m_batchFence);
    }
    m_batchFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
}

void Renderer::dropBatchFence() {
    if (m_batchFence)
        glDeleteSync(m_batchFence);
    m_batchFence = nullptr;
}

void Renderer::setFrameUniforms(Program& target, const Scene& scene) {
    Q_UNUSED(scene);
    target.program.bind();
    glUniform3f(target.eye, m_eye.x(), m_eye.y(), m_eye.z());
    glUniform4fv(target.lightVectors, kMaxLights, m_lightVectors.data());
    glUniform3fv(target.lightColors, kMaxLights, m_lightColors.data());
    glUniform1i(target.lightCount, m_lightCount);
    glUniform3f(target.attenuation, m_shading.constantAttenuation, m_shading.linearAttenuation,
                m_shading.quadraticAttenuation);
    glUniform1f(target.wrap, m_shading.wrap);
    glUniform1f(target.ambientLight, m_shading.ambientLight);
    glUniform1f(target.lightSpill, m_shading.lightSpill);
    glUniform3f(target.sky, m_shading.skyRed, m_shading.skyGreen, m_shading.skyBlue);
    glUniform2f(target.skyReach, m_shading.skyLow, m_shading.skyHigh);
}

QSize movingFrameSize(const QSize& size) {
    const int side = std::max(size.width(), size.height());
    if (side <= kMovingFrameSide)
        return size;
    const auto scaled = [side](int length) {
        return std::max(1, (length * kMovingFrameSide + side / 2) / side);
    };
    return {scaled(size.width()), scaled(size.height())};
}

void Renderer::deleteScaledDownTarget() {
    glDeleteFramebuffers(1, &m_smallFbo);
    glDeleteTextures(1, &m_smallColor);
    glDeleteRenderbuffers(1, &m_smallDepth);
    m_smallFbo = m_smallColor = m_smallDepth = 0;
    m_smallSize = QSize();
}

void Renderer::drawScaledDown(Scene& scene, const QSize& size, const QSize& drawn) {
    if (drawn != m_smallSize) {
        deleteScaledDownTarget();
        makeDrawnTarget(drawn, m_smallColor, m_smallFbo, m_smallDepth);
        m_smallSize = drawn;
    }
    drawScene(scene, drawn, 0, {}, true);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_smallFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_sceneFbo);
    glBlitFramebuffer(0, 0, drawn.width(), drawn.height(), 0, 0, size.width(), size.height(),
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

void Renderer::drawScene(Scene& scene, const QSize& size, int samples, const QRect& box,
                         bool reduced) {
    if (samples > 0)
        ensureMultisampleTarget(samples);
    glViewport(0, 0, size.width(), size.height());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // Single-sampled, a frame smaller than the kept one is a moving frame drawn scaled down.
    glBindFramebuffer(GL_FRAMEBUFFER, samples > 0           ? m_msaaFbo
                                      : size == m_frameSize ? m_sceneFbo
                                                            : m_smallFbo);
    // A box is in pixels from the top left; OpenGL counts rows from the bottom.
    const QRect region = box.isEmpty() ? QRect(QPoint(), size) : box;
    const GLint regionY = size.height() - 1 - region.bottom();
    const bool boxed = region != QRect(QPoint(), size);
    if (boxed) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(region.x(), regionY, region.width(), region.height());
    }
    const std::vector<QRect> reach = boxed ? modelBoxes(scene, size) : std::vector<QRect>();
    // A moving frame drawn smaller than the kept one draws the coarse level where it is kept.
    const bool small = reduced && size != m_frameSize;
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Premultiplied colour over what is already drawn; alpha accumulates the same way, so
    // the frame composes correctly over the desktop. Only textures with transparent texels
    // need it: every other surface is opaque, and blending would make the rasteriser read
    // back every sample it writes.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    bool blending = false;
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);

    // Lights in registration order, the first eight enabled ones; a light faded to black
    // adds nothing and is left out of the loop.
    m_lightCount = 0;
    int enabled = 0;
    for (const auto& light : scene.lights()) {
        if (!light->enabled)
            continue;
        if (++enabled > kMaxLights)
            break;
        const QVector3D colour = rgb(light->color);
        if (colour.isNull())
            continue;
        float* vector = m_lightVectors.data() + 4 * m_lightCount;
        if (light->type == LightType::Directional) {
            const QVector3D towards = -light->sceneDirection();
            vector[0] = towards.x();
            vector[1] = towards.y();
            vector[2] = towards.z();
            vector[3] = 0.0f;
        } else {
            const QVector3D position = light->scenePosition();
            vector[0] = position.x();
            vector[1] = position.y();
            vector[2] = position.z();
            vector[3] = 1.0f;
        }
        float* c = m_lightColors.data() + 3 * m_lightCount;
        c[0] = colour.x();
        c[1] = colour.y();
        c[2] = colour.z();
        m_stats.lights[static_cast<std::size_t>(m_lightCount)] = light.get();
        ++m_lightCount;
    }
    m_stats.lightsUsed = m_lightCount;
    m_eye = scene.camera.localToScene().map(QVector3D());
    for (const auto& program : m_programs.scene)
        setFrameUniforms(*program, scene);

    const QMatrix4x4 viewProjection =
        scene.camera.projectionMatrix(size.width(), size.height()) * scene.camera.viewMatrix();
    Program* current = nullptr;
    bool culling = false;
    // A glowing model marks its pixels where it is drawn (stencil 1); nothing else touches
    // the stencil buffer, so the test is only on while such a model is drawn.
    bool marking = false;
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    std::size_t trianglesInBatch = 0;
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0 + kTextureUnit);
    // A moving frame samples each texture from its nearest level of detail alone: blending
    // two levels costs a twentieth of such a frame and shows only on a tree that stands.
    glBindSampler(kTextureUnit, reduced ? m_movingSampler : 0);

    for (std::size_t index = 0; index < scene.models().size(); ++index) {
        const auto& model = scene.models()[index];
        if (!model->visible || model->meshes.empty())
            continue;
        // Outside the box a model changes no pixel that is drawn.
        if (boxed && !reach[index].intersects(region))
            continue;
        const bool glowing = mayGlow(*model, scene);
        if (glowing != marking) {
            marking = glowing;
            if (marking)
                glEnable(GL_STENCIL_TEST);
            else
                glDisable(GL_STENCIL_TEST);
        }
        const QMatrix4x4 toScene = model->localToScene();
        const QMatrix4x4 mvp = viewProjection * toScene;
        const QMatrix3x3 normalMatrix = toScene.normalMatrix();
        for (const ModelMesh& mesh : model->meshes) {
            if (!mesh.material || !mesh.geometry)
                continue;
            const GpuMesh* gpu = m_meshes.uploadMesh(m_meshes.level(mesh.geometry, small));
            if (gpu->indexCount == 0)
                continue;
            // Nor does a mesh of a model that does (the tree's parts beside the dog).
            if (boxed && !meshBox(*gpu, mvp, size).intersects(region))
                continue;
            const Material& material = *mesh.material;
            const Texture* texture = m_textures.textureFor(material);
            const float scale = largestScale(*model);
            const bool polished =
                isPolished(material) && gpu->triangleArea * scale * scale >= kFinestPolished;
            Program* program =
                m_programs
                    .scene[texture ? (texture->transparent ? ShaderPrograms::TexturedAlphaTest
                                                           : ShaderPrograms::Textured)
                                   : (polished ? ShaderPrograms::Glass : ShaderPrograms::Plain)]
                    .get();
            if (program != current) {
                program->program.bind();
                current = program;
            }
            if (texture)
                glBindTexture(GL_TEXTURE_2D, texture->id);
            glUniformMatrix4fv(program->mvp, 1, GL_FALSE, mvp.constData());
            glUniformMatrix4fv(program->model, 1, GL_FALSE, toScene.constData());
            glUniformMatrix3fv(program->normalMatrix, 1, GL_FALSE, normalMatrix.constData());
            const QVector3D diffuse = rgb(material.diffuse);
            const QVector3D ambient = rgb(material.ambient);
            const QVector3D emissive = rgb(material.emissive);
            const QVector3D specular = rgb(material.specular);
            glUniform3f(program->diffuse, diffuse.x(), diffuse.y(), diffuse.z());
            glUniform3f(program->ambient, ambient.x(), ambient.y(), ambient.z());
            glUniform3f(program->emissive, emissive.x(), emissive.y(), emissive.z());
            glUniform3f(program->specular, specular.x(), specular.y(), specular.z());
            glUniform1f(program->shininess, static_cast<float>(std::max(material.shininess, 1)));
            glUniform1i(program->hasSpecular, specular.isNull() ? 0 : 1);
            glUniform1i(program->twoSided, gpu->closed ? 0 : 1);
            const bool blend = texture && texture->transparent;
            if (blend != blending) {
                blending = blend;
                if (blending)
                    glEnable(GL_BLEND);
                else
                    glDisable(GL_BLEND);
            }
            if (gpu->closed != culling) {
                culling = gpu->closed;
                if (culling)
                    glEnable(GL_CULL_FACE);
                else
                    glDisable(GL_CULL_FACE);
            }
            glBindVertexArray(gpu->vao);
            const auto wedgeShows = [&mvp, &size, &region](const QVector3D& lowest,
                                                           const QVector3D& highest) {
                return boxOnFrame(lowest, highest, mvp, size).intersects(region);
            };
            const std::size_t triangles = m_meshes.drawMesh(
                *gpu, toScene, m_eye, reduced, blending,
                boxed ? GpuMeshes::WedgeShows(wedgeShows) : GpuMeshes::WedgeShows());
            ++m_stats.meshesDrawn;
            m_stats.trianglesDrawn += triangles;
            trianglesInBatch += triangles;
            if (trianglesInBatch >= kTrianglesPerBatch) {
                waitForEarlierBatch();
                trianglesInBatch = 0;
            }
        }
    }
    glBindVertexArray(0);
    glBindSampler(kTextureUnit, 0);
    glDisable(GL_CULL_FACE);
    if (current)
        current->program.release();
    // Halos last, over everything drawn but the lanterns themselves, hidden only by what
    // stands in front of them. Light adds: a halo's share of the frame grows in step with
    // its lamp, and it never lands on a lantern that its own glow may already saturate, so
    // a blinking frame can still be mixed from layers.
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glEnable(GL_BLEND);
    // The colour adds; the coverage fills in only what nothing covers yet, so a halo over
    // the tree lights it without veiling it.
    glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
    glDepthMask(GL_FALSE);
    drawHalos(scene, viewProjection);
    glDepthMask(GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);

    if (samples > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_sceneFbo);
        const GLint x1 = region.x() + region.width();
        const GLint y1 = regionY + region.height();
        glBlitFramebuffer(region.x(), regionY, x1, y1, region.x(), regionY, x1, y1,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glDisable(GL_SCISSOR_TEST);
    dropBatchFence();
}

void Renderer::render(Scene& scene, const QSize& size, double now, FrameQuality quality) {
    if (!m_initialized || size.isEmpty())
        return;
    scene.applyAnimations(now);
    // A window grown past (or shrunk below) the coarse level's sizes swaps the levels once.
    if (setDetailLevels(size)) {
        m_meshes.rereadReleasedLevels(scene, m_textures.library());
        m_meshes.uploadMeshes(scene);
    }
    ensureFramebuffers(size);
    ++m_frameNumber;
    m_stats = {};
    const bool reduced = quality == FrameQuality::Moving && m_softwareRasterizer;
    const int samples = reduced ? 0 : m_samples;
    m_lastFrameSamples = samples;
    const QSize drawn = reduced ? movingFrameSize(size) : size;
    m_lastFrameReduced = samples < m_samples || drawn != size;
    // Held while the scene moves; a still scene gives it back.
    if (m_smallFbo && drawn == size)
        deleteScaledDownTarget();

    const float opacity = scene.opacity();
    glViewport(0, 0, size.width(), size.height());
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    const QRect frame(QPoint(), size);
    m_lastRedrawn = frame;
    m_changes.assign(1, frame);
    // The fade's layer holds the frame before at this opacity, if it is held at all.
    const bool sameOpacity = opacity == m_lastOpacity;
    m_lastOpacity = opacity;
    if (opacity <= 0.0f) {
        m_shapeKept = m_lastFrameMixed = false;
        m_sceneHoldsMix = m_lastMixedTiles = false;
        // Nothing of a fully faded scene shows; leave a transparent frame.
        glBindFramebuffer(GL_FRAMEBUFFER, m_sceneFbo);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        m_keptFbo = m_sceneFbo;
        m_sceneKey.clear();
        m_shownCoverage = m_sceneCoverage = ++m_coverageCount;
        return;
    }

    const bool reuse = !reduced && m_reuseEnabled;
    // The layers show the scene as it stood with the lamps blinking: a turning tree will
    // stand elsewhere and dark lamps need none. Drawn again when needed, they hold several
    // frames' memory until then.
    if (m_lampLayers && (reduced || !lampsBlink(scene)))
        deleteLampLayers();
    const bool mixed = reuse && mixLampLayers(scene, size, samples);
    if (!mixed)
        m_sceneHoldsMix = m_lastMixedTiles = false;
    // Where a still frame differs from the scene framebuffer's frame before it.
    QRect stillChange = frame;
    if (mixed) {
        m_sceneKey.clear(); // a mix is not exactly any drawn frame
    } else if (reuse) {
        stillChange = drawStill(scene, size, samples);
    } else if (drawn != size) {
        drawScaledDown(scene, size, drawn);
        m_sceneKey.clear();
    } else {
        drawScene(scene, size, samples, {}, reduced);
        m_sceneKey.clear();
    }
    // A mix alone covers what the layers' base covers; anything drawn may cover other pixels.
    if (mixed && m_lastRedrawn.isEmpty())
        m_sceneCoverage = m_layersCoverage;
    else if (!m_lastRedrawn.isEmpty())
        m_sceneCoverage = ++m_coverageCount;
    // The same pixels covered as the frame before: the window's shape stays.
    m_shapeKept = m_sceneCoverage == m_shownCoverage && sameOpacity;
    m_shownCoverage = m_sceneCoverage;
    m_lastFrameMixed = mixed;
    m_keptFbo = m_sceneFbo;
    // A mix over the tiles alone changed the frame before only around the lamps, and where a
    // patch was drawn over it; a still frame drawn in a box or taken back from the spare (the
    // dog's blink) only in that box, and one that shows the scene already nowhere.
    const bool mixedInBoxes = mixed && m_lastMixedTiles && sameOpacity;
    const bool stillInBox = !mixed && reuse && sameOpacity && stillChange != frame;
    if (mixedInBoxes) {
        m_changes = m_lampBoxes;
        if (!m_lastRedrawn.isEmpty())
            m_changes.push_back(m_lastRedrawn);
    } else if (stillInBox) {
        m_changes.clear();
        if (!stillChange.isEmpty())
            m_changes.push_back(stillChange);
    }
    const bool changedInBoxes = mixedInBoxes || stillInBox;

    // The layer the opacity fade is drawn into is made for a fade and given up after it: a
    // tree at full opacity, as it mostly is, holds one frame's memory less.
    if (opacity >= 1.0f && m_layerFbo) {
        glDeleteFramebuffers(1, &m_layerFbo);
        glDeleteTextures(1, &m_layerColor);
        m_layerFbo = m_layerColor = 0;
    }
    if (opacity < 1.0f) {
        // Faded at the same opacity as the frame before, which the layer holds, only the
        // changed boxes are faded again.
        const bool inBoxes = changedInBoxes && m_layerFbo;
        if (!m_layerFbo)
            makeColourTarget(size, m_layerColor, m_layerFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_layerFbo);
        m_programs.layer.bind();
        glUniform1f(m_programs.layerOpacity, opacity);
        glBindTexture(GL_TEXTURE_2D, m_sceneColor);
        glBindVertexArray(m_emptyVao);
        if (inBoxes)
            glEnable(GL_SCISSOR_TEST);
        for (const QRect& box : inBoxes ? m_changes : std::vector<QRect>{frame}) {
            glScissor(box.x(), size.height() - box.y() - box.height(), box.width(), box.height());
            glClear(GL_COLOR_BUFFER_BIT);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        glDisable(GL_SCISSOR_TEST);
        glBindVertexArray(0);
        m_programs.layer.release();
        m_keptFbo = m_layerFbo;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::present(GLuint framebuffer, const std::vector<QRect>& areas) {
    if (!m_keptFbo)
        return;
    // Drawn with the layer program at full opacity rather than blitted: a software
    // rasteriser's first blit builds the shaders of its blitter, some 40 ms on the way to the
    // first frame, while the layer program is built at the start. Sampled at the texel
    // centres, the frame arrives unchanged.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, m_frameSize.width(), m_frameSize.height());
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    m_programs.layer.bind();
    glUniform1f(m_programs.layerOpacity, 1.0f);
    glActiveTexture(GL_TEXTURE0 + kTextureUnit);
    glBindSampler(kTextureUnit, 0);
    glBindTexture(GL_TEXTURE_2D, m_keptFbo == m_layerFbo ? m_layerColor : m_sceneColor);
    glBindVertexArray(m_emptyVao);
    if (areas.empty()) {
        glDisable(GL_SCISSOR_TEST);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    } else {
        glEnable(GL_SCISSOR_TEST);
        for (const QRect& area : areas) {
            glScissor(area.x(), area.y(), area.width(), area.height());
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        glDisable(GL_SCISSOR_TEST);
    }
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_programs.layer.release();
}

const std::vector<std::uint8_t>& Renderer::readFrame() {
    if (m_keptFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_keptFbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, m_frameSize.width(), m_frameSize.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                     m_pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        m_readFrameNumber = m_frameNumber;
    }
    return m_pixels;
}

const std::vector<std::uint8_t>& Renderer::readFrameChanges() {
    if (!m_keptFbo || m_readFrameNumber == m_frameNumber)
        return m_pixels;
    if (!readBufferHoldsFrameBefore())
        return readFrame();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_keptFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Each part straight into its place among the buffer's rows.
    glPixelStorei(GL_PACK_ROW_LENGTH, m_frameSize.width());
    const QRect whole(QPoint(), m_frameSize);
    for (const QRect& change : m_changes) {
        const QRect area = change & whole;
        if (area.isEmpty())
            continue;
        const int row = m_frameSize.height() - area.y() - area.height(); // from the bottom
        const std::size_t offset =
            (static_cast<std::size_t>(row) * m_frameSize.width() + area.x()) * 4;
        glReadPixels(area.x(), row, area.width(), area.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                     m_pixels.data() + offset);
    }
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    m_readFrameNumber = m_frameNumber;
    return m_pixels;
}

QImage Renderer::grabFrame() {
    if (!m_keptFbo)
        return {};
    const std::vector<std::uint8_t>& pixels = readFrame();
    QImage image(m_frameSize, QImage::Format_RGBA8888_Premultiplied);
    const int rowBytes = m_frameSize.width() * 4;
    for (int y = 0; y < m_frameSize.height(); ++y) {
        std::memcpy(image.scanLine(y),
                    pixels.data() +
                        static_cast<std::size_t>(m_frameSize.height() - 1 - y) * rowBytes,
                    static_cast<std::size_t>(rowBytes));
    }
    return image;
}

void Renderer::release() {
    if (!m_initialized)
        return;
    dropBatchFence();
    deleteScaledDownTarget();
    deleteFramebuffers();
    m_meshes.release();
    m_textures.release();
    glDeleteVertexArrays(1, &m_emptyVao);
    m_emptyVao = 0;
    glDeleteSamplers(1, &m_movingSampler);
    m_movingSampler = 0;
    glDeleteVertexArrays(1, &m_lampTileVao);
    glDeleteBuffers(1, &m_lampTileBuffer);
    m_lampTileVao = m_lampTileBuffer = 0;
    m_programs.release();
    m_initialized = false;
}

} // namespace yelkora

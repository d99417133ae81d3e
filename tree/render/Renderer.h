// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Draws the scene model with OpenGL 3.3 core into a framebuffer of its own and keeps the
// finished frame, so that showing it again (an expose) is a blit and not a redraw.
//
// Life cycle, always with the owner's context current: initialize() once, upload() once
// the meshes are loaded, then render() per frame and present() per swap; release() before
// the context goes away. Nothing is allocated per frame: GPU objects are made at upload
// time or when the frame size changes.
//
// The renderer keeps the order of a frame (render(), drawScene() in Renderer.cpp); the pieces
// it drives live beside it: the GLSL programs (ShaderPrograms.h), the meshes and textures on
// the GPU with their levels of detail (GpuMeshes.h, GpuTextures.h), the framebuffers, the
// spare frame and the frames' keys (FrameBuffers.cpp), the boxes that bound a partial redraw
// (DirtyBoxes.h), the halos (Halos.h) and the lamps' layers and their mix (LampLayers.h,
// LampMix.cpp).
#pragma once

#include "DetailLevel.h"
#include "GpuMeshes.h"
#include "GpuTextures.h"
#include "Halos.h"
#include "LampLayers.h"
#include "LampTilePixels.h"
#include "SceneModel.h"
#include "SectorOrder.h"
#include "ShaderPrograms.h"
#include "TextureLevels.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <QColor>
#include <QImage>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

namespace yelkora {

class AssetLibrary;

// How the lit material is evaluated; the scene gives colours, these give the look.
struct ShadingParameters {
    float ambientLight = 0.55f; // scales each material's ambient colour
    float wrap = 0.35f;         // diffuse keeps reaching a little past the terminator
    // 1 / (c + l d + q d^2): the lanterns tint what is within a couple of units of them.
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 1.4f;
    float lightSpill = 0.9f; // share of a point light every surface reflects in its colour
    // The cool light from above that keeps the crown readable on a dark desktop: nothing at
    // skyLow (y, scene units; up is -y), growing to its full strength at skyHigh, the treetop.
    float skyRed = 1.4f, skyGreen = 1.6f, skyBlue = 1.9f;
    float skyLow = 1.0f, skyHigh = -7.0f;
    // A glowing surface (a lit lantern's glass) gets a halo this many times its own radius,
    // as bright as its glow is now.
    float haloSize = 3.0f;
    float haloStrength = 1.0f;
    // Over a light desktop added light saturates and shows nothing: the halo also covers the
    // desktop behind it, by this share of its glow, so a lit lamp tints a white desktop with
    // its colour. Its strongest coverage, about two fifths, stays below what takes the mouse.
    float haloCover = 0.8f;
};

// `frame` (premultiplied) laid over a flat desktop colour as a compositor lays the window
// over the desktop: colour + desktop * (1 - alpha), each channel saturating at full. A lamp's
// halo is light with no coverage, so it brightens the desktop behind it.
QImage overBackground(const QImage& frame, const QColor& background);

// What a frame is for. A moving frame is followed by others within a tick or two, so on a
// software rasteriser it is drawn without multisampling, which costs two thirds of such a
// frame, and a large one at fewer pixels, scaled up (see movingFrameSize()); a still frame,
// the one that stays on the screen, always gets the full quality.
enum class FrameQuality { Still, Moving };

// The pixels a software rasteriser draws a moving frame of `size` at: the size itself up to
// kMovingFrameSide pixels a side, a larger frame scaled down to that, keeping its shape.
// A frame costs by the pixels it shades, and the detail a larger frame adds does not show on
// a tree that turns: it is there again in the still frame once the tree stops.
constexpr int kMovingFrameSide = 600;
QSize movingFrameSize(const QSize& size);

class Renderer : protected QOpenGLFunctions_3_3_Core {
public:
    static constexpr int kMaxLights = 8;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the programs; false with a message when the context cannot run them.
    bool initialize(QString* error = nullptr);
    // Starts decoding and filtering the textures of the materials bound to a mesh on a
    // worker thread; needs no OpenGL, so the owner can start it before its context exists.
    // upload() starts it itself when it was not started.
    void prepareTextures(const Scene& scene, const AssetLibrary& library);
    // Vertex buffers for every mesh of the scene and the textures of the materials bound to
    // a mesh; shared geometry (the eight lanterns) is uploaded once. Buffers of meshes
    // that the scene no longer holds are freed. Textures of materials bound later (the
    // dog's closed eyes) wait for uploadPendingTextures() or their first use.
    void upload(const Scene& scene, const AssetLibrary& library);
    // Frees the vertex and index arrays of the scene's meshes that are on the GPU now, and
    // of the other level of detail of those that have two, keeping each geometry (its name
    // and its identity as a key): frames read only the buffers. For a scene uploaded once,
    // as the tree window's is; a mesh must be read from its asset again to be uploaded
    // anew, which a frame that swaps the levels of detail does itself.
    void releaseUploadedArrays(Scene& scene);
    // The frame size the owner expects to draw first, when upload() runs before its first
    // frame: it decides which level of detail upload() loads (see DetailLevel.h). Unset,
    // a small window is assumed; a first frame of another size swaps the levels.
    void expectFrameSize(const QSize& size) { m_expectedFrameSize = size; }
    // Whether frames are drawn with the coarse level of the meshes that have one.
    bool drawsCoarseDetail() const { return m_meshes.coarse(); }
    // Uploads the textures upload() left for later; does nothing when there are none.
    void uploadPendingTextures();
    bool hasPendingTextures() const { return m_textures.hasPendingTextures(); }
    // 4 renders through a multisampled framebuffer, 0 draws single-sampled.
    void setSamples(int samples);
    int samples() const { return m_samples; }
    void setShading(const ShadingParameters& shading) { m_shading = shading; }
    const ShadingParameters& shading() const { return m_shading; }

    // Samples the colour animations at `now` and draws the scene at `size` pixels into the
    // kept frame: cleared to transparent, premultiplied alpha, faded by the opacity.
    void render(Scene& scene, const QSize& size, double now,
                FrameQuality quality = FrameQuality::Still);
    // Whether the context renders on the CPU (Mesa's llvmpipe and its kin), where moving
    // frames are drawn with less quality. Known once initialize() has run.
    bool softwareRasterizer() const { return m_softwareRasterizer; }
    // For tests and diagnostics: force the software rasteriser's behaviour on or off.
    void setSoftwareRasterizer(bool software) { m_softwareRasterizer = software; }
    // Samples per pixel of the last frame drawn: 0 for a single-sampled one.
    int lastFrameSamples() const { return m_lastFrameSamples; }
    // Whether the last frame was drawn with less quality than a still one: single-sampled
    // where still frames are not, or at fewer pixels than the frame's.
    bool lastFrameReduced() const { return m_lastFrameReduced; }
    // Reusing what earlier frames drew, on by default: a still scene's blinking lamps are
    // mixed from layers, a change confined to a few models (the dog's blink) redraws only
    // their box, and a scene that returns to the frame before it (the eyes open again)
    // gets that frame back. Off, every frame is drawn whole.
    void setFrameReuse(bool enabled) { m_reuseEnabled = enabled; }
    void setLampLayers(bool enabled) { setFrameReuse(enabled); } // the older name
    // The part of the last frame that was drawn: the whole frame, a box around what changed,
    // or nothing when an earlier frame (or the lamps' layers alone) made it.
    QRect lastFrameRedrawn() const { return m_lastRedrawn; }
    // Large meshes drawn wedge by wedge nearest the viewer first, on by default; off, every
    // mesh is drawn whole in its own order (tests and diagnostics).
    void setWedgeOrder(bool enabled) { m_meshes.setWedgeOrder(enabled); }
    // Where the last frame can differ from the frame made before it, as a few boxes in
    // pixels from the top left: a blink step mixed over the tiles of the frame before holds
    // its changes in the boxes around the lamps, a still frame redrawn around a few models
    // or taken back from the frame before that (the dog's blink) in their box, and one that
    // shows the scene the frame before showed in none; anything else gives the whole frame.
    const std::vector<QRect>& lastFrameChanges() const { return m_changes; }
    // Whether the lamps' layers are held now: only while the lamps blink on a still tree.
    bool hasLampLayers() const { return m_lampLayers != 0; }
    // Whether the layer the opacity fade is drawn into is held: only while the scene fades.
    bool hasFadeLayer() const { return m_layerFbo != 0; }
    // Whether the last frame was mixed from the lamps' layers rather than drawn.
    bool lastFrameMixed() const { return m_lastFrameMixed; }
    // The last frame covers the pixels the one before did, but for the halos' faint share (a
    // blink step mixed from the same layers), so the window's shape needs no new look.
    bool shapeKept() const { return m_shapeKept; }
    // Which pixels the last frame covers, as a number, before the opacity fades it: frames
    // of equal numbers have the same alpha everywhere (the same frame shown again, or a mix
    // of the same layers). 0 before the first frame.
    std::uint64_t coverage() const { return m_shownCoverage; }
    // Copies the kept frame to `framebuffer` (0 or the surface's default framebuffer): all of
    // it, or only `areas`, in pixels from the bottom left as OpenGL counts them.
    void present(GLuint framebuffer, const std::vector<QRect>& areas = {});
    bool hasFrame() const { return m_keptFbo != 0; }
    QSize frameSize() const { return m_frameSize; }

    // The kept frame read back as RGBA bytes, bottom row first, width * 4 bytes a row.
    // The buffer is owned by the renderer and reused for the next read.
    const std::vector<std::uint8_t>& readFrame();
    // Whether the read-back buffer holds the frame made before the last one, as read then:
    // readFrameChanges() then need read only what changed since.
    bool readBufferHoldsFrameBefore() const {
        return m_readFrameNumber != 0 && m_readFrameNumber + 1 == m_frameNumber;
    }
    // The read-back buffer as it is, laid out as readFrame() gives it.
    const std::vector<std::uint8_t>& readBuffer() const { return m_pixels; }
    // Brings the read-back buffer up to the kept frame: only the parts of lastFrameChanges()
    // when it holds the frame before, the whole frame otherwise.
    const std::vector<std::uint8_t>& readFrameChanges();
    // The kept frame as an image the right way up (premultiplied RGBA).
    QImage grabFrame();

    // Deletes every GL object; the owner's context must be current.
    void release();

    struct Statistics {
        int meshesDrawn = 0;
        std::size_t trianglesDrawn = 0;
        int lightsUsed = 0;
        // The lights that lit the frame, in the order they were handed to the shaders; the
        // first lightsUsed entries are set.
        std::array<const Light*, kMaxLights> lights{};
    };
    const Statistics& lastFrame() const { return m_stats; }

    // Texture sizes kept on the GPU (tests and diagnostics).
    QSize textureSize(const QString& key) const;

private:
    using Program = ShaderPrograms::Program;
    using Texture = GpuTextures::Texture;

    // Which levels of detail the meshes are kept at for frames of `size` (see DetailLevel.h);
    // true when that changed, and the meshes have to be uploaded again.
    bool setDetailLevels(const QSize& size);

    // The frame itself (Renderer.cpp).
    void setFrameUniforms(Program& program, const Scene& scene);
    // Draws the scene into the scene framebuffer (resolved when multisampled). Given a box,
    // only the pixels inside it are drawn, from the models that reach into it; the rest of
    // the frame keeps what it held.
    // A reduced frame leaves out the far wedges of the large meshes.
    void drawScene(Scene& scene, const QSize& size, int samples, const QRect& box = {},
                   bool reduced = false);
    // A moving frame drawn at fewer pixels (movingFrameSize()) and scaled up into the scene
    // framebuffer.
    void drawScaledDown(Scene& scene, const QSize& size, const QSize& drawn);
    void deleteScaledDownTarget();
    void waitForEarlierBatch();
    void dropBatchFence();

    // The framebuffers, the spare frame and the frames' keys (FrameBuffers.cpp).
    void ensureFramebuffers(const QSize& size);
    // The multisampled target of the frame's size, for a frame drawn with `samples`.
    void ensureMultisampleTarget(int samples);
    // A colour texture of `size` and a framebuffer drawing into it.
    void makeColourTarget(const QSize& size, GLuint& texture, GLuint& fbo);
    // The same with a depth and stencil buffer, for a frame drawn single-sampled.
    void makeDrawnTarget(const QSize& size, GLuint& texture, GLuint& fbo, GLuint& depth);
    void deleteFramebuffers();
    // The frame's key: the scene's, with what else decides the picture (size, samples, shading).
    SceneKey frameKey(const Scene& scene, const std::vector<LampGroup>& groups, const QSize& size,
                      int samples) const;
    // A still frame without mixed lamps: drawn whole, only around what changed since the
    // frame before, or taken back from the frame before that. Returns where it differs from
    // what the scene framebuffer held before: nothing, a box, or the whole frame.
    QRect drawStill(Scene& scene, const QSize& size, int samples);
    void keepSpare();
    void swapSpare();

    // Where each model can show on the frame (empty for a hidden one), in pixels from the
    // top left; a model reaching behind the camera may show anywhere (DirtyBoxes.cpp).
    std::vector<QRect> modelBoxes(const Scene& scene, const QSize& size);

    // The halos of glowing surfaces (Halos.cpp).
    Halo haloOf(const Model& model, const GpuMesh& mesh) const;
    void drawHalos(const Scene& scene, const QMatrix4x4& viewProjection);

    // The lamps' layers and the frames mixed from them (LampMix.cpp).
    // A still scene whose only change is the lamps' blink is mixed from layers drawn once;
    // false when the frame has to be drawn.
    bool mixLampLayers(Scene& scene, const QSize& size, int samples);
    void buildLampLayers(Scene& scene, const QSize& size, int samples,
                         const std::vector<LampGroup>& groups);
    void findLampTiles(const QSize& size, int layerCount);
    // With the layers kept on the CPU: the texture array gives way to one holding `base`,
    // frame-sized RGBA pixels, rows from the bottom.
    void keepOnlyTheLampBase(const QSize& size, const std::uint8_t* base);
    // A blink step mixed over the tiles on the CPU and handed to the scene's texture.
    void mixTilesHere(const float* weights);
    void deleteLampLayers();

    ShadingParameters m_shading;
    ShaderPrograms m_programs;
    GpuMeshes m_meshes;
    GpuTextures m_textures;
    GLuint m_emptyVao = 0;
    GLuint m_movingSampler = 0;    // how a moving frame samples the textures
    GLsync m_batchFence = nullptr; // the last batch of the frame being drawn

    int m_samples = 4;
    int m_fboSamples = -1;
    int m_lastFrameSamples = 0;
    bool m_lastFrameReduced = false;
    bool m_softwareRasterizer = false;
    QSize m_expectedFrameSize{1, 1};
    QSize m_frameSize;
    GLuint m_msaaFbo = 0, m_msaaColor = 0, m_msaaDepth = 0;
    GLuint m_sceneFbo = 0, m_sceneColor = 0, m_sceneDepth = 0;
    GLuint m_layerFbo = 0, m_layerColor = 0;
    // The smaller frame a large moving frame is drawn into, held while the scene moves.
    GLuint m_smallFbo = 0, m_smallColor = 0, m_smallDepth = 0;
    QSize m_smallSize;
    GLuint m_keptFbo = 0;
    // The frame before the scene framebuffer's, kept for a scene that returns to it.
    GLuint m_spareFbo = 0, m_spareColor = 0;
    // What the scene and spare framebuffers show exactly as drawn (empty when unknown or
    // mixed), and where each model showed on them.
    SceneKey m_sceneKey, m_spareKey;
    // Where the spare and the scene framebuffer differ, when the one was kept from the other
    // and only a box drawn over it since.
    std::optional<QRect> m_spareDifference;
    std::vector<QRect> m_sceneBoxes, m_spareBoxes;
    QRect m_lastRedrawn;
    // Which pixels a frame covers, as a number: equal numbers, equal coverage.
    std::uint64_t m_coverageCount = 0;
    std::uint64_t m_sceneCoverage = 0, m_spareCoverage = 0, m_layersCoverage = 0;
    std::uint64_t m_shownCoverage = 0; // of the last frame made

    // The lamps' layers (a texture array, layer 0 the unlit scene) and what they show; with
    // the layers kept on the CPU (m_lampTilePixels), the base alone.
    GLuint m_lampLayers = 0, m_lampFbo = 0;
    int m_lampLayerCount = 0; // in the array
    SceneKey m_lampLayersKey;
    std::vector<QRect> m_lampLayersBoxes;
    SceneKey m_stillKey;   // the scene as the last frames showed it
    int m_stillFrames = 0; // frames in a row that showed it so
    GLuint m_lampTileVao = 0, m_lampTileBuffer = 0;
    GLsizei m_lampTileVertices = 0;
    std::vector<QRect> m_lampTiles; // rows from the bottom
    std::vector<QRect> m_lampBoxes; // around the tiles, rows from the top
    // On a software rasteriser: the layers over the tiles, and the room a tile's mix takes.
    LampTilePixels m_lampTilePixels;
    std::vector<std::uint8_t> m_mixedTile;
    std::vector<QRect> m_changes; // see lastFrameChanges()
    bool m_sceneHoldsMix = false; // the scene framebuffer holds a mix of the layers
    bool m_lastMixedTiles = false;
    bool m_reuseEnabled = true;
    bool m_lastFrameMixed = false;
    bool m_shapeKept = false;
    float m_lastOpacity = -1.0f;

    // Per-frame light data, sized once.
    std::array<float, 4 * kMaxLights> m_lightVectors{};
    std::array<float, 3 * kMaxLights> m_lightColors{};
    int m_lightCount = 0;
    QVector3D m_eye;

    std::vector<std::uint8_t> m_pixels;
    // Frames made so far, and which of them the read-back buffer holds (0: none).
    std::uint64_t m_frameNumber = 0;
    std::uint64_t m_readFrameNumber = 0;
    Statistics m_stats;
    bool m_initialized = false;
};

} // namespace yelkora

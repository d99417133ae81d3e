// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "GpuTextures.h"

#include "AssetLibrary.h"

#include <algorithm>
#include <QOpenGLContext>

namespace yelkora {

// Keeps one OpenGL texture per image key, with its mipmap levels decoded and filtered away from
// the owner's thread. prepareTextures() lists the keys that are not uploaded yet and starts a
// worker that fulfils one promise per key in list order. uploadPreparedTextures() takes the
// futures in that same order on the owner's thread and then joins the worker. bindMaterials()
// points each material at its uploaded texture or marks it pending, and textureFor() fills the
// gaps later through m_library. setCoarse() refills the uploaded textures whose coarse state no
// longer matches.
GpuTextures::GpuTextures() = default;

GpuTextures::~GpuTextures() = default;

void GpuTextures::initialize() {
    initializeOpenGLFunctions();
    // Immutable texture storage is core in OpenGL 4.2 and an extension before.
    QOpenGLContext* context = QOpenGLContext::currentContext();
    // Otherwise the pointer stays null, and fillTexture() defines each level separately with
    // glTexImage2D.
    if (context->format().version() >= qMakePair(4, 2) ||
        context->hasExtension(QByteArrayLiteral("GL_ARB_texture_storage")))
        m_textureStorage = reinterpret_cast<TextureStorage2D>(
            context->getProcAddress(QByteArrayLiteral("glTexStorage2D")));
}

// A key already uploaded returns its entry and ignores `prepared`. An empty level list returns
// null and creates no entry, so a later call can still upload that key.
const GpuTextures::Texture* GpuTextures::uploadTexture(const QString& key, TextureLevels prepared) {
    const auto found = m_textures.find(key);
    if (found != m_textures.end())
        return &found->second;
    if (prepared.levels.empty())
        return nullptr;
    Texture& texture = m_textures[key];
    fillTexture(texture, key, std::move(prepared));
    return &texture;
}

bool GpuTextures::drawnCoarse(const QString& key) const {
    return m_coarse &&
           std::find(m_coarseKeys.begin(), m_coarseKeys.end(), key) != m_coarseKeys.end();
}

void GpuTextures::fillTexture(Texture& texture, const QString& key, TextureLevels prepared) {
    // Dropping the largest level needs at least two levels, so a one-level texture keeps its only
    // level. For example, levels 1024, 512, 256 and 128 become 512, 256 and 128, and size records
    // 512.
    texture.coarse = drawnCoarse(key) && prepared.levels.size() > 1;
    if (texture.coarse)
        prepared.levels.erase(prepared.levels.begin());
    texture.transparent = prepared.transparent;
    texture.size = prepared.levels.front().size();
    // A refill from setCoarse() cannot resize immutable storage, so the old name is deleted and a
    // new one is generated.
    if (texture.id)
        glDeleteTextures(1, &texture.id);
    glGenTextures(1, &texture.id);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Row 0 of an image is its top, which is where glTF puts texture coordinate v = 0.
    // Storage for every level at once where the context can: defined level by level, the
    // driver guesses the chain and may allocate it twice over when the guess is wrong.
    const auto levelCount = static_cast<GLsizei>(prepared.levels.size());
    if (m_textureStorage)
        m_textureStorage(GL_TEXTURE_2D, levelCount, GL_RGBA8, texture.size.width(),
                         texture.size.height());
    for (GLint level = 0; level < levelCount; ++level) {
        const QImage& image = prepared.levels[static_cast<std::size_t>(level)];
        // Row length counts pixels. At four bytes per RGBA pixel, bytesPerLine()/4 lets the
        // image's padded lines upload as they are, without a copy.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(image.bytesPerLine() / 4));
        if (m_textureStorage)
            glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, image.width(), image.height(), GL_RGBA,
                            GL_UNSIGNED_BYTE, image.constBits());
        else
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, image.width(), image.height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, image.constBits());
    }
    // This resets the row length so that later uploads in the context do not inherit this image's
    // value.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // The maximum level is capped at the levels actually given. Then a chain that stops short of
    // 1×1 is still mipmap-complete under the minifying filter set next.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL,
                    static_cast<GLint>(prepared.levels.size()) - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Meshes without texture coordinates sample exactly (0, 0): clamping keeps that texel
    // from being blended with the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GpuTextures::setCoarse(bool coarse) {
    if (coarse == m_coarse)
        return;
    m_coarse = coarse;
    // Before prepareTextures() there is no library, so only the flag changes. Textures uploaded
    // later read the flag in fillTexture().
    if (!m_library)
        return;
    for (auto& [key, texture] : m_textures) {
        // Only textures whose state differs are read again. Keys outside m_coarseKeys never differ
        // and are left alone.
        if (texture.coarse != drawnCoarse(key))
            fillTexture(texture, key, prepareTexture(m_library->image(key)));
    }
}

void GpuTextures::prepareTextures(const Scene& scene, const AssetLibrary& library) {
    // A joinable worker means the last batch was not taken up yet. Its keys and promises must not
    // be replaced while it reads them.
    if (m_textureWorker.joinable())
        return;
    // The library is owned here and rooted where `library` is. The worker and later lazy uploads
    // can therefore read after the caller's library is gone.
    m_library = std::make_unique<AssetLibrary>(library.root());
    m_coarseKeys = scene.coarseTextures();
    m_textureKeys.clear();
    for (const auto& model : scene.models()) {
        for (const ModelMesh& mesh : model->meshes) {
            // Keys that are already uploaded or already listed are skipped, so each image is
            // decoded once per batch.
            if (mesh.material && !mesh.material->texture.isEmpty() &&
                !m_textures.contains(mesh.material->texture) &&
                std::find(m_textureKeys.begin(), m_textureKeys.end(), mesh.material->texture) ==
                    m_textureKeys.end())
                m_textureKeys.push_back(mesh.material->texture);
        }
    }
    // Every future is taken before the worker starts. uploadPreparedTextures() can then wait on
    // key i while the worker decodes the later ones.
    m_preparedTextures = std::vector<std::promise<TextureLevels>>(m_textureKeys.size());
    m_textureFutures.clear();
    for (auto& promise : m_preparedTextures)
        m_textureFutures.push_back(promise.get_future());
    // One after another: decoding a large image takes several times its size for a moment,
    // and those moments should not add up.
    m_textureWorker = std::jthread([this, source = m_library.get()] {
        for (std::size_t i = 0; i < m_textureKeys.size(); ++i)
            m_preparedTextures[i].set_value(prepareTexture(source->image(m_textureKeys[i])));
    });
}

void GpuTextures::uploadPreparedTextures() {
    // get() blocks until the worker has finished key i. Each texture is uploaded as soon as it is
    // ready, not after the whole batch.
    for (std::size_t i = 0; i < m_textureKeys.size(); ++i)
        uploadTexture(m_textureKeys[i], m_textureFutures[i].get());
    // Every future has been taken by this point, so the worker has nothing left to do and the join
    // returns once it exits.
    m_textureWorker.join();
    m_textureWorker = {};
    m_textureFutures.clear();
    m_preparedTextures.clear();
}

void GpuTextures::bindMaterials(const Scene& scene) {
    m_materialTextures.clear();
    m_pendingTextures.clear();
    for (const auto& material : scene.materials()) {
        if (material->texture.isEmpty())
            continue;
        const auto texture = m_textures.find(material->texture);
        // The stored pointer stays valid while later keys are added, because map nodes do not
        // move.
        if (texture != m_textures.end())
            m_materialTextures[material.get()] = &texture->second;
        else
            m_pendingTextures.push_back(material.get());
    }
}

void GpuTextures::uploadPendingTextures() {
    // textureFor() uploads what is missing and takes the material off the list.
    while (!m_pendingTextures.empty())
        textureFor(*m_pendingTextures.back());
}

const GpuTextures::Texture* GpuTextures::textureFor(const Material& material) {
    if (material.texture.isEmpty())
        return nullptr;
    const auto found = m_materialTextures.find(&material);
    if (found != m_materialTextures.end())
        return found->second;
    // First use of a texture that was left for later, or of a material the scene gained.
    const Texture* texture = nullptr;
    const auto uploaded = m_textures.find(material.texture);
    if (uploaded != m_textures.end())
        texture = &uploaded->second;
    else if (m_library)
        texture =
            uploadTexture(material.texture, prepareTexture(m_library->image(material.texture)));
    // A null result is stored as well, so a key that gave no texture is not read again on each
    // call.
    m_materialTextures[&material] = texture;
    m_pendingTextures.erase(
        std::remove(m_pendingTextures.begin(), m_pendingTextures.end(), &material),
        m_pendingTextures.end());
    return texture;
}

QSize GpuTextures::textureSize(const QString& key) const {
    const auto texture = m_textures.find(key);
    return texture == m_textures.end() ? QSize() : texture->second.size;
}

void GpuTextures::release() {
    // This needs the owner's context current. Afterwards textureFor() uploads again through
    // m_library on first use.
    for (const auto& [key, texture] : m_textures)
        glDeleteTextures(1, &texture.id);
    m_textures.clear();
    m_materialTextures.clear();
}

} // namespace yelkora

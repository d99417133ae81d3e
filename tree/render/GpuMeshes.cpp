// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "GpuMeshes.h"

#include "AssetLibrary.h"
#include "ShaderPrograms.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <malloc.h>
#include <QVector2D>
#include <utility>

namespace yelkora {

namespace {

constexpr int kFloatsPerVertex = 8; // position 3, normal 3, texture coordinate 2
// A frame drawn while the scene moves leaves out the wedges of the large meshes whose middle
// is further round than this from the viewer's side: they lie behind the near half.
constexpr float kHiddenWedgeAngle = 120.0f;
// The scene's vertical, the axis the tree turns about.
const QVector3D kSceneAxis(0.0f, 1.0f, 0.0f);
// How far off the turning axis, as a share of its reach, a mesh's middle may lie and the
// mesh still count as lying around the axis.
constexpr float kAxisTolerance = 0.25f;

// Whether the mesh, placed by `toScene`, lies around the scene's vertical through the
// origin, the axis the tree turns about: the middle of its bounding box is near that axis
// compared with how far the mesh reaches from it.
bool surroundsTurningAxis(const MeshGeometry& geometry, const QMatrix4x4& toScene) {
    const auto horizontal = [](const QVector3D& p) {
        return QVector2D(p.x(), p.z()).length();
    };
    float reach = 0.0f;
    const float* p = geometry.positions.data();
    for (std::size_t i = 0; i < geometry.vertexCount(); ++i)
        reach = std::max(reach,
                         horizontal(toScene.map(QVector3D(p[3 * i], p[3 * i + 1], p[3 * i + 2]))));
    return reach > 0.0f && horizontal(toScene.map(boundsCentre(geometry))) < kAxisTolerance * reach;
}

// A power of two at least twice `count`, so an open-addressed table stays at most half full.
std::size_t tableSize(std::size_t count) {
    std::size_t size = 16;
    while (size < 2 * count)
        size *= 2;
    return size;
}

std::uint64_t mixBits(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    return x ^ (x >> 33);
}

// One number per distinct position: vertices are split where normals or texture
// coordinates differ, so the surface's edges are matched by position.
std::vector<std::uint32_t> weldedPositions(const MeshGeometry& geometry) {
    const std::size_t vertexCount = geometry.vertexCount();
    const float* p = geometry.positions.data();
    const auto bitsOf = [](float value) {
        value += 0.0f; // -0 and +0 are the same place
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    };
    constexpr std::uint32_t kEmpty = ~0u;
    std::vector<std::uint32_t> table(tableSize(vertexCount), kEmpty); // first vertex there
    const std::size_t mask = table.size() - 1;
    std::vector<std::uint32_t> welded(vertexCount);
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        const float* at = p + 3 * std::size_t(i);
        const std::uint64_t key = (std::uint64_t(bitsOf(at[0])) << 32 | bitsOf(at[1])) ^
                                  mixBits(bitsOf(at[2]) + 0x9e3779b97f4a7c15ull);
        for (std::size_t slot = mixBits(key) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t other = table[slot];
            if (other == kEmpty) {
                table[slot] = i;
                welded[i] = i;
                break;
            }
            const float* there = p + 3 * std::size_t(other);
            if (there[0] == at[0] && there[1] == at[1] && there[2] == at[2]) {
                welded[i] = other;
                break;
            }
        }
    }
    return welded;
}

} // namespace

bool meshIsClosed(const MeshGeometry& geometry) {
    const std::size_t vertexCount = geometry.vertexCount();
    if (geometry.indices.empty() || vertexCount == 0)
        return false;
    const std::vector<std::uint32_t> welded = weldedPositions(geometry);
    // A closed, consistently wound surface uses every edge exactly twice, once each way:
    // each directed edge occurs once, and so does its reverse.
    constexpr std::uint64_t kEmpty = ~0ull;
    std::vector<std::uint64_t> table(tableSize(geometry.indices.size()), kEmpty);
    const std::size_t mask = table.size() - 1;
    const auto slotOf = [&table, mask](std::uint64_t edge) {
        std::size_t slot = mixBits(edge) & mask;
        while (table[slot] != kEmpty && table[slot] != edge)
            slot = (slot + 1) & mask;
        return slot;
    };
    std::size_t edges = 0;
    for (std::size_t t = 0; t + 2 < geometry.indices.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            const std::uint64_t a = welded[geometry.indices[t + k]];
            const std::uint64_t b = welded[geometry.indices[t + (k + 1) % 3]];
            if (a == b)
                continue; // a degenerate edge says nothing about the surface
            const std::uint64_t edge = a << 32 | b;
            const std::size_t slot = slotOf(edge);
            if (table[slot] == edge)
                return false; // the same way twice: wound inconsistently, or used thrice
            table[slot] = edge;
            ++edges;
        }
    }
    if (edges == 0 || edges % 2 != 0)
        return false;
    for (const std::uint64_t edge : table) {
        if (edge != kEmpty && table[slotOf(edge << 32 | edge >> 32)] == kEmpty)
            return false;
    }
    return true;
}

const std::shared_ptr<const MeshGeometry>&
GpuMeshes::level(const std::shared_ptr<const MeshGeometry>& geometry, bool small) const {
    const bool coarse = m_coarse || (small && keepsCoarse());
    return coarse && geometry && geometry->coarser ? geometry->coarser : geometry;
}

GpuMesh* GpuMeshes::uploadMesh(const std::shared_ptr<const MeshGeometry>& shared, bool findClosed) {
    const auto found = m_meshes.find(shared.get());
    if (found != m_meshes.end())
        return &found->second;
    const MeshGeometry& geometry = *shared;

    const std::size_t vertexCount = geometry.vertexCount();
    GpuMesh mesh;
    mesh.geometry = shared;
    mesh.indexCount = static_cast<GLsizei>(geometry.indices.size());
    mesh.closed = findClosed && meshIsClosed(geometry);
    if (vertexCount > 0) {
        const float* p = geometry.positions.data();
        mesh.lowest = mesh.highest = QVector3D(p[0], p[1], p[2]);
        for (std::size_t i = 1; i < vertexCount; ++i) {
            const QVector3D v(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
            mesh.lowest =
                QVector3D(std::min(mesh.lowest.x(), v.x()), std::min(mesh.lowest.y(), v.y()),
                          std::min(mesh.lowest.z(), v.z()));
            mesh.highest =
                QVector3D(std::max(mesh.highest.x(), v.x()), std::max(mesh.highest.y(), v.y()),
                          std::max(mesh.highest.z(), v.z()));
        }
    }
    if (const std::size_t triangles = geometry.indices.size() / 3; triangles > 0) {
        const auto corner = [&geometry](std::uint32_t index) {
            const float* p = geometry.positions.data() + 3 * static_cast<std::size_t>(index);
            return QVector3D(p[0], p[1], p[2]);
        };
        double area = 0.0;
        for (std::size_t t = 0; t < triangles; ++t) {
            const QVector3D a = corner(geometry.indices[3 * t]);
            area += 0.5 * QVector3D::crossProduct(corner(geometry.indices[3 * t + 1]) - a,
                                                  corner(geometry.indices[3 * t + 2]) - a)
                              .length();
        }
        mesh.triangleArea = static_cast<float>(area / static_cast<double>(triangles));
    }
    glGenVertexArrays(1, &mesh.vao);
    glBindVertexArray(mesh.vao);

    // Interleaved straight into the buffer's memory: no copy of the mesh on the side.
    glGenBuffers(1, &mesh.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    const auto vertexBytes =
        static_cast<GLsizeiptr>(vertexCount * kFloatsPerVertex * sizeof(float));
    glBufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, GL_STATIC_DRAW);
    if (auto* out = static_cast<float*>(glMapBufferRange(
            GL_ARRAY_BUFFER, 0, vertexBytes, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT))) {
        const bool normals = geometry.normals.size() >= 3 * vertexCount;
        const bool texCoords = geometry.texCoords.size() >= 2 * vertexCount;
        for (std::size_t i = 0; i < vertexCount; ++i, out += kFloatsPerVertex) {
            std::memcpy(out, geometry.positions.data() + 3 * i, 3 * sizeof(float));
            if (normals)
                std::memcpy(out + 3, geometry.normals.data() + 3 * i, 3 * sizeof(float));
            else
                std::fill_n(out + 3, 3, 0.0f);
            if (texCoords)
                std::memcpy(out + 6, geometry.texCoords.data() + 2 * i, 2 * sizeof(float));
            else
                std::fill_n(out + 6, 2, 0.0f);
        }
        glUnmapBuffer(GL_ARRAY_BUFFER);
    }
    constexpr GLsizei stride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(kPositionAttribute);
    glVertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(kNormalAttribute);
    glVertexAttribPointer(kNormalAttribute, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(kTexCoordAttribute);
    glVertexAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(6 * sizeof(float)));

    glGenBuffers(1, &mesh.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    if (vertexCount <= 0x10000) {
        // Every mesh of the scene fits 16-bit indices: half the index memory and bandwidth.
        const auto indexBytes =
            static_cast<GLsizeiptr>(geometry.indices.size() * sizeof(std::uint16_t));
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, nullptr, GL_STATIC_DRAW);
        if (auto* out = static_cast<std::uint16_t*>(
                glMapBufferRange(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes,
                                 GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT))) {
            std::copy(geometry.indices.begin(), geometry.indices.end(), out);
            glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
        }
        mesh.indexType = GL_UNSIGNED_SHORT;
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(geometry.indices.size() * sizeof(std::uint32_t)),
                     geometry.indices.data(), GL_STATIC_DRAW);
        mesh.indexType = GL_UNSIGNED_INT;
    }
    glBindVertexArray(0);
    return &m_meshes.emplace(&geometry, std::move(mesh)).first->second;
}

const GpuMesh* GpuMeshes::find(const MeshGeometry* geometry) const {
    const auto found = m_meshes.find(geometry);
    return found == m_meshes.end() ? nullptr : &found->second;
}

void GpuMeshes::setSectorIndices(GpuMesh& mesh, SectorLayout layout) {
    if (layout.empty() || layout.indices.size() != static_cast<std::size_t>(mesh.indexCount))
        return;
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    if (mesh.indexType == GL_UNSIGNED_SHORT) {
        const std::vector<std::uint16_t> narrow(layout.indices.begin(), layout.indices.end());
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0,
                        static_cast<GLsizeiptr>(narrow.size() * sizeof(std::uint16_t)),
                        narrow.data());
    } else {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0,
                        static_cast<GLsizeiptr>(layout.indices.size() * sizeof(std::uint32_t)),
                        layout.indices.data());
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // The buffer holds them now; the wedges' bounds are all a frame needs. (Assigning `{}`
    // would empty the array and keep its memory.)
    std::exchange(layout.indices, {});
    mesh.sectors = std::move(layout);
}

std::size_t GpuMeshes::drawMesh(const GpuMesh& mesh, const QMatrix4x4& toScene,
                                const QVector3D& eye, bool reduced, bool blended,
                                const WedgeShows& shows) {
    const SectorLayout& sectors = mesh.sectors;
    const QMatrix4x4 toModel = toScene.inverted();
    // Blended surfaces keep their own order, and a model turned off the axis the wedges were
    // laid around (not the case in this scene) is drawn whole.
    if (blended || !m_wedgeOrder || sectors.first.back() == 0 ||
        QVector3D::dotProduct(toModel.mapVector(kSceneAxis).normalized(), sectors.axis) < 0.999f) {
        glDrawElements(GL_TRIANGLES, mesh.indexCount, mesh.indexType, nullptr);
        return static_cast<std::size_t>(mesh.indexCount / 3);
    }
    const std::size_t indexBytes = mesh.indexType == GL_UNSIGNED_SHORT ? 2 : 4;
    std::size_t triangles = 0;
    for (const int k :
         sectorDrawOrder(sectors, toModel.map(eye),
                         reduced && sectors.surroundsAxis ? kHiddenWedgeAngle : 180.0f)) {
        const std::uint32_t first = sectors.first[static_cast<std::size_t>(k)];
        const std::uint32_t count = sectors.first[static_cast<std::size_t>(k) + 1] - first;
        if (count == 0 || (shows && !shows(sectors.lowest[static_cast<std::size_t>(k)],
                                           sectors.highest[static_cast<std::size_t>(k)])))
            continue;
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), mesh.indexType,
                       reinterpret_cast<const void*>(first * indexBytes));
        triangles += count / 3;
    }
    return triangles;
}

void GpuMeshes::deleteMesh(GpuMesh& mesh) {
    glDeleteVertexArrays(1, &mesh.vao);
    glDeleteBuffers(1, &mesh.vertexBuffer);
    glDeleteBuffers(1, &mesh.indexBuffer);
    mesh = {};
}

void GpuMeshes::uploadMeshes(const Scene& scene) {
    // Which meshes are closed is worked out on another thread as well; until it is known
    // a new mesh counts as open.
    std::vector<std::shared_ptr<const MeshGeometry>> fresh;
    std::unordered_map<const MeshGeometry*, bool> used;
    for (const auto& model : scene.models()) {
        for (const ModelMesh& mesh : model->meshes) {
            for (const bool small : {false, true}) {
                const auto& geometry = level(mesh.geometry, small);
                if (geometry && !used.count(geometry.get())) {
                    used[geometry.get()] = true;
                    if (!m_meshes.count(geometry.get()))
                        fresh.push_back(geometry);
                }
            }
        }
    }
    // The wedges of large meshes are laid out around the axis the tree turns about, as it
    // lies in the model of the first use of the mesh.
    std::vector<QVector3D> axes(fresh.size());
    std::vector<QMatrix4x4> placements(fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (fresh[i]->triangleCount() < SectorLayout::kMinTriangles)
            continue;
        for (const auto& model : scene.models()) {
            const auto uses =
                std::any_of(model->meshes.begin(), model->meshes.end(), [&](const ModelMesh& mesh) {
                    return level(mesh.geometry) == fresh[i] ||
                           level(mesh.geometry, true) == fresh[i];
                });
            if (uses) {
                placements[i] = model->localToScene();
                axes[i] = placements[i].inverted().mapVector(kSceneAxis);
                break;
            }
        }
    }
    struct MeshFacts {
        bool closed = false;
        SectorLayout sectors;
    };
    auto closedness = std::async(std::launch::async, [&fresh, &axes, &placements] {
        std::vector<MeshFacts> facts(fresh.size());
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            facts[i].closed = meshIsClosed(*fresh[i]);
            if (axes[i].isNull())
                continue;
            // Around the turning axis itself when the mesh lies around it, otherwise around
            // its own middle.
            const bool surrounds = surroundsTurningAxis(*fresh[i], placements[i]);
            facts[i].sectors = sectorLayout(*fresh[i], axes[i],
                                            surrounds ? placements[i].inverted().map(QVector3D())
                                                      : boundsCentre(*fresh[i]));
            facts[i].sectors.surroundsAxis = surrounds;
        }
        return facts;
    });
    for (const auto& geometry : fresh)
        uploadMesh(geometry, false);
    for (auto it = m_meshes.begin(); it != m_meshes.end();) {
        if (used.count(it->first)) {
            ++it;
        } else {
            deleteMesh(it->second);
            it = m_meshes.erase(it);
        }
    }

    std::vector<MeshFacts> facts = closedness.get();
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        GpuMesh& mesh = m_meshes[fresh[i].get()];
        mesh.closed = facts[i].closed;
        setSectorIndices(mesh, std::move(facts[i].sectors));
    }
}

void GpuMeshes::releaseUploadedArrays(Scene& scene) {
    for (const auto& model : scene.models()) {
        for (const ModelMesh& mesh : model->meshes) {
            if (!mesh.geometry || !m_meshes.count(level(mesh.geometry).get()))
                continue;
            // Both levels: the one not drawn now is read again if a frame ever needs it.
            for (const MeshGeometry* released :
                 {mesh.geometry.get(), mesh.geometry->coarser.get()}) {
                if (!released)
                    continue;
                // Every geometry is made as a mutable object (by the asset library or a test)
                // and shared read-only; its arrays are given up here, once, by their last
                // reader.
                auto& geometry = const_cast<MeshGeometry&>(*released);
                std::exchange(geometry.positions, {});
                std::exchange(geometry.normals, {});
                std::exchange(geometry.texCoords, {});
                std::exchange(geometry.indices, {});
                m_releasedArrays.insert(released);
            }
        }
    }
    malloc_trim(0);
}

void GpuMeshes::rereadReleasedLevels(Scene& scene, const AssetLibrary* source) {
    const AssetLibrary library(source ? source->root() : AssetLibrary().root());
    for (const auto& model : scene.models()) {
        const auto missing = [this](const ModelMesh& mesh, bool small) {
            const MeshGeometry* geometry = level(mesh.geometry, small).get();
            return geometry && m_releasedArrays.count(geometry) && !m_meshes.count(geometry);
        };
        const bool wanted = std::any_of(model->meshes.begin(), model->meshes.end(),
                                        [&missing](const ModelMesh& mesh) {
                                            return missing(mesh, false) || missing(mesh, true);
                                        });
        if (!wanted)
            continue;
        QString error;
        const auto geometries = library.meshes(model->asset, &error);
        if (geometries.size() != model->meshes.size()) {
            qWarning("yelkora: the meshes of %s cannot be read again: %s", qPrintable(model->asset),
                     qPrintable(error));
            continue;
        }
        // The same meshes, fresh from the asset, bound as before.
        for (std::size_t i = 0; i < geometries.size(); ++i) {
            const auto& old = model->meshes[i].geometry;
            if (old) {
                m_releasedArrays.erase(old.get());
                m_releasedArrays.erase(old->coarser.get());
            }
            model->meshes[i].geometry = geometries[i];
        }
    }
}

void GpuMeshes::release() {
    for (auto& [geometry, mesh] : m_meshes)
        deleteMesh(mesh);
    m_meshes.clear();
}

} // namespace yelkora

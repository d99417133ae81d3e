// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AssetLibrary.h"

#include "DetailLevel.h"

#ifdef YELKORA_EMBEDDED_ASSETS
#include "EmbeddedAssets.h"
#endif

#include <array>
#include <cstring>
#include <QFile>
#include <QImageReader>
#include <QResource>
#include <tiny_gltf.h>
#include <utility>

namespace yelkora {

namespace {

// Turns the program's glTF binary assets into mesh geometry and its images into RGBA images, and
// attaches the meshes and their materials to the scene's models. AssetLibrary::meshes reads a
// file's bytes through readAsset, parses them with tinygltf, and has readMeshes copy each glTF
// mesh's accessors through MeshReader into a MeshGeometry. The result is cached per asset name,
// and when a matching coarse asset exists its meshes are hung on the fine ones as their coarser
// level. loadSceneMeshes pairs each model's meshes with the scene materials named in the data.
// bindCreationMaterials must come after it, because it rewrites those pairings by mesh position.
struct BindingRow {
    const char* model;
    int mesh; // from 1, in the model's mesh order
    const char* material;
};

// The window's creation-time bindings, in the order it makes them.
// clang-format off
constexpr std::array kCreationBindings{
    BindingRow{"Model3D1",  1, "LightMaterialSource4"},
    BindingRow{"Model3D2",  1, "LightMaterialSource2"},
    BindingRow{"Model3D2",  2, "LightMaterialSource2"},
    BindingRow{"Model3D2",  3, "LightMaterialSource2"},
    BindingRow{"Model3D3",  1, "LightMaterialSource2"},
    BindingRow{"Model3D4",  1, "LightMaterialSource2"},
    BindingRow{"Model3D18", 1, "LightMaterialSource1"},
    BindingRow{"Model3D19", 1, "LightMaterialSource5"},
    BindingRow{"Model3D20", 1, "LightMaterialSource6"},
    BindingRow{"Model3D10", 1, "LRed"},
    BindingRow{"Model3D11", 1, "LRed"},
    BindingRow{"Model3D12", 1, "LGreen"},
    BindingRow{"Model3D13", 1, "LYellow"},
    BindingRow{"Model3D14", 1, "LYellow"},
    BindingRow{"Model3D15", 1, "LBlue"},
    BindingRow{"Model3D16", 1, "LBlue"},
    BindingRow{"Model3D17", 1, "LRed"},
};
// clang-format on

// The assets carry no images; refusing to decode keeps a stray embedded image from
// costing start-up time.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
               const unsigned char*, int, void*) {
    // Returning true reports the image as handled, so the load goes on with the image left
    // undecoded.
    return true;
}

// Holds a reference to the model, so the model must outlive the reader. Each read runs the same
// steps: checked finds the accessor, strideOf gives the step between elements, dataOf proves every
// element lies inside the buffer, and only then are bytes copied.
class MeshReader {
public:
    explicit MeshReader(const tinygltf::Model& model) : m_model(model) {}

    // Copies accessor `index` into `out` as `width` floats per element.
    bool readFloats(int index, int width, std::vector<float>& out, QString& error) const {
        const tinygltf::Accessor* accessor = checked(index, error);
        if (!accessor)
            return false;
        if (accessor->componentType != TINYGLTF_COMPONENT_TYPE_FLOAT ||
            tinygltf::GetNumComponentsInType(accessor->type) != width) {
            error =
                QStringLiteral("accessor %1 is not %2 floats per element").arg(index).arg(width);
            return false;
        }
        // For width 3 this is 12 bytes; a view with no stride of its own gives a 12-byte stride,
        // and the whole array goes over in one memcpy.
        const std::size_t elementSize = sizeof(float) * static_cast<std::size_t>(width);
        const std::size_t stride = strideOf(*accessor, elementSize);
        const unsigned char* source = dataOf(*accessor, stride, elementSize, error);
        if (!source)
            return false;
        out.resize(accessor->count * static_cast<std::size_t>(width));
        if (stride == elementSize) {
            std::memcpy(out.data(), source, accessor->count * elementSize);
        } else {
            // An interleaved view, for example a 16-byte stride for 12-byte elements, is copied
            // element by element, dropping the 4 bytes between them.
            for (std::size_t i = 0; i < accessor->count; ++i)
                std::memcpy(out.data() + i * width, source + i * stride, elementSize);
        }
        return true;
    }

    // Each unsigned index type the switch handles (32-, 16- or 8-bit) is widened to 32 bits, so
    // later code sees a single index type.
    bool readIndices(int index, std::vector<std::uint32_t>& out, QString& error) const {
        const tinygltf::Accessor* accessor = checked(index, error);
        if (!accessor)
            return false;
        if (accessor->type != TINYGLTF_TYPE_SCALAR) {
            error = QStringLiteral("index accessor %1 is not scalar").arg(index);
            return false;
        }
        switch (accessor->componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            return widen<std::uint32_t>(*accessor, out, error);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return widen<std::uint16_t>(*accessor, out, error);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return widen<std::uint8_t>(*accessor, out, error);
        default:
            error = QStringLiteral("index accessor %1 has component type %2")
                        .arg(index)
                        .arg(accessor->componentType);
            return false;
        }
    }

private:
    const tinygltf::Accessor* checked(int index, QString& error) const {
        if (index < 0 || static_cast<std::size_t>(index) >= m_model.accessors.size()) {
            error = QStringLiteral("accessor %1 does not exist").arg(index);
            return nullptr;
        }
        const tinygltf::Accessor& accessor = m_model.accessors[static_cast<std::size_t>(index)];
        // Sparse accessors and accessors without a buffer view are refused, so every later read
        // can index bufferViews directly.
        if (accessor.sparse.isSparse || accessor.bufferView < 0 ||
            static_cast<std::size_t>(accessor.bufferView) >= m_model.bufferViews.size()) {
            error = QStringLiteral("accessor %1 has no plain buffer view").arg(index);
            return nullptr;
        }
        return &accessor;
    }

    std::size_t strideOf(const tinygltf::Accessor& accessor, std::size_t elementSize) const {
        const auto& view = m_model.bufferViews[static_cast<std::size_t>(accessor.bufferView)];
        // In glTF a byteStride of 0 means the elements are packed tightly, one element size apart.
        return view.byteStride == 0 ? elementSize : view.byteStride;
    }

    // The accessor's first byte, once its last element is known to lie inside the buffer.
    const unsigned char* dataOf(const tinygltf::Accessor& accessor, std::size_t stride,
                                std::size_t elementSize, QString& error) const {
        const auto& view = m_model.bufferViews[static_cast<std::size_t>(accessor.bufferView)];
        if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= m_model.buffers.size()) {
            error = QStringLiteral("buffer view %1 has no buffer").arg(accessor.bufferView);
            return nullptr;
        }
        const auto& buffer = m_model.buffers[static_cast<std::size_t>(view.buffer)].data;
        const std::size_t begin = view.byteOffset + accessor.byteOffset;
        // The span ends at the last element's final byte, not at count times stride, because the
        // last element need not be followed by padding. For example, 3 elements with a 16-byte
        // stride and 12-byte elements span 2 * 16 + 12 = 44 bytes. An empty accessor spans nothing
        // and always passes.
        const std::size_t span =
            accessor.count == 0 ? 0 : (accessor.count - 1) * stride + elementSize;
        // Two checks: the span must fit inside the view's declared length, and it must also fit
        // inside the buffer that actually holds the bytes.
        if (accessor.byteOffset + span > view.byteLength || begin + span > buffer.size()) {
            error = QStringLiteral("accessor data runs past its buffer");
            return nullptr;
        }
        return buffer.data() + begin;
    }

    template <typename T>
    bool widen(const tinygltf::Accessor& accessor, std::vector<std::uint32_t>& out,
               QString& error) const {
        const std::size_t stride = strideOf(accessor, sizeof(T));
        const unsigned char* source = dataOf(accessor, stride, sizeof(T), error);
        if (!source)
            return false;
        out.resize(accessor.count);
        if constexpr (sizeof(T) == sizeof(std::uint32_t)) {
            // Only tightly packed 32-bit indices can be taken over in one block; everything else
            // goes through the loop below.
            if (stride == sizeof(T)) {
                std::memcpy(out.data(), source, accessor.count * sizeof(T));
                return true;
            }
        }
        for (std::size_t i = 0; i < accessor.count; ++i) {
            T value;
            // Copying into a local value reads an element at any alignment; assigning it to out
            // widens it to 32 bits.
            std::memcpy(&value, source + i * stride, sizeof(T));
            out[i] = value;
        }
        return true;
    }

    const tinygltf::Model& m_model;
};

// Yields one geometry per glTF mesh, in the file's mesh order, which is the order BindingRow
// numbers count from. The first bad mesh makes the whole call return empty with its reason in
// `error`.
std::vector<std::shared_ptr<MeshGeometry>> readMeshes(const tinygltf::Model& model,
                                                      QString& error) {
    std::vector<std::shared_ptr<MeshGeometry>> meshes;
    const MeshReader reader(model);
    for (const tinygltf::Mesh& mesh : model.meshes) {
        const QString where =
            QStringLiteral("mesh \"%1\": ").arg(QString::fromStdString(mesh.name));
        if (mesh.primitives.size() != 1) {
            error = where +
                    QStringLiteral("has %1 primitives, expected one").arg(mesh.primitives.size());
            return {};
        }
        const tinygltf::Primitive& primitive = mesh.primitives.front();
        // A mode of -1 is accepted as well as TRIANGLES, so a primitive that names no mode passes.
        if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1) {
            error = where + QStringLiteral("is not a triangle list");
            return {};
        }
        auto geometry = std::make_shared<MeshGeometry>();
        geometry->name = QString::fromStdString(mesh.name);

        const auto attribute = [&primitive](const char* name) {
            const auto it = primitive.attributes.find(name);
            return it == primitive.attributes.end() ? -1 : it->second;
        };
        const int positions = attribute("POSITION");
        const int normals = attribute("NORMAL");
        const int texCoords = attribute("TEXCOORD_0");
        if (positions < 0 || normals < 0) {
            error = where + QStringLiteral("lacks positions or normals");
            return {};
        }
        QString detail;
        if (!reader.readFloats(positions, 3, geometry->positions, detail) ||
            !reader.readFloats(normals, 3, geometry->normals, detail)) {
            error = where + detail;
            return {};
        }
        const std::size_t vertexCount = geometry->vertexCount();
        // Normals come from their own accessor and may hold a different count, so they must match
        // one per vertex before the arrays are used together.
        if (geometry->normals.size() != vertexCount * 3) {
            error = where + QStringLiteral("has normals that do not match its positions");
            return {};
        }
        // Meshes without a texture layout sample the texel at (0, 0).
        if (texCoords < 0) {
            geometry->texCoords.assign(vertexCount * 2, 0.0f);
        } else if (!reader.readFloats(texCoords, 2, geometry->texCoords, detail) ||
                   geometry->texCoords.size() != vertexCount * 2) {
            // An empty detail means the read itself succeeded and only the count was wrong.
            error = where + (detail.isEmpty() ? QStringLiteral("texture coordinates do not "
                                                               "match the positions")
                                              : detail);
            return {};
        }
        if (primitive.indices < 0) {
            // Without an index accessor the vertices are taken three at a time in their stored
            // order, as indices 0, 1, 2, ...
            geometry->indices.resize(vertexCount);
            for (std::size_t i = 0; i < vertexCount; ++i)
                geometry->indices[i] = static_cast<std::uint32_t>(i);
        } else if (!reader.readIndices(primitive.indices, geometry->indices, detail)) {
            error = where + detail;
            return {};
        }
        if (geometry->indices.size() % 3 != 0) {
            error = where + QStringLiteral("has an index count that is not a multiple of 3");
            return {};
        }
        // Every index is checked against the vertex count here, so no draw can reach past the
        // vertex arrays.
        for (const std::uint32_t index : geometry->indices) {
            if (index >= vertexCount) {
                error = where + QStringLiteral("has an index past its last vertex");
                return {};
            }
        }
        // A material index outside the file's list is passed over, leaving the name as
        // constructed; loadSceneMeshes then binds no material to that mesh.
        if (primitive.material >= 0 &&
            static_cast<std::size_t>(primitive.material) < model.materials.size()) {
            geometry->materialInData = QString::fromStdString(
                model.materials[static_cast<std::size_t>(primitive.material)].name);
        }
        meshes.push_back(std::move(geometry));
    }
    // The empty vector is what callers test; the message only explains it.
    if (meshes.empty())
        error = QStringLiteral("holds no meshes");
    return meshes;
}

// A file's bytes: straight from the program's own data for an uncompressed resource (no
// copy, valid for the whole run), read into memory otherwise.
struct AssetBytes {
    // Null means the read failed.
    const unsigned char* data = nullptr;
    qint64 size = 0;
    bool persistent = false; // data outlives this object
    // Holds the bytes whenever they are not read in place from the resource.
    QByteArray owned;
};

AssetBytes readAsset(const QString& path, QString* error = nullptr) {
    AssetBytes bytes;
    // A resource that is invalid or has size 0 falls through to QFile below; QFile also opens ':'
    // paths, and there it fails or reports an empty file.
    if (path.startsWith(QLatin1Char(':'))) {
        const QResource resource(path);
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression &&
            resource.size() > 0) {
            bytes.data = resource.data();
            bytes.size = resource.size();
            bytes.persistent = true;
            return bytes;
        }
        // Reading a compressed resource through QFile inflates it into one buffer and copies
        // it into another; for the big textures that doubled the peak memory of the start.
        if (resource.isValid() && resource.size() > 0) {
            // uncompressedData inflates straight into the single buffer that is kept.
            bytes.owned = resource.uncompressedData();
            bytes.data = reinterpret_cast<const unsigned char*>(bytes.owned.constData());
            bytes.size = bytes.owned.size();
            return bytes;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return bytes;
    }
    bytes.owned = file.readAll();
    if (bytes.owned.isEmpty()) {
        if (error)
            *error = QStringLiteral("empty file");
        return bytes;
    }
    bytes.data = reinterpret_cast<const unsigned char*>(bytes.owned.constData());
    bytes.size = bytes.owned.size();
    return bytes;
}

// Decoding a 4096 x 2048 PNG takes a third of a second here, longer than the whole start
// may take. So an image may also come pre-decoded beside its key ("rug.png" -> "rug.rgba"):
// "YLKRGBA1" for straight or "YLKRGBP1" for premultiplied RGBA, width and height as 32-bit
// little-endian numbers, then the rows top to bottom. Embedded uncompressed, it is used
// where it lies.
constexpr char kStraightMagic[] = "YLKRGBA1";
constexpr char kPremultipliedMagic[] = "YLKRGBP1";
// 8 bytes of magic, then 4 bytes of width and 4 of height.
constexpr qint64 kRawHeaderSize = 16;

QString rawImagePath(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // The extension is cut only when the last dot lies after the last slash, so "a.b/rug" becomes
    // "a.b/rug.rgba" rather than "a.rgba". A name with no dot just gets ".rgba" appended.
    return (dot > slash ? path.left(dot) : path) + QStringLiteral(".rgba");
}

std::uint32_t littleEndian32(const unsigned char* p) {
    // Assembled byte by byte, so the result does not depend on the host's byte order.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// A null image for any header or size mismatch lets the caller fall back to decoding the original
// file.
QImage wrapRawImage(AssetBytes&& bytes) {
    if (!bytes.data || bytes.size < kRawHeaderSize)
        return {};
    QImage::Format format;
    if (std::memcmp(bytes.data, kStraightMagic, 8) == 0)
        format = QImage::Format_RGBA8888;
    else if (std::memcmp(bytes.data, kPremultipliedMagic, 8) == 0)
        format = QImage::Format_RGBA8888_Premultiplied;
    else
        return {};
    const std::uint32_t width = littleEndian32(bytes.data + 8);
    const std::uint32_t height = littleEndian32(bytes.data + 12);
    // The product is taken in 64 bits. A 4096 x 2048 image needs 4096 * 2048 * 4 = 33,554,432
    // pixel bytes after the header; extra trailing bytes are allowed.
    if (width == 0 || height == 0 || width > 16384 || height > 16384 ||
        bytes.size - kRawHeaderSize < qint64(width) * height * 4)
        return {};
    const uchar* pixels = bytes.data + kRawHeaderSize;
    // A resource lives as long as the program, so the image can look at it in place; a
    // buffer read for it is handed over to the image, which frees it with its last copy.
    if (bytes.persistent)
        return QImage(pixels, int(width), int(height), int(width) * 4, format);
    // Moving the QByteArray keeps its buffer, so pixels still points into it. The heap copy lives
    // until the image's cleanup function deletes it.
    auto* owner = new QByteArray(std::move(bytes.owned));
    return QImage(
        pixels, int(width), int(height), int(width) * 4, format,
        [](void* buffer) { delete static_cast<QByteArray*>(buffer); }, owner);
}

} // namespace

AssetLibrary::AssetLibrary(QString root) : m_root(std::move(root)) {
#ifdef YELKORA_EMBEDDED_ASSETS
    // Registering here means every program that reads assets also links the blob in.
    initAssets();
#endif
}

// Only successful loads are cached, so a failing asset is read again on every call. The shared
// pointers hand out the same geometry to every caller of one asset.
std::vector<std::shared_ptr<const MeshGeometry>> AssetLibrary::meshes(const QString& asset,
                                                                      QString* error) const {
    if (const auto cached = m_meshCache.constFind(asset); cached != m_meshCache.constEnd())
        return cached.value();

    const QString path = m_root + QLatin1Char('/') + asset + QStringLiteral(".glb");
    const auto fail = [&](const QString& message) {
        if (error)
            *error = path + QStringLiteral(": ") + message;
        return std::vector<std::shared_ptr<const MeshGeometry>>{};
    };

    QString readError;
    const AssetBytes bytes = readAsset(path, &readError);
    if (!bytes.data)
        return fail(readError);

    tinygltf::TinyGLTF loader;
    // Pairs with skipImage, so parsing never decodes embedded images.
    loader.SetImageLoader(&skipImage, nullptr);
    tinygltf::Model model;
    std::string loadError;
    std::string warning;
    // The size is passed as unsigned int, the type this tinygltf call takes.
    if (!loader.LoadBinaryFromMemory(&model, &loadError, &warning, bytes.data,
                                     static_cast<unsigned int>(bytes.size)))
        return fail(QString::fromStdString(loadError.empty() ? "not a glTF binary" : loadError));

    const auto read = readMeshes(model, readError);
    if (read.empty())
        return fail(readError);
    // This runs while the geometries are still mutable and before caching, since it writes their
    // coarser pointers.
    linkCoarserLevel(read, asset);
    const std::vector<std::shared_ptr<const MeshGeometry>> meshes(read.begin(), read.end());
    m_meshCache.insert(asset, meshes);
    return meshes;
}

void AssetLibrary::linkCoarserLevel(const std::vector<std::shared_ptr<MeshGeometry>>& meshes,
                                    const QString& asset) const {
    // Loading the coarse asset goes back through meshes(), which caches it for a moment before it
    // is removed below.
    const QString coarse = coarseAsset(asset);
    if (!QFile::exists(m_root + QLatin1Char('/') + coarse + QStringLiteral(".glb")))
        return;
    QString error;
    const auto levels = this->meshes(coarse, &error);
    // Only a level that matches mesh for mesh can stand in for the fine one.
    const bool matches = levels.size() == meshes.size() &&
                         std::equal(levels.begin(), levels.end(), meshes.begin(),
                                    [](const auto& coarser, const auto& fine) {
                                        return coarser->name == fine->name &&
                                               coarser->materialInData == fine->materialInData;
                                    });
    if (!matches) {
        qWarning("%s: the coarse level %s does not match its meshes and is left unused%s%s",
                 qPrintable(asset), qPrintable(coarse), error.isEmpty() ? "" : ": ",
                 qPrintable(error));
        return;
    }
    // Pairs are made by position, which the name and material check above has just confirmed.
    for (std::size_t i = 0; i < meshes.size(); ++i)
        meshes[i]->coarser = levels[i];
    // The coarse level is reached through the fine one only.
    m_meshCache.remove(coarse);
}

QImage AssetLibrary::image(const QString& key) const {
    const QString path = m_root + QLatin1Char('/') + key;
    const QString raw = rawImagePath(path);
    // A raw file that exists but is malformed falls through to decoding the key's own file. A raw
    // image may come back premultiplied, while a decoded one is always straight RGBA.
    if (QFile::exists(raw)) {
        QImage image = wrapRawImage(readAsset(raw));
        if (!image.isNull())
            return image;
    }
    QImageReader reader(path);
    QImage image = reader.read();
    // Straight (not premultiplied) RGBA bytes in memory order, as OpenGL takes them with
    // GL_RGBA / GL_UNSIGNED_BYTE; converting in place avoids a second copy of big textures.
    if (!image.isNull())
        image.convertTo(QImage::Format_RGBA8888);
    return image;
}

bool loadSceneMeshes(Scene& scene, const AssetLibrary& library, QString* error) {
    // Stops at the first model that fails, and models handled before it keep their new meshes.
    for (const auto& model : scene.models()) {
        QString detail;
        const auto geometries = library.meshes(model->asset, &detail);
        if (geometries.empty()) {
            if (error)
                *error = model->name + QStringLiteral(": ") + detail;
            return false;
        }
        model->meshes.clear();
        model->meshes.reserve(geometries.size());
        for (const auto& geometry : geometries) {
            Material* material = nullptr;
            // A mesh whose data names no material gets a null material.
            if (!geometry->materialInData.isEmpty()) {
                material = scene.material(geometry->materialInData);
                if (!material) {
                    if (error)
                        *error = model->name + QStringLiteral(": mesh \"") + geometry->name +
                                 QStringLiteral("\" names the unknown material ") +
                                 geometry->materialInData;
                    return false;
                }
            }
            // The geometry is shared with the library's cache, not copied.
            model->meshes.push_back(ModelMesh{geometry, material});
        }
    }
    return true;
}

void bindCreationMaterials(Scene& scene) {
    // Rows are applied in table order, so a later row for the same mesh would replace an earlier
    // one.
    for (const BindingRow& row : kCreationBindings) {
        Model* model = scene.model(QString::fromLatin1(row.model));
        Material* material = scene.material(QString::fromLatin1(row.material));
        // Numbers count from 1. A row number of 0 wraps to the largest size_t and fails the bounds
        // test below.
        const auto index = static_cast<std::size_t>(row.mesh - 1);
        // A model whose asset brought fewer meshes simply keeps fewer bindings.
        if (model && index < model->meshes.size())
            model->meshes[index].material = material;
    }
}

} // namespace yelkora

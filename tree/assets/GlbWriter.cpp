// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlbWriter.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

namespace yelkora::assetgen {
namespace {

constexpr std::uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr std::uint32_t kChunkJson = 0x4E4F534A; // "JSON"
constexpr std::uint32_t kChunkBin = 0x004E4942;  // "BIN\0"
constexpr int kFloat = 5126;
constexpr int kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;

// Shortest text that reads back as the same float, so the min and max written into the JSON equal
// the rounded values stored in the binary chunk; 32 characters hold any float.
std::string number(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
    return std::string(buffer, result.ptr);
}

// Escapes only the double quote and the backslash: a"b becomes "a\"b"; every other character is
// copied unchanged.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Appends the value's bytes in the host's byte order.
template <typename T> void appendRaw(std::vector<std::uint8_t>& out, const T& value) {
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Pads to a multiple of four bytes, the alignment GLB chunks need; an empty or already aligned
// buffer is left unchanged.
void pad(std::vector<std::uint8_t>& out, std::uint8_t filler) {
    while (out.size() % 4 != 0)
        out.push_back(filler);
}

} // namespace

std::vector<std::uint8_t> encodeGlb(const std::vector<Mesh>& meshes,
                                    const MaterialColours& colours) {
    std::vector<std::uint8_t> bin;
    std::string views, accessors, gltfMeshes, nodes, sceneNodes, materials;
    std::vector<std::string> materialNames;
    int viewCount = 0;

    // Each call appends one buffer view and returns its index; positions, normals, texture
    // coordinates and indices each get their own view.
    auto addView = [&](std::size_t offset, std::size_t length, int target) {
        if (viewCount > 0)
            views += ",";
        views += "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                 ",\"byteLength\":" + std::to_string(length) +
                 ",\"target\":" + std::to_string(target) + "}";
        return viewCount++;
    };
    auto addAccessor = [&](int view, int componentType, std::size_t count, const std::string& type,
                           const std::string& extra) {
        if (!accessors.empty())
            accessors += ",";
        accessors += "{\"bufferView\":" + std::to_string(view) +
                     ",\"componentType\":" + std::to_string(componentType) +
                     ",\"count\":" + std::to_string(count) + ",\"type\":\"" + type + "\"" + extra +
                     "}";
        // The accessor index equals the view index only because every addAccessor call takes the
        // result of an addView made immediately before it; adding a view without an accessor, or
        // the reverse, would shift every later reference.
        return viewCount - 1; // one accessor per view, same index
    };

    for (std::size_t m = 0; m < meshes.size(); ++m) {
        const Mesh& mesh = meshes[m];
        const std::size_t n = mesh.positions.size();

        // Every stored element is a 4-byte float or uint32, so each view starts on a 4-byte
        // boundary without padding between views.
        std::size_t offset = bin.size();
        Box box;
        for (const Vec3& p : mesh.positions) {
            // The bounds are taken from the float-rounded coordinates so that min and max enclose
            // exactly the values stored.
            const Vec3 f{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
            box.add(f);
            appendRaw(bin, static_cast<float>(p.x));
            appendRaw(bin, static_cast<float>(p.y));
            appendRaw(bin, static_cast<float>(p.z));
        }
        const int positionAccessor =
            addAccessor(addView(offset, bin.size() - offset, kArrayBuffer), kFloat, n, "VEC3",
                        ",\"min\":[" + number(box.min.x) + "," + number(box.min.y) + "," +
                            number(box.min.z) + "],\"max\":[" + number(box.max.x) + "," +
                            number(box.max.y) + "," + number(box.max.z) + "]");

        offset = bin.size();
        for (const Vec3& v : mesh.normals) {
            appendRaw(bin, static_cast<float>(v.x));
            appendRaw(bin, static_cast<float>(v.y));
            appendRaw(bin, static_cast<float>(v.z));
        }
        // Normals and texture coordinates reuse the vertex count n of the positions;
        // Mesh::addVertex keeps the three arrays the same length.
        const int normalAccessor =
            addAccessor(addView(offset, bin.size() - offset, kArrayBuffer), kFloat, n, "VEC3", "");

        offset = bin.size();
        for (const Vec2& t : mesh.texCoords) {
            appendRaw(bin, static_cast<float>(t.x));
            appendRaw(bin, static_cast<float>(t.y));
        }
        const int uvAccessor =
            addAccessor(addView(offset, bin.size() - offset, kArrayBuffer), kFloat, n, "VEC2", "");

        offset = bin.size();
        for (const std::uint32_t i : mesh.indices)
            appendRaw(bin, i);
        const int indexAccessor =
            addAccessor(addView(offset, bin.size() - offset, kElementArrayBuffer), kUnsignedInt,
                        mesh.indices.size(), "SCALAR", "");

        std::string material;
        if (!mesh.material.empty()) {
            // Material indices follow first appearance and a repeated name shares one: meshes
            // bound to A, B, A get 0, 1, 0. A mesh with no binding gets no material key.
            std::size_t index = 0;
            while (index < materialNames.size() && materialNames[index] != mesh.material)
                ++index;
            if (index == materialNames.size())
                materialNames.push_back(mesh.material);
            material = ",\"material\":" + std::to_string(index);
        }
        if (m > 0) {
            gltfMeshes += ",";
            nodes += ",";
            sceneNodes += ",";
        }
        gltfMeshes +=
            "{\"name\":" + quoted(mesh.name) +
            ",\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(positionAccessor) +
            ",\"NORMAL\":" + std::to_string(normalAccessor) +
            ",\"TEXCOORD_0\":" + std::to_string(uvAccessor) +
            "},\"indices\":" + std::to_string(indexAccessor) + material + ",\"mode\":4}]}";
        // Node m points at mesh m and the single scene lists every node, so the mesh order is kept
        // in the file.
        nodes += "{\"name\":" + quoted(mesh.name) + ",\"mesh\":" + std::to_string(m) + "}";
        sceneNodes += std::to_string(m);
    }

    for (std::size_t i = 0; i < materialNames.size(); ++i) {
        const auto found = colours.find(materialNames[i]);
        // A name without a colour gets opaque white. Channels are read as red at bit 16, green at
        // 8, blue at 0 and alpha at 24, so 0x80FF0000 becomes [1,0,0,0.50196...].
        const std::uint32_t argb = found == colours.end() ? 0xFFFFFFFF : found->second;
        auto channel = [&](int shift) {
            return number(((argb >> shift) & 0xFF) / 255.0);
        };
        if (i > 0)
            materials += ",";
        materials += "{\"name\":" + quoted(materialNames[i]) +
                     ",\"pbrMetallicRoughness\":{\"baseColorFactor\":[" + channel(16) + "," +
                     channel(8) + "," + channel(0) + "," + channel(24) +
                     "],\"metallicFactor\":0,\"roughnessFactor\":0.5}}";
    }

    // Keys are emitted in a fixed order; the materials array is left out when no mesh has a
    // binding.
    std::string json = "{\"asset\":{\"version\":\"2.0\",\"generator\":\"yelkora-assetgen\"},"
                       "\"scene\":0,\"scenes\":[{\"nodes\":[" +
                       sceneNodes + "]}],\"nodes\":[" + nodes + "],\"meshes\":[" + gltfMeshes + "]";
    if (!materials.empty())
        json += ",\"materials\":[" + materials + "]";
    // The buffer length is taken before pad(bin, 0), which adds nothing here because every element
    // is already four bytes.
    json += ",\"accessors\":[" + accessors + "],\"bufferViews\":[" + views +
            "],\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) + "}]}";

    std::vector<std::uint8_t> jsonChunk(json.begin(), json.end());
    pad(jsonChunk, ' ');
    pad(bin, 0);

    std::vector<std::uint8_t> out;
    // A 12-byte file header plus an 8-byte header per chunk: a 100-byte padded JSON chunk and a
    // 48-byte binary chunk give 12 + 8 + 100 + 8 + 48 = 176.
    const auto total = static_cast<std::uint32_t>(12 + 8 + jsonChunk.size() + 8 + bin.size());
    appendRaw(out, kGlbMagic);
    appendRaw(out, std::uint32_t{2});
    appendRaw(out, total);
    appendRaw(out, static_cast<std::uint32_t>(jsonChunk.size()));
    appendRaw(out, kChunkJson);
    out.insert(out.end(), jsonChunk.begin(), jsonChunk.end());
    appendRaw(out, static_cast<std::uint32_t>(bin.size()));
    appendRaw(out, kChunkBin);
    out.insert(out.end(), bin.begin(), bin.end());
    return out;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The unique_ptr closes the file on every return; the result is false when the file cannot be
    // opened or fewer bytes than given were written.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                               &std::fclose);
    if (!file)
        return false;
    return std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

} // namespace yelkora::assetgen

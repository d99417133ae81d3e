// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Reads the meshes and images that the build embeds as Qt resources under ":/assets/".
// Meshes come from glTF binaries, one file per model ("Model3D1.glb", "Lantern.glb", ...),
// one glTF mesh with one primitive per model mesh, in the model's mesh order; a primitive's
// material name is the binding the asset carries (none for meshes bound at creation).
// Images are PNG or JPEG files named by their key ("needles.png", "dog-eyes-open.png", ...),
// or the same pixels pre-decoded beside them ("needles.rgba"), which win because they need
// no decoding: 8 bytes "YLKRGBA1", width and height as 32-bit little-endian numbers, then
// the rows top to bottom as straight (not premultiplied) RGBA bytes.
#pragma once

#include "SceneModel.h"

#include <memory>
#include <optional>
#include <QHash>
#include <QImage>
#include <QString>
#include <vector>

namespace yelkora {

class AssetLibrary {
public:
    // In a program built with the embedded assets, constructing a library registers them.
    explicit AssetLibrary(QString root = QStringLiteral(":/assets"));

    // The meshes of "<root>/<asset>.glb"; empty with a message in *error when unreadable.
    // When "<root>/<coarse asset>.glb" (see coarseAsset()) holds the same meshes with fewer
    // triangles, each mesh links its coarser level.
    std::vector<std::shared_ptr<const MeshGeometry>> meshes(const QString& asset,
                                                            QString* error = nullptr) const;
    // "<root>/<key>" as RGBA: straight (Format_RGBA8888) when decoded, or as its
    // pre-decoded copy was stored (straight or premultiplied, possibly already reduced to
    // the size the renderer keeps); a null image when missing. A pre-decoded image
    // embedded uncompressed is returned in place, without a copy.
    QImage image(const QString& key) const;

    QString root() const { return m_root; }

private:
    void linkCoarserLevel(const std::vector<std::shared_ptr<MeshGeometry>>& meshes,
                          const QString& asset) const;

    QString m_root;
    mutable QHash<QString, std::vector<std::shared_ptr<const MeshGeometry>>> m_meshCache;
};

// Fills every model's meshes from the library and binds the materials the data carries.
// Returns false (with a message) when an asset is missing or broken.
bool loadSceneMeshes(Scene& scene, const AssetLibrary& library, QString* error = nullptr);

// The bindings the tree window makes when it is created, in their declared order:
// trunk, needle models, dog, rug, stand, then the glass of the eight lanterns.
void bindCreationMaterials(Scene& scene);

} // namespace yelkora

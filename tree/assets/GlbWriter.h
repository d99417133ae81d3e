// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Writes a model as a glTF 2.0 binary: one glTF mesh with one triangle primitive per model
// mesh, in order, each with POSITION, NORMAL, TEXCOORD_0 and uint32 indices. A mesh that
// carries a binding gets a material of that name; the tree window binds by name.
// The output depends only on the input (no time stamps, fixed key order).
#pragma once

#include "Mesh.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace yelkora::assetgen {

// Base colours written into the file's materials, so that other glTF viewers show
// roughly what the tree window shows. Keyed by material name, 0xAARRGGBB.
using MaterialColours = std::map<std::string, std::uint32_t>;

std::vector<std::uint8_t> encodeGlb(const std::vector<Mesh>& meshes,
                                    const MaterialColours& colours);

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace yelkora::assetgen

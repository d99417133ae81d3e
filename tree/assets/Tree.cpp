// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Models.h"

namespace yelkora::assetgen {

Tree makeTree() {
    Tree tree;
    Mesh trunk;
    trunk.name = "trunk";
    addLathe(trunk, {{0, 0}, {0.0006, 0}, {0.0001, 0.0248}, {0, 0.0248}}, 12);
    tree.trunk = {trunk};
    auto cone = [](const char* name, double r, double y0, double y1) {
        Mesh m;
        m.name = name;
        addLathe(m, {{0, y0}, {r, y0}, {0, y1}}, 24);
        return m;
    };
    tree.lower = {cone("lower1", 1.0, 0.0426, 1.337), cone("lower2", 0.9, 0.3, 1.2),
                  cone("lower3", 0.8, 0.5, 1.1)};
    tree.middle = {cone("middle", 0.62, 0.8039, 1.559)};
    tree.top = {cone("top", 0.5, 1.0936, 2.6012)};
    return tree;
}

} // namespace yelkora::assetgen

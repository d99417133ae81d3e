// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Models.h"

namespace yelkora::assetgen {

std::vector<Mesh> makeDog() {
    Mesh dog;
    dog.name = "dog";
    addSphere(dog, {0, 0, 0}, 1.0, 16, 24);
    for (Vec3& p : dog.positions)
        p = Vec3{-0.157 + p.x * 2.315, -2.164 + p.y * 3.662, -1.809 + p.z * 3.915};
    return {dog};
}

} // namespace yelkora::assetgen

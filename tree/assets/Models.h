// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The models of the tree scene, each as its list of meshes in the order the scene uses
// them. Units are each model's own; the scene places them with the poses in Poses.h.
#pragma once

#include "Mesh.h"

#include <QImage>
#include <vector>

namespace yelkora::assetgen {

// Glass panels ("LBlue"), frame ("Model3D10Mat01"), rod ("Model3D10Mat21").
std::vector<Mesh> makeLantern();
// The cross-shaped stand under the tree: one mesh, bound by the tree window.
std::vector<Mesh> makeStand();
// The rug: a flat 32 x 32 grid with texture coordinates into the rug image's islands.
std::vector<Mesh> makeRug();

// The fir's needle models: lower branches (Model3D2, three meshes), top branches (Model3D3),
// middle branches (Model3D4).
struct NeedleModels {
    std::vector<Mesh> lower;
    std::vector<Mesh> top;
    std::vector<Mesh> middle;
};
// The fir: trunk with twigs (Model3D1) and the needle models, finely detailed and coarse
// (fewer, wider needles at the same places, for windows where a needle is a pixel wide).
struct Tree {
    std::vector<Mesh> trunk;
    std::vector<Mesh> coarseTrunk; // the branches' wood along half as many points

    NeedleModels fine;
    NeedleModels coarse;
};
Tree makeTree();

// A volume the needles keep out of: a capsule between `a` and `b` (equal for a ball), in
// the scene frame.
struct KeepOut {
    Vec3 a, b;
    double radius;
};
// Needle triangles of the foliage models that come into any of `volumes` anywhere along
// their surface are taken out of both levels: the foliage is hollow round every ornament, so
// nothing pierces a bauble or a lantern from any side.
void keepNeedlesClear(Tree& tree, const std::vector<KeepOut>& volumes);

// Two baubles of the bauble model `Model3D<number>` (number 5 ... 9), meshes in the order
// and with the material names the scene binds, hung among `needles` (points of the
// foliage in the scene frame). Coarse baubles have the same meshes with fewer triangles.
std::vector<Mesh> makeBaubles(int number, const std::vector<Vec3>& needles, bool coarse = false);
// The room the baubles of `Model3D<number>` hung among `needles` take up, ball and cap.
std::vector<KeepOut> baubleVolumes(int number, const std::vector<Vec3>& needles);
// The room the eight lanterns take up: body, roof and rod.
std::vector<KeepOut> lanternVolumes();

// The seated dog: one mesh with texture coordinates into its two coat images
// (2048 x 2048), which differ only where the eyes are.
struct Dog {
    Mesh mesh;
    QImage eyesOpen;
    QImage eyesClosed;
};
Dog makeDog();
// The dog for small windows: the same mesh with about a quarter of its triangles, fitting
// the same coat images.
Mesh coarseDog(const Dog& dog);

} // namespace yelkora::assetgen

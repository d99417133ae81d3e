// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The lamps' blink on a still scene, as a weighted sum of frames. Light adds up: with
// everything else unchanged, a frame is the frame with the blinking colours all black plus,
// for each group of colours that blink in step, that group's own contribution scaled by how
// bright the group is now. Those frames are drawn once; each blink step is then a mix of
// them, a few texture reads a pixel instead of the whole scene. (Where a surface saturates,
// the mix is clamped the way the drawn frame is; the difference stays within a few levels.)
#pragma once

#include "SceneModel.h"

#include <cstdint>
#include <optional>
#include <QRect>
#include <QSize>
#include <vector>

namespace yelkora {

struct LampGroup {
    // A light's colour or a material's glow, and the colour it has at full brightness.
    struct Member {
        Light* light = nullptr;
        Material* material = nullptr;
        Argb full = 0;
        Argb colour() const { return light ? light->color : material->emissive; }
        void setColour(Argb colour) const {
            if (light)
                light->color = colour;
            else
                material->emissive = colour;
        }
    };
    std::vector<Member> members;
    float weight = 0.0f; // brightness now, as a share of full, 0..1
};

// The running animations that fade a light's colour or a material's glow between a colour
// and black, grouped by timing (animations in step share one weight), with their weights
// now. Empty when nothing blinks that way, or when some such colour is not, now, a share of
// its full colour (then the frame has to be drawn as it is).
std::vector<LampGroup> lampGroups(const Scene& scene);
// Whether any running animation fades a light's colour or a material's glow to black: the
// lamps blink (lampGroups() may still find no groups at some moment of the blink).
bool lampsBlink(const Scene& scene);

// Everything else a frame of the scene depends on, as numbers: equal keys mean frames that
// differ only in the groups' weights. What every pixel may depend on (the camera, the lights,
// the materials) is kept apart from each model's own part (its place, visibility, meshes and
// their bindings): where only models' own parts differ, only their pixels do.
struct SceneKey {
    std::vector<std::uint64_t> shared;
    std::vector<std::vector<std::uint64_t>> models; // in the scene's drawing order
    bool empty() const { return shared.empty(); }
    void clear() {
        shared.clear();
        models.clear();
    }
    bool operator==(const SceneKey&) const = default;
};
SceneKey stillSceneKey(const Scene& scene, const std::vector<LampGroup>& groups);

// Where a mix of the layers can differ from the layers' base: `layers` holds `layerCount`
// frames of `size` pixels, RGBA, one after the other, rows in any order. Each tile of
// `tile` pixels square in which some layer's colour differs from the base's counts; the
// answer joins neighbouring tiles of a row into rectangles, in the layers' own rows.
std::vector<QRect> changingTiles(const std::uint8_t* layers, const QSize& size, int layerCount,
                                 int tile);
// The same a layer at a time: marks the tiles in which `layer`'s colour differs from
// `base`'s (frames of `size` pixels, RGBA, rows in the same order), one flag a tile, rows of
// tiles one after the other; `changing` is sized on first use and keeps earlier marks.
void markChangingTiles(const std::uint8_t* base, const std::uint8_t* layer, const QSize& size,
                       int tile, std::vector<char>& changing);
// The marked tiles, neighbours in a row joined into rectangles.
std::vector<QRect> tileRectangles(const std::vector<char>& changing, const QSize& size, int tile);

// Boxes that cover `rectangles` (which do not overlap), for showing them on the screen,
// where each box costs a request of its own: two boxes are joined while one box costs fewer
// than `waste` pixels more than the two. A box that a join comes to overlap is joined as
// well, so that no pixel is in two boxes.
std::vector<QRect> tileBoxes(const std::vector<QRect>& rectangles, int waste);

// The models whose own parts differ between two keys, by index; nothing when the shared
// parts differ (or the models are not the same ones), so that the whole frame changes.
std::optional<std::vector<std::size_t>> changedModels(const SceneKey& from, const SceneKey& to);

} // namespace yelkora

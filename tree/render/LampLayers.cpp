// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LampLayers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <QHash>
#include <tuple>

namespace yelkora {

namespace {

// A channel this bright or more tells the share; darker ones only have to agree with it.
constexpr int kTellingChannel = 32;
// Colours are whole levels of 255, truncated while they fade: a level or two of slack.
constexpr double kLevelSlack = 2.0;
// Members of one timing group whose shares differ by more than this make lampGroups() give up.
constexpr double kWeightSlack = 0.02;
constexpr std::uint64_t kMemberMark = 0xB1E5'0000'0000'0000ull;

// The 8-bit channel at `shift`; callers pass 16, 8 and 0, the three channels below alpha.
int channel(Argb colour, int shift) {
    return static_cast<int>((colour >> shift) & 0xFFu);
}

// The share `colour` is of `full` on every colour channel, or a negative number when it is
// not one share on all of them.
double shareOf(Argb colour, Argb full) {
    // Example: full (200, 100, 10) and colour (100, 50, 5). Only 200 and 100 tell, each giving
    // 0.5, so the share is 0.5; every channel then lies within 2 levels of 0.5 of full. Had the
    // last channel been 9, it would be 4 levels off and the answer -1.
    double sum = 0.0;
    int telling = 0;
    for (int shift : {16, 8, 0}) {
        if (channel(full, shift) >= kTellingChannel) {
            sum += static_cast<double>(channel(colour, shift)) / channel(full, shift);
            ++telling;
        }
    }
    // A full colour with every channel under 32 is too dark to tell a share from.
    if (telling == 0)
        return -1.0;
    // A colour a little brighter than full counts as full; the per-channel check below still has
    // to pass.
    const double share = std::clamp(sum / telling, 0.0, 1.0);
    for (int shift : {16, 8, 0}) {
        if (std::abs(channel(colour, shift) - share * channel(full, shift)) > kLevelSlack)
            return -1.0;
    }
    return share;
}

bool fadesToBlack(const ColorAnimation& animation) {
    // Only a fade whose stop colour is black on all colour channels, and whose target light or
    // material is set, counts.
    return (animation.stopValue & 0x00FFFFFFu) == 0 &&
           (animation.property == ColorAnimation::Property::LightColor
                ? animation.light != nullptr
                : animation.material != nullptr);
}

void pushFloat(std::vector<std::uint64_t>& key, float value) {
    // The float's exact bits, so any change at all, even of the last bit, changes the key.
    key.push_back(std::bit_cast<std::uint32_t>(value));
}

void pushMatrix(std::vector<std::uint64_t>& key, const QMatrix4x4& matrix) {
    for (int i = 0; i < 16; ++i)
        pushFloat(key, matrix.constData()[i]);
}

void pushVector(std::vector<std::uint64_t>& key, const QVector3D& vector) {
    pushFloat(key, vector.x());
    pushFloat(key, vector.y());
    pushFloat(key, vector.z());
}

// Which group's member this colour is, as a mark in the key, or the colour itself.
template <typename Match>
std::uint64_t colourOrMark(Argb colour, const std::vector<LampGroup>& groups, Match match) {
    // The first matching member wins. The entry joins the mark, the group index and the member's
    // full colour, so it stays the same however bright the member is now but changes with its
    // group or full colour.
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (const LampGroup::Member& member : groups[g].members) {
            if (match(member))
                return kMemberMark | (g << 32) | member.full;
        }
    }
    return colour;
}

} // namespace

std::vector<LampGroup> lampGroups(const Scene& scene) {
    // Animations blink in step only when start, duration and both flags are exactly equal.
    struct Timing {
        double start, duration;
        bool autoReverse, loop;
        bool operator==(const Timing&) const = default;
    };
    std::vector<Timing> timings;
    std::vector<LampGroup> groups;
    for (const auto& animation : scene.animations()) {
        if (!animation->enabled() || !animation->running() || !fadesToBlack(*animation))
            continue;
        // The start is when the animation was enabled plus its delay.
        const Timing timing{animation->enabledAt() + animation->delay, animation->duration,
                            animation->autoReverse, animation->loop};
        const auto found = std::find(timings.begin(), timings.end(), timing);
        // Taken before any push: for a new timing it is the size of `groups`, the index of the
        // group about to be added.
        const auto g = static_cast<std::size_t>(found - timings.begin());
        if (found == timings.end()) {
            timings.push_back(timing);
            groups.emplace_back();
        }
        LampGroup::Member member;
        if (animation->property == ColorAnimation::Property::LightColor)
            member.light = animation->light;
        else
            member.material = animation->material;
        // The colour the fade starts from is taken as full brightness.
        member.full = animation->fromValue();
        const double share = shareOf(member.colour(), member.full);
        // One colour that is not a share of its full colour gives up the whole scene, not just its
        // group.
        if (share < 0.0)
            return {};
        LampGroup& group = groups[g];
        // The first member sets the group's weight; every later one has to agree with it within
        // kWeightSlack.
        if (group.members.empty())
            group.weight = static_cast<float>(share);
        else if (std::abs(share - group.weight) > kWeightSlack)
            return {};
        group.members.push_back(member);
    }
    return groups;
}

// The same filter as lampGroups() without the share checks, so this can be true while lampGroups()
// is empty.
bool lampsBlink(const Scene& scene) {
    return std::any_of(
        scene.animations().begin(), scene.animations().end(), [](const auto& animation) {
            return animation->enabled() && animation->running() && fadesToBlack(*animation);
        });
}

SceneKey stillSceneKey(const Scene& scene, const std::vector<LampGroup>& groups) {
    SceneKey result;
    // Camera, lights and materials go into the shared part; each model fills its own vector below.
    std::vector<std::uint64_t>& key = result.shared;
    key.reserve(512);
    pushMatrix(key, scene.camera.viewMatrix());
    pushFloat(key, scene.camera.angleOfView);
    pushFloat(key, scene.camera.nearPlane);
    pushFloat(key, scene.camera.farPlane);
    result.models.reserve(scene.models().size());
    for (const auto& model : scene.models()) {
        std::vector<std::uint64_t>& own = result.models.emplace_back();
        // The model's address comes first: changedModels() compares it to tell the same model from
        // another.
        own.push_back(std::bit_cast<std::uintptr_t>(model.get()));
        own.push_back(model->visible ? 1 : 0);
        // A hidden model keeps only its address and flag, so moving it or changing its meshes
        // leaves the key alone.
        if (!model->visible)
            continue;
        pushMatrix(own, model->localToScene());
        for (const ModelMesh& mesh : model->meshes) {
            own.push_back(std::bit_cast<std::uintptr_t>(mesh.geometry.get()));
            own.push_back(std::bit_cast<std::uintptr_t>(mesh.material));
        }
    }
    for (const auto& light : scene.lights()) {
        // 2 when enabled, plus 1 for a point light.
        key.push_back((light->enabled ? 2 : 0) | (light->type == LightType::Point ? 1 : 0));
        // A light switched off lights nothing, whatever colour its animation gives it.
        if (!light->enabled)
            continue;
        pushVector(key, light->scenePosition());
        pushVector(key, light->sceneDirection());
        key.push_back(colourOrMark(light->color, groups, [&light](const LampGroup::Member& m) {
            return m.light == light.get();
        }));
    }
    for (const auto& material : scene.materials()) {
        key.push_back(material->diffuse);
        key.push_back(material->ambient);
        key.push_back(
            colourOrMark(material->emissive, groups, [&material](const LampGroup::Member& m) {
                return m.material == material.get();
            }));
        key.push_back(material->specular);
        key.push_back(static_cast<std::uint64_t>(material->shininess));
        // A material's texture enters only as a hash of its name.
        key.push_back(qHash(material->texture));
    }
    return result;
}

void markChangingTiles(const std::uint8_t* base, const std::uint8_t* layer, const QSize& size,
                       int tile, std::vector<char>& changing) {
    const int width = size.width();
    const int height = size.height();
    if (width <= 0 || height <= 0 || tile <= 0)
        return;
    // Partial tiles count: 100 pixels at 16 a tile make 7 columns.
    const int columns = (width + tile - 1) / tile;
    const int rows = (height + tile - 1) / tile;
    // On first use this fills with zeros; at the same size later calls keep every earlier mark.
    changing.resize(static_cast<std::size_t>(columns) * rows);
    for (int y = 0; y < height; ++y) {
        // Rows lie packed, 4 bytes a pixel, with no padding between them.
        const std::size_t offset = static_cast<std::size_t>(y) * width * 4;
        const std::uint8_t* from = base + offset;
        const std::uint8_t* to = layer + offset;
        char* marks = changing.data() + static_cast<std::size_t>(y / tile) * columns;
        for (int x = 0; x < width; ++x) {
            const int i = 4 * x;
            // Only the first three bytes of a pixel are compared; the fourth never marks a tile.
            if (to[i] != from[i] || to[i + 1] != from[i + 1] || to[i + 2] != from[i + 2])
                marks[x / tile] = 1;
        }
    }
}

std::vector<QRect> tileRectangles(const std::vector<char>& changing, const QSize& size, int tile) {
    std::vector<QRect> rectangles;
    const int width = size.width();
    const int height = size.height();
    if (width <= 0 || height <= 0 || tile <= 0)
        return rectangles;
    const int columns = (width + tile - 1) / tile;
    const int rows = (height + tile - 1) / tile;
    // Marks of another size, or none at all, give no rectangles.
    if (changing.size() != static_cast<std::size_t>(columns) * rows)
        return rectangles;
    for (int row = 0; row < rows; ++row) {
        const char* marks = changing.data() + static_cast<std::size_t>(row) * columns;
        const int top = row * tile;
        const int bottom = std::min(height, top + tile);
        // Each run of marked tiles becomes one rectangle: marks 0,1,1,0,1 give one over columns 1
        // and 2 and one over column 4.
        for (int column = 0; column < columns;) {
            if (!marks[column]) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < columns && marks[column])
                ++column;
            const int left = first * tile;
            // The last column is cut at the frame's edge, as the last row is by `bottom`.
            rectangles.emplace_back(left, top, std::min(width, column * tile) - left, bottom - top);
        }
    }
    return rectangles;
}

namespace {

std::int64_t area(const QRect& rectangle) {
    // In 64 bits, so a large box's area cannot overflow int.
    return static_cast<std::int64_t>(rectangle.width()) * rectangle.height();
}

// Box `into` grows to hold box `from`, and then every box it comes to overlap.
void join(std::vector<QRect>& boxes, std::size_t into, std::size_t from) {
    // Erasing `from` shifts every later box down by one, `into` among them when it lies after
    // `from`.
    boxes[into] |= boxes[from];
    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(from));
    if (from < into)
        --into;
    // The grown box may now overlap others; each is swallowed in turn, the recursion starting over
    // after each join.
    for (std::size_t other = 0; other < boxes.size(); ++other) {
        if (other != into && boxes[other].intersects(boxes[into])) {
            join(boxes, into, other);
            return;
        }
    }
}

} // namespace

std::vector<QRect> tileBoxes(const std::vector<QRect>& rectangles, int waste) {
    std::vector<QRect> boxes;
    std::copy_if(rectangles.begin(), rectangles.end(), std::back_inserter(boxes),
                 [](const QRect& r) { return !r.isEmpty(); });
    for (;;) {
        // The join that adds the fewest needless pixels, while that is worth a request. The
        // boxes do not overlap, so the two cover the sum of their areas.
        std::int64_t least = waste;
        // While no pair beats `waste`, both stay 0 and the loop ends; a found pair always has
        // `first` below `second`.
        std::size_t first = 0, second = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                // Two 16x16 boxes 16 pixels apart in a row join into 48x16: 768 minus 512 adds 256
                // pixels, under 64x64, so they become one.
                const std::int64_t added =
                    area(boxes[i] | boxes[j]) - area(boxes[i]) - area(boxes[j]);
                if (added < least) {
                    least = added;
                    first = i;
                    second = j;
                }
            }
        }
        if (first == second)
            return boxes;
        join(boxes, first, second);
    }
}

std::vector<QRect> changingTiles(const std::uint8_t* layers, const QSize& size, int layerCount,
                                 int tile) {
    // With fewer than two layers there is nothing to differ from the base.
    if (layerCount < 2 || size.isEmpty() || tile <= 0)
        return {};
    const std::size_t layerBytes = static_cast<std::size_t>(size.width()) * size.height() * 4;
    std::vector<char> changing;
    // Layer 0 is the base; each later layer adds its marks to the same flags.
    for (int layer = 1; layer < layerCount; ++layer)
        markChangingTiles(layers, layers + layer * layerBytes, size, tile, changing);
    return tileRectangles(changing, size, tile);
}

std::optional<std::vector<std::size_t>> changedModels(const SceneKey& from, const SceneKey& to) {
    // A change in camera, lights or materials, or a model added or removed, changes every pixel.
    if (from.shared != to.shared || from.models.size() != to.models.size())
        return std::nullopt;
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < to.models.size(); ++i) {
        // The first entry names the model: another model in its place changes everything.
        if (from.models[i].front() != to.models[i].front())
            return std::nullopt;
        // Only a model's own entries differ here; equal keys give an empty list rather than
        // nothing.
        if (from.models[i] != to.models[i])
            changed.push_back(i);
    }
    return changed;
}

} // namespace yelkora

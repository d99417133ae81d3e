// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LampTilePixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace yelkora {

namespace {

// Weights in whole numbers of 1/2^14: a weight times a channel's difference (at most 255)
// fits in 16 bits each, which lets the compiler multiply eight channels at once, and nine
// layers' sum fits in 32. The rounding of a weight moves a channel by at most 0.02 levels.
constexpr int kWeightBits = 14;
constexpr std::int32_t kWeightOne = 1 << kWeightBits;

// The mix of `Groups` weighted layers over `bytes` channels; layer g's channels start
// `bytes` after layer g - 1's. The group count is a constant, so the sum over the layers
// unrolls and the loop over the channels runs many at once.
template <int Groups>
void mixChannels(const std::uint8_t* layers, std::size_t bytes, const std::int16_t* weights,
                 std::uint8_t* out) {
    const std::uint8_t* base = layers;
    for (std::size_t i = 0; i < bytes; ++i) {
        const std::int16_t from = base[i];
        std::int32_t sum = static_cast<std::int32_t>(from) << kWeightBits;
        for (int g = 0; g < Groups; ++g) {
            const auto difference = static_cast<std::int16_t>(
                layers[static_cast<std::size_t>(g + 1) * bytes + i] - from);
            sum += static_cast<std::int32_t>(weights[g]) * difference;
        }
        sum = (sum + kWeightOne / 2) >> kWeightBits;
        out[i] = static_cast<std::uint8_t>(std::clamp(sum, 0, 255));
    }
}

using MixChannels = void (*)(const std::uint8_t*, std::size_t, const std::int16_t*, std::uint8_t*);

template <std::size_t... Groups>
constexpr std::array<MixChannels, sizeof...(Groups)> mixersFor(std::index_sequence<Groups...>) {
    return {&mixChannels<static_cast<int>(Groups)>...};
}

// By group count, 0 to kMaxGroups.
constexpr auto kMixers = mixersFor(std::make_index_sequence<LampTilePixels::kMaxGroups + 1>());

std::size_t pixelsOf(const QRect& rectangle) {
    return static_cast<std::size_t>(rectangle.width()) *
           static_cast<std::size_t>(rectangle.height());
}

} // namespace

void LampTilePixels::clear() {
    m_rectangles.clear();
    m_starts.clear();
    // The layers of a large frame's tiles are megabytes: they go with the layers.
    std::vector<std::uint8_t>().swap(m_bytes);
    m_layerCount = 0;
    m_largest = 0;
}

void LampTilePixels::reset(const std::vector<QRect>& rectangles, int layerCount) {
    clear();
    if (layerCount < 2 || layerCount > kMaxGroups + 1)
        return;
    m_layerCount = layerCount;
    std::size_t total = 0;
    for (const QRect& rectangle : rectangles) {
        if (rectangle.isEmpty())
            continue;
        m_rectangles.push_back(rectangle);
        m_starts.push_back(total);
        total += pixelsOf(rectangle) * 4 * static_cast<std::size_t>(layerCount);
        m_largest = std::max(m_largest, pixelsOf(rectangle));
    }
    m_bytes.resize(total);
}

void LampTilePixels::keepLayer(int index, const std::uint8_t* frame, const QSize& size) {
    if (index < 0 || index >= m_layerCount)
        return;
    const QRect whole(QPoint(), size);
    for (std::size_t r = 0; r < m_rectangles.size(); ++r) {
        const QRect& rectangle = m_rectangles[r];
        const std::size_t rowBytes = static_cast<std::size_t>(rectangle.width()) * 4;
        std::uint8_t* to = m_bytes.data() + m_starts[r] +
                           static_cast<std::size_t>(index) * pixelsOf(rectangle) * 4;
        for (int y = rectangle.top(); y <= rectangle.bottom(); ++y, to += rowBytes) {
            // A rectangle reaching past the frame keeps transparent black there.
            if (!whole.contains(QRect(rectangle.left(), y, rectangle.width(), 1))) {
                std::memset(to, 0, rowBytes);
                continue;
            }
            std::memcpy(to,
                        frame + (static_cast<std::size_t>(y) * size.width() + rectangle.left()) * 4,
                        rowBytes);
        }
    }
}

void LampTilePixels::mix(std::size_t index, const float* weights, std::uint8_t* out) const {
    if (index >= m_rectangles.size())
        return;
    const int groups = m_layerCount - 1;
    std::array<std::int16_t, kMaxGroups> whole{};
    for (int g = 0; g < groups; ++g)
        whole[g] = static_cast<std::int16_t>(
            std::lround(std::clamp(weights[g], 0.0f, 1.0f) * static_cast<float>(kWeightOne)));
    kMixers[static_cast<std::size_t>(groups)](m_bytes.data() + m_starts[index],
                                              pixelsOf(m_rectangles[index]) * 4, whole.data(), out);
}

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The lamps' layers (LampLayers.h) over the tiles a blink changes, kept in the program's own
// memory, and the blink steps mixed from them there. A software rasteriser runs the mixing
// shader at some 25-35 ns a pixel, whatever the shader reads; the same sum done here in
// whole numbers costs a few nanoseconds, and the rasteriser only takes the mixed pixels in.
// On a GPU the shader's mix costs next to nothing and this is not used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <QRect>
#include <QSize>
#include <vector>

namespace yelkora {

class LampTilePixels {
public:
    // As many weights as mix() takes: one a group, as the mixing shader.
    static constexpr int kMaxGroups = 8;

    // Starts keeping `rectangles` (which do not overlap, in the layers' own rows) of
    // `layerCount` layers, layer 0 the base and layer g + 1 group g's; the pixels come with
    // keepLayer(). Nothing is kept for fewer than two layers or more than kMaxGroups + 1.
    void reset(const std::vector<QRect>& rectangles, int layerCount);
    // Copies the rectangles' pixels of layer `index`, a frame of `size` pixels, RGBA, rows
    // in the rectangles' order.
    void keepLayer(int index, const std::uint8_t* frame, const QSize& size);
    void clear();
    bool empty() const { return m_rectangles.empty(); }

    const std::vector<QRect>& rectangles() const { return m_rectangles; }
    // The most pixels a rectangle holds: the room mix() needs.
    std::size_t largestRectangle() const { return m_largest; }

    // The mix of the kept layers over rectangle `index`, given the groups' weights (0..1,
    // one per layer after the base), into `out`, RGBA, row after row: each channel
    // base + sum of weight x (layer - base), clamped to 0..255 and rounded, as the mixing
    // shader gives it.
    void mix(std::size_t index, const float* weights, std::uint8_t* out) const;

private:
    std::vector<QRect> m_rectangles;
    int m_layerCount = 0;
    // Each rectangle's bytes: its pixels in layer 0, then in layer 1 and so on; the
    // rectangles one after another from m_starts.
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::size_t> m_starts;
    std::size_t m_largest = 0;
};

} // namespace yelkora

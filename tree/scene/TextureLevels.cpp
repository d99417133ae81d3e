// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextureLevels.h"

#include <algorithm>

namespace yelkora {

namespace {

// Reads byte 4x+3 of each texel as its alpha, so the image must already be in a four-byte RGBA
// layout with alpha last. It stops at the first texel below 0xFF, and an image with no rows or
// columns counts as opaque.
bool hasTransparency(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (line[4 * x + 3] != 0xFF)
                return true;
        }
    }
    return false;
}

// One level down: every texel the mean of a 2 x 2 block (the last row or column counted
// twice for odd sizes) in premultiplied colour; `premultiply` converts straight texels of
// the source on the way.
QImage halve(const QImage& source, bool premultiply) {
    // Sizes halve rounding down but never below 1: 5 x 1 gives 2 x 1. Where a source side is 1,
    // the clamps below read its single row or column twice.
    const int width = std::max(1, source.width() / 2);
    const int height = std::max(1, source.height() / 2);
    QImage out(width, height, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < height; ++y) {
        const uchar* rows[2] = {source.constScanLine(std::min(2 * y, source.height() - 1)),
                                source.constScanLine(std::min(2 * y + 1, source.height() - 1))};
        uchar* target = out.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int columns[2] = {4 * std::min(2 * x, source.width() - 1),
                                    4 * std::min(2 * x + 1, source.width() - 1)};
            unsigned sum[4] = {0, 0, 0, 0};
            for (const uchar* row : rows) {
                for (const int column : columns) {
                    const uchar* texel = row + column;
                    const unsigned alpha = texel[3];
                    for (int c = 0; c < 3; ++c)
                        sum[c] += premultiply ? (texel[c] * alpha + 127) / 255 : texel[c];
                    sum[3] += alpha;
                }
            }
            for (int c = 0; c < 4; ++c)
                target[4 * x + c] = static_cast<uchar>((sum[c] + 2) / 4);
        }
    }
    return out;
}

} // namespace

TextureLevels prepareTexture(const QImage& input, qsizetype maxTexels) {
    TextureLevels result;
    if (input.isNull())
        return result;
    QImage level = input;
    if (level.format() != QImage::Format_RGBA8888 &&
        level.format() != QImage::Format_RGBA8888_Premultiplied)
        level = input.convertToFormat(QImage::Format_RGBA8888);
    result.transparent = hasTransparency(level);
    // Opaque texels are the same straight or premultiplied.
    bool straight = result.transparent && level.format() == QImage::Format_RGBA8888;
    bool keeping = false;
    for (;;) {
        // Levels only shrink, so once one fits every later one does too. A 2048 x 2048 image with
        // a million texels allowed skips its first level and keeps 1024 x 1024 down to 1 x 1. A
        // limit below 1 keeps none.
        keeping = keeping || qsizetype(level.width()) * level.height() <= maxTexels;
        if (keeping) {
            if (straight) {
                // The first level kept is converted here, so every stored level is premultiplied.
                level = level.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
                straight = false;
            }
            result.levels.push_back(level);
        }
        if (level.width() == 1 && level.height() == 1)
            break;
        level = halve(level, straight);
        // halve always writes premultiplied texels, so no later level is converted again.
        straight = false;
    }
    return result;
}

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Textures.h"

#include "RugLayout.h"

namespace yelkora::assetgen {

QImage makeNeedleTexture() {
    QImage image(512, 512, QImage::Format_RGBA8888);
    image.fill(QColor(22, 99, 57));
    return image;
}

QImage makeBarkTexture() {
    QImage image(1024, 1024, QImage::Format_RGBA8888);
    image.fill(QColor(102, 102, 102));
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 512; ++x)
            image.setPixelColor(x, y, QColor(90 + (x % 16), 60, 38));
    return image;
}

QImage makeRugTexture() {
    using namespace rug;
    QImage image(kImageWidth, kImageHeight, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    for (int y = kIslandTop - kPadding; y < kIslandTop + kIslandSize + kPadding; ++y)
        for (int i = -kPadding; i < kIslandSize + kPadding; ++i) {
            const bool border = i > kIslandSize - 120 || y > kIslandTop + kIslandSize - 120;
            const QColor c = border ? QColor(236, 222, 190) : QColor(140, 20, 28);
            image.setPixelColor(kIslandLeft + i, y, c);
            image.setPixelColor(kMirrorLeft + kIslandSize - 1 - i, y, c);
        }
    return image;
}

} // namespace yelkora::assetgen

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The settings panel's pictures, drawn from code and a fixed seed: the same build draws
// the same pixels. Nothing here needs a display.
#pragma once

#include <cstdint>
#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

namespace yelkora::panelart {

struct Picture {
    QString fileName; // under ":/panel/"
    QImage image;
    const char* format; // "JPG" or "PNG"
    int quality;        // -1 for the writer's default
};

// Where the panel writes the right column's captions (the three check boxes and the line
// under them), in the background's pixels; the boughs keep out of it so the text stays
// readable. The panel lays the picture 30 pixels below its top.
inline constexpr QRect kCaptionColumn{188, 80, 120, 82};

// Each picture is drawn at `scale` times its size too (2: the "@2x" files), for screens that Qt
// scales, where the panel shows it at the screen's own pixels.
//
// 320 x 210: pale winter sky with blurred points of light, fir boughs with cones along the
// top edge and down the right side, a thin white frame just inside the edges.
QImage background(std::uint64_t seed = 20261231, int scale = 1);
// 16 x 16: a white sheet in a grey frame with rulers along its right and bottom edges; drawn
// pixel by pixel, so larger sizes repeat its pixels.
QImage sizeIcon(int scale = 1);
// 16 x 16: a small monitor on a stand showing a night sky with a crescent moon.
QImage opacityIcon(int scale = 1);
// 16 x 11: a blue arrow turning round a vertical axis.
QImage rotationIcon(int scale = 1);

std::vector<Picture> allPictures();

} // namespace yelkora::panelart

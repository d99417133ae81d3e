#version 330 core
// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Rectangles of the frame given in normalised device coordinates: the parts of a frame that
// a pass has to cover, the rest keeping what it holds.

layout(location = 0) in vec2 a_position;

void main() {
    gl_Position = vec4(a_position, 0.0, 1.0);
}

#version 330 core
// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The finished scene faded as one layer by the viewport's opacity (premultiplied, so every
// channel scales), so that faded objects do not show the ones behind them.

in vec2 v_texCoord;

uniform sampler2D u_frame;
uniform float u_opacity;

out vec4 fragColor;

void main() {
    fragColor = texture(u_frame, v_texCoord) * u_opacity;
}

#version 330 core
// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A soft glow round the glass: strongest just outside it, fading through a wide gentle tail
// to nothing at the square's edge. The middle, where the glass itself is, is left alone: the
// glass shows its own colour.
//
// The glow is light, not paint: it is added to the frame's colour and covers nothing
// (alpha 0). Over the desktop a compositor adds it to whatever lies behind the window, and
// the window's shape, which follows the coverage, never grows with a lamp. Being a sum, it
// scales with the lamp's brightness as the rest of its light does.

in vec2 v_corner;

uniform vec3 u_colour; // the lamp's colour as it is now, already scaled by its strength

out vec4 fragColor;

void main() {
    float d2 = dot(v_corner, v_corner);
    if (d2 >= 1.0)
        discard;
    float glow = (0.55 * exp(-d2 * 14.0) + 0.45 * exp(-d2 * 4.0)) * (1.0 - d2) *
                 smoothstep(0.1, 0.28, sqrt(d2));
    fragColor = vec4(u_colour * glow, 0.0);
}

#version 330 core
// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A soft glow round the glass: strongest just outside it, fading through a wide gentle tail
// to nothing at the square's edge. The middle, where the glass itself is, is left alone: the
// glass shows its own colour.
//
// The glow is mostly light: its colour is added to the frame's, which is what shows over a
// dark desktop. Over a light one added light saturates and would show nothing, so the glow
// also covers the desktop a little (u_cover of its strength): a compositor then lets less of
// a white desktop through, and what shows there is the lamp's colour. That coverage stays
// below what the window's input shape takes for drawn, so the shape never grows with a lamp. Both
// scale with the lamp's brightness as the rest of its light does.

in vec2 v_corner;

uniform vec3 u_colour; // the lamp's colour as it is now, already scaled by its strength
uniform float u_cover;

out vec4 fragColor;

void main() {
    float d2 = dot(v_corner, v_corner);
    if (d2 >= 1.0)
        discard;
    float glow = (0.55 * exp(-d2 * 14.0) + 0.45 * exp(-d2 * 4.0)) * (1.0 - d2) *
                 smoothstep(0.1, 0.28, sqrt(d2));
    float brightness = min(max(u_colour.r, max(u_colour.g, u_colour.b)), 1.0);
    fragColor = vec4(u_colour * glow, u_cover * brightness * glow);
}

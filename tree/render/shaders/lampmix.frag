#version 330 core
// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A frame of the blinking lamps mixed from frames drawn once: layer 0 with every blinking
// colour black, layer g + 1 with group g alone at full brightness. The coverage is the same
// in every layer; the colour may exceed it where a lamp's halo adds its light over the
// desktop, as in the drawn frame.

const int kMaxGroups = 8;

uniform sampler2DArray u_layers;
uniform int u_groupCount;
uniform float u_weights[kMaxGroups];

out vec4 fragColor;

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec4 base = texelFetch(u_layers, ivec3(pixel, 0), 0);
    vec3 colour = base.rgb;
    for (int g = 0; g < u_groupCount; ++g)
        colour += u_weights[g] * (texelFetch(u_layers, ivec3(pixel, g + 1), 0).rgb - base.rgb);
    fragColor = vec4(clamp(colour, vec3(0.0), vec3(1.0)), base.a);
}

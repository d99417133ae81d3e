#version 330 core
// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The lit colour, modulated by the material's texture when it has one. Textures are
// stored premultiplied, so the product is premultiplied too. TEXTURED and ALPHA_TEST are
// defined by the renderer per program variant: a shader that can discard loses early depth
// rejection, so only textures with transparent texels get it.

in vec4 v_color;
in vec3 v_spill;
in vec2 v_texCoord;

#ifdef TEXTURED
uniform sampler2D u_texture;
#endif

out vec4 fragColor;

void main() {
#ifdef TEXTURED
    vec4 color = v_color * texture(u_texture, v_texCoord);
#ifdef ALPHA_TEST
    if (color.a < 1.0 / 255.0)
        discard;
#endif
    // Premultiplied: the added light cannot exceed the coverage.
    fragColor = vec4(min(color.rgb + v_spill * color.a, vec3(color.a)), color.a);
#else
    fragColor = vec4(min(v_color.rgb + v_spill, vec3(1.0)), v_color.a);
#endif
}

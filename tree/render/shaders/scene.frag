#version 330 core
// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The lit colour, modulated by the material's texture when it has one. Textures are
// stored premultiplied, so the product is premultiplied too. TEXTURED and ALPHA_TEST are
// defined by the renderer per program variant: a shader that can discard loses early depth
// rejection, so only textures with transparent texels get it.
//
// GLASS: polished surfaces (the baubles' coloured glass, the lanterns' brass) reflect a
// simple room (ceiling, walls, the red rug, a window behind the viewer) tinted by their own
// colour and whiter at grazing angles; each light leaves its own highlight and each lantern
// nearby a soft glint of its colour. Everything a lamp adds is its colour times a factor
// of the geometry, so a blinking frame stays a weighted sum of lit frames.

in vec4 v_color;
in vec3 v_spill;
in vec2 v_texCoord;

#ifdef TEXTURED
uniform sampler2D u_texture;
#endif

#ifdef GLASS
const int kMaxLights = 8;
in vec3 v_position;
in vec3 v_normal;
uniform vec3 u_eye;
uniform vec4 u_lightVectors[kMaxLights];
uniform vec3 u_lightColors[kMaxLights];
uniform int u_lightCount;
uniform vec3 u_attenuation;
uniform vec3 u_diffuse;
uniform vec3 u_specular;
uniform float u_shininess;

// The room around the tree, seen along `direction` (scene frame, up is -y): a warm wall at
// the horizon, a paler ceiling, the red rug below and, behind the viewer and up to the left,
// a window. `blur` is how far the reflected direction turns across one pixel: every change
// of the room is at least that soft, so a small ball shows no hard band at the horizon.
vec3 room(vec3 direction, float blur) {
    float up = -direction.y;
    vec3 wall = vec3(0.34, 0.29, 0.25);
    vec3 ceiling = vec3(0.62, 0.68, 0.80);
    vec3 rug = vec3(0.40, 0.12, 0.08);
    float b = 0.5 * blur;
    vec3 above = mix(wall, ceiling, smoothstep(0.05 - b, 0.8 + b, up));
    vec3 below = mix(wall, wall * 0.55, smoothstep(-b, 0.15 + b, -up));
    below = mix(below, rug, smoothstep(0.05 - b, 0.4 + b, -up));
    return mix(below, above, smoothstep(-0.08 - b, 0.08 + b, up));
}

// The window's light along `direction`, 0 outside it: a soft, rounded square of light.
// Filtered for the pixel's footprint `blur`: its edge is never sharper than a pixel, and its
// glazing bars show only where a bar is several pixels wide (a large window on a large
// ball); smaller, they would draw a blocky letter rather than a window.
float window(vec3 direction, float blur) {
    const vec3 centre = vec3(-0.42, -0.48, -0.77); // normalised below
    vec3 axis = normalize(centre);
    float along = dot(direction, axis);
    if (along <= 0.0)
        return 0.0;
    vec3 across = normalize(cross(axis, vec3(0.0, -1.0, 0.0)));
    vec3 upward = cross(across, axis);
    // Where the direction meets the window's plane, in the plane's own units.
    vec2 at = vec2(dot(direction, across), dot(direction, upward)) / along;
    vec2 box = abs(at) / vec2(0.26, 0.34);
    // Squarish where the window is large, an ellipse where it is a few pixels wide.
    float edge = mix(max(box.x, box.y), length(box), smoothstep(0.004, 0.04, blur));
    float soft = 0.5 + blur / 0.15;
    float pane = 1.0 - smoothstep(max(1.0 - soft, 0.0), 1.0 + 0.6 * soft, edge);
    float barWidth = 0.03 + blur;
    float bars = smoothstep(0.0, barWidth, abs(at.x)) * smoothstep(0.0, barWidth, abs(at.y));
    float showBars = 1.0 - smoothstep(0.004, 0.012, blur);
    return pane * mix(1.0, mix(0.25, 1.0, bars), showBars);
}

vec3 polish(vec3 base) {
    vec3 normal = normalize(v_normal);
    vec3 toEye = normalize(u_eye - v_position);
    float facing = max(dot(normal, toEye), 0.0);
    vec3 reflected = reflect(-toEye, normal);
    // How far the reflection turns across a pixel: the smaller the ball on screen, the more.
    float blur = length(fwidth(reflected));
    // A coloured mirror under glass: the room is reflected in the coating's colour where the
    // surface faces the viewer, and whiter towards the rim, where the glass itself reflects.
    float fresnel = 0.15 + 0.85 * pow(1.0 - facing, 3.0);
    vec3 tint = mix(u_diffuse * 1.15 + vec3(0.04), vec3(0.8), fresnel * 0.55);
    vec3 colour = base * 0.7 + room(reflected, blur) * tint * (0.6 + 0.4 * fresnel);
    // The room's light keeps the coating's colour all round, the side facing the rug too.
    colour += u_diffuse * (0.2 + 0.4 * room(normal, 0.5 * blur));
    // The window: a soft, nearly white light, in the glass's tint only at its fringe.
    colour += mix(tint, vec3(1.0), 0.7) * (1.4 * window(reflected, blur));
    for (int i = 0; i < u_lightCount; ++i) {
        vec4 light = u_lightVectors[i];
        vec3 toLight = light.xyz;
        float strength = 1.0;
        if (light.w > 0.5) {
            toLight = light.xyz - v_position;
            float distance = length(toLight);
            toLight /= max(distance, 1e-4);
            strength = 1.0 / (u_attenuation.x +
                              distance * (u_attenuation.y + distance * u_attenuation.z));
        }
        // A light behind the surface (a lamp inside its lantern) leaves no highlight.
        if (dot(normal, toLight) <= 0.0)
            continue;
        float highlight = max(dot(normal, normalize(toLight + toEye)), 0.0);
        colour += u_specular * u_lightColors[i] * (pow(highlight, u_shininess) * strength);
        // A lantern nearby shows as a soft glint of its colour.
        if (light.w > 0.5)
            colour += u_lightColors[i] * (0.9 * strength * pow(max(dot(reflected, toLight), 0.0), 24.0));
    }
    return colour;
}
#endif

out vec4 fragColor;

void main() {
#ifdef TEXTURED
    vec4 texel = texture(u_texture, v_texCoord);
    vec4 color = v_color * texel;
#ifdef ALPHA_TEST
    if (color.a < 1.0 / 255.0)
        discard;
#endif
    // Premultiplied: the added light cannot exceed the coverage.
    fragColor = vec4(min(color.rgb + v_spill * color.a, vec3(color.a)), color.a);
#else
    vec3 color = v_color.rgb;
#ifdef GLASS
    color = polish(color);
#endif
    fragColor = vec4(min(color + v_spill, vec3(1.0)), v_color.a);
#endif
}

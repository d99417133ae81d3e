#version 330 core
// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Lit material, worked out per vertex in the scene frame: emissive + ambient + the
// directional light and up to eight point lights (diffuse with a soft wrap, Blinn-Phong
// specular). Per-fragment lighting doubled the cost under 4x MSAA on a software
// rasteriser and the meshes are dense enough not to need it.
//
// The lanterns' lights are saturated colours and the needles a deep green: diffuse alone
// (light times material) would leave a red lantern no trace on the branches around it.
// A share of each point light's colour is therefore reflected whatever the surface's own
// colour (v_spill, added after the texture), so every lantern tints what is near it. It is
// lifted towards white a little, as light is, so a red lamp on green needles reads as a
// warm glow and not as a brown stain.
//
// The sky: a cool light from above that reaches the upper surfaces most, as the crown
// shades what lies below it; it keeps the top of the tree readable over a dark desktop. It
// is reflected in the surface's own colour, and its texture's. Only the textured, matt
// surfaces take it: the lanterns' glass shows its own glow, and polished
// surfaces reflect their room instead.
//
// Plain surfaces (a lantern's glass panels) mirror the room faintly, most at grazing
// angles: see `kSheen`.
//
// GLASS (baubles, the lanterns' brass): the diffuse light stays per vertex; highlights and
// the reflection of the room are worked out per fragment from v_position and v_normal.

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_texCoord;

const int kMaxLights = 8;
const vec3 kSheen = vec3(0.30, 0.33, 0.40); // the room's light as a dark polish mirrors it

uniform mat4 u_mvp;
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
uniform vec3 u_eye; // the camera's position, scene frame

// xyz: towards the light for a directional light (w = 0), the light's position for a
// point light (w = 1).
uniform vec4 u_lightVectors[kMaxLights];
uniform vec3 u_lightColors[kMaxLights];
uniform int u_lightCount;
uniform vec3 u_attenuation; // constant, linear, quadratic terms of the point lights
uniform float u_wrap;       // how far diffuse light wraps past the terminator, 0..1
uniform float u_ambientLight;
uniform float u_lightSpill; // share of a point light reflected regardless of colour
uniform vec3 u_sky;         // the sky's colour and strength
uniform vec2 u_skyReach;    // heights (y) where the sky's light begins and is full

uniform vec3 u_diffuse;
uniform vec3 u_ambient;
uniform vec3 u_emissive;
uniform vec3 u_specular;
uniform float u_shininess;
uniform bool u_hasSpecular;
uniform bool u_twoSided; // open surfaces are lit on the side the camera sees

out vec4 v_color;
out vec3 v_spill;
out vec2 v_texCoord;
#ifdef GLASS
out vec3 v_position;
out vec3 v_normal;
#endif

void main() {
    vec3 position = (u_model * vec4(a_position, 1.0)).xyz;
    vec3 normal = normalize(u_normalMatrix * a_normal);
    vec3 toEye = normalize(u_eye - position);
    if (u_twoSided && dot(normal, toEye) < 0.0)
        normal = -normal;

    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
    vec3 spill = vec3(0.0);
    for (int i = 0; i < u_lightCount; ++i) {
        vec4 light = u_lightVectors[i];
        vec3 toLight = light.xyz;
        float strength = 1.0;
        if (light.w > 0.5) {
            toLight = light.xyz - position;
            float distance = length(toLight);
            toLight /= max(distance, 1e-4);
            strength = 1.0 / (u_attenuation.x + distance * (u_attenuation.y +
                                                              distance * u_attenuation.z));
        }
        float facing = dot(normal, toLight);
        float lambert = max((facing + u_wrap) / (1.0 + u_wrap), 0.0);
        diffuse += u_lightColors[i] * (lambert * strength);
        if (light.w > 0.5)
            spill += u_lightColors[i] * (lambert * strength);
#ifndef GLASS
        if (u_hasSpecular && facing > 0.0) {
            float highlight = max(dot(normal, normalize(toLight + toEye)), 0.0);
            specular += u_lightColors[i] * (pow(highlight, u_shininess) * strength);
        }
#endif
    }

    vec3 lit = u_emissive + u_ambient * u_ambientLight + u_diffuse * diffuse +
               u_specular * specular;
#ifdef TEXTURED
    // The sky: light from above that the tree's own crown shades from everything below it,
    // so it falls most on the highest surfaces and on those facing up. Up is -y.
    float skyward = clamp(0.5 - 0.5 * normal.y, 0.0, 1.0);
    float exposure = clamp((u_skyReach.x - position.y) / (u_skyReach.x - u_skyReach.y), 0.0, 1.0);
    lit += u_diffuse * u_sky * (exposure * exposure * (0.5 + 0.5 * skyward));
#endif
#if !defined(TEXTURED) && !defined(GLASS)
    // Sheen: dark glass and black lacquer still mirror the room where they turn away from
    // the viewer, so an unlit lantern's panels show their form and edges over a dark
    // desktop. A glowing surface drowns it: it fades as the glow rises.
    float grazing = 1.0 - max(dot(normal, toEye), 0.0);
    float glow = max(u_emissive.r, max(u_emissive.g, u_emissive.b));
    lit += kSheen * ((0.15 + 0.85 * grazing * grazing) * (1.0 - glow));
#endif
    v_color = vec4(min(lit, vec3(1.0)), 1.0);
    spill *= u_lightSpill;
    // The lift towards white is a fixed share of the light's sum, so the spill stays a linear
    // function of the lamps' colours: a blinking frame is a weighted sum of lit frames.
    v_spill = min(spill * 0.8 + vec3(dot(spill, vec3(0.12))), vec3(1.0));
    v_texCoord = a_texCoord;
#ifdef GLASS
    v_position = position;
    v_normal = normal;
#endif
    gl_Position = u_mvp * vec4(a_position, 1.0);
}

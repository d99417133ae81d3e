#version 330 core
// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A square facing the camera around a glowing object, drawn as a strip of four vertices
// with no vertex buffer. It is pulled towards the viewer so that the object itself and
// what lies just behind it glow, while whatever stands in front hides the halo.

uniform mat4 u_viewProjection;
uniform vec3 u_centre; // scene frame
uniform vec3 u_right;  // the camera's right and up axes, scene frame
uniform vec3 u_up;
uniform vec3 u_eye;
uniform float u_radius;

out vec2 v_corner;

void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
    v_corner = corner;
    vec3 centre = u_centre + normalize(u_eye - u_centre) * (u_radius * 0.45);
    vec3 position = centre + (u_right * corner.x + u_up * corner.y) * u_radius;
    gl_Position = u_viewProjection * vec4(position, 1.0);
}

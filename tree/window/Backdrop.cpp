// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Backdrop.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

namespace yelkora {

namespace {

// One triangle over the whole viewport. A texture made from an image keeps the image's top
// row first, so the window's top row samples t = 0.
constexpr char kVertex[] = R"(#version 330 core
out vec2 uv;
void main() {
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    uv = vec2(corner.x, 1.0 - corner.y);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr char kFragment[] = R"(#version 330 core
in vec2 uv;
uniform sampler2D picture;
out vec4 colour;
void main() {
    colour = vec4(texture(picture, uv).rgb, 1.0);
}
)";

} // namespace

Backdrop::Backdrop() = default;

Backdrop::~Backdrop() = default;

bool Backdrop::buildProgram() {
    if (m_program)
        return true;
    m_program = std::make_unique<QOpenGLShaderProgram>();
    // Cacheable like the renderer's programs (ShaderPrograms.cpp): compiling GLSL would
    // build the compiler's library of built-in functions, megabytes kept to the end.
    if (!m_program->addCacheableShaderFromSourceCode(QOpenGLShader::Vertex, kVertex) ||
        !m_program->addCacheableShaderFromSourceCode(QOpenGLShader::Fragment, kFragment) ||
        !m_program->link()) {
        qWarning("yelkora: the desktop picture cannot be drawn under the tree: %s",
                 qPrintable(m_program->log()));
        m_program.reset();
        return false;
    }
    return true;
}

void Backdrop::setPicture(const QImage& picture) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return;
    QOpenGLExtraFunctions& gl = *context->extraFunctions();
    if (picture.isNull() || !buildProgram()) {
        if (m_texture)
            gl.glDeleteTextures(1, &m_texture);
        m_texture = 0;
        return;
    }
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    if (!m_texture) {
        gl.glGenTextures(1, &m_texture);
        m_textureSize = QSize();
    }
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, m_texture);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba.bytesPerLine() / 4);
    // Rows go up in the image's order: the image's top row is t = 0.
    if (rgba.size() == m_textureSize) {
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rgba.width(), rgba.height(), GL_RGBA,
                           GL_UNSIGNED_BYTE, rgba.constBits());
    } else {
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba.width(), rgba.height(), 0, GL_RGBA,
                        GL_UNSIGNED_BYTE, rgba.constBits());
        // Sampled pixel for pixel: one level, no filtering between pixels.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        m_textureSize = rgba.size();
    }
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
}

void Backdrop::drawUnder(QOpenGLExtraFunctions& gl, const std::vector<QRect>& areas) {
    if (!m_texture || !m_program)
        return;
    if (!m_vao)
        gl.glGenVertexArrays(1, &m_vao);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glEnable(GL_BLEND);
    // Under what is there: the frame's own alpha says how much of the picture it hides.
    gl.glBlendFuncSeparate(GL_ONE_MINUS_DST_ALPHA, GL_ONE, GL_ONE, GL_ZERO);
    m_program->bind();
    m_program->setUniformValue("picture", 0);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, m_texture);
    gl.glBindVertexArray(m_vao);
    if (areas.empty()) {
        gl.glDrawArrays(GL_TRIANGLES, 0, 3);
    } else {
        gl.glEnable(GL_SCISSOR_TEST);
        for (const QRect& area : areas) {
            gl.glScissor(area.x(), area.y(), area.width(), area.height());
            gl.glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        gl.glDisable(GL_SCISSOR_TEST);
    }
    gl.glBindVertexArray(0);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    m_program->release();
    gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.glDisable(GL_BLEND);
}

void Backdrop::release() {
    if (QOpenGLContext* context = QOpenGLContext::currentContext()) {
        QOpenGLExtraFunctions& gl = *context->extraFunctions();
        if (m_vao)
            gl.glDeleteVertexArrays(1, &m_vao);
        if (m_texture)
            gl.glDeleteTextures(1, &m_texture);
    }
    m_vao = 0;
    m_texture = 0;
    m_program.reset();
}

} // namespace yelkora

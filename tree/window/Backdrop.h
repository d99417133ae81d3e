// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A copy of the desktop's background picture under the tree window, for desktops without a
// compositor. There the X server shows the window's colour channels as they are and ignores
// their alpha, so the window is cut to the drawn pixels, and its half-transparent edge
// pixels are blended here over the part of the wallpaper they cover, as desktop widgets have
// long done. Without a copy they would show over black.
//
// Everything runs with the window's OpenGL context current.
#pragma once

#include <memory>
#include <QImage>
#include <QOpenGLShaderProgram>
#include <QRect>
#include <QSize>
#include <vector>

class QOpenGLExtraFunctions;

namespace yelkora {

class Backdrop {
public:
    Backdrop();
    ~Backdrop();
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;

    // The picture beneath the window, top row first, of the window's size; a null image
    // drops it.
    void setPicture(const QImage& picture);
    bool hasPicture() const { return m_texture != 0; }

    // Puts the picture under the premultiplied frame already in the bound framebuffer, over
    // the whole viewport or only `areas` of it (pixels from the bottom left, as OpenGL counts
    // them): each pixel becomes frame + (1 - frame alpha) x picture, opaque.
    void drawUnder(QOpenGLExtraFunctions& gl, const std::vector<QRect>& areas = {});

    // Frees the OpenGL objects; the context must be current. Whatever is not freed goes
    // with the context.
    void release();

private:
    bool buildProgram();

    std::unique_ptr<QOpenGLShaderProgram> m_program;
    unsigned m_texture = 0; // none while there is no picture
    QSize m_textureSize;
    unsigned m_vao = 0;
};

} // namespace yelkora

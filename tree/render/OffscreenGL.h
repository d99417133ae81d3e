// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// An OpenGL 3.3 core context current on an offscreen surface, for drawing the scene
// without a window (the snapshot and the benchmark).
#pragma once

#include <QOffscreenSurface>
#include <QOpenGLContext>

namespace yelkora {

class OffscreenGL {
public:
    // False when the display offers no OpenGL 3.3 core context.
    bool makeCurrent();
    void doneCurrent() { m_context.doneCurrent(); }
    QOpenGLContext& context() { return m_context; }

private:
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
};

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Shows parts of an OpenGL window's back buffer on the X server, without a swap
// (GLX_MESA_copy_sub_buffer). On a software rasteriser a swap is a copy of the whole window
// to the server, a cost that grows with the window however little has changed; a copy of
// the changed parts costs by their size. The back buffer keeps what it holds, so a window
// that knows what it last showed can draw just the changes into it. The copies never ask
// the window's size: a window that changes size has to be swapped once before they serve.
//
// Everything runs with the window's context current.
#pragma once

#include <QRect>

class QOpenGLContext;

namespace yelkora {

class SubBufferCopy {
public:
    // Looks for the copy in `context`, which must be current on its window: available()
    // tells whether it was found (GLX with the extension; not EGL, not another platform).
    void resolve(QOpenGLContext* context);
    bool available() const { return m_copy != nullptr; }

    // Shows `area` of the current window's back buffer, in pixels from the bottom left as
    // OpenGL counts them; nothing when unavailable.
    void copy(const QRect& area) const;

private:
    void (*m_copy)() = nullptr; // glXCopySubBufferMESA
};

} // namespace yelkora

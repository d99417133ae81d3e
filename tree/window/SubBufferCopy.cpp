// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SubBufferCopy.h"

#include <cstring>
#include <QOpenGLContext>
// After Qt's headers: Xlib's macros would spoil them.
#include <GL/glx.h>
#include <GL/glxext.h>

namespace yelkora {

namespace {

// Finds `name` only as a whole space-separated word of `list`; a null list finds nothing. For
// example, "copy" in "copy_sub copy" skips the first match, followed by '_', and accepts the
// second.
bool hasExtension(const char* list, const char* name) {
    const std::size_t length = std::strlen(name);
    for (const char* at = list; at && (at = std::strstr(at, name)) != nullptr; at += length) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends)
            return true;
    }
    return false;
}

} // namespace

void SubBufferCopy::resolve(QOpenGLContext* context) {
    // Cleared first, so a failed lookup leaves the copy unavailable instead of keeping an earlier
    // context's.
    m_copy = nullptr;
    // Only a GLX context is current through glXGetCurrentContext (an EGL one is not).
    auto* glx = context ? context->nativeInterface<QNativeInterface::QGLXContext>() : nullptr;
    if (!glx || glXGetCurrentContext() != glx->nativeContext())
        return;
    Display* display = glXGetCurrentDisplay();
    int screen = 0;
    // Extension lists are per screen, so the context's own screen is asked.
    if (!display || glXQueryContext(display, glx->nativeContext(), GLX_SCREEN, &screen) != Success)
        return;
    if (!hasExtension(glXQueryExtensionsString(display, screen), "GLX_MESA_copy_sub_buffer"))
        return;
    // Kept untyped here; copy() casts it to its real signature.
    m_copy = glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA"));
}

void SubBufferCopy::copy(const QRect& area) const {
    if (!m_copy || area.isEmpty())
        return;
    // Acts on the display and drawable current at call time, not those seen by resolve().
    reinterpret_cast<PFNGLXCOPYSUBBUFFERMESAPROC>(m_copy)(glXGetCurrentDisplay(),
                                                          glXGetCurrentDrawable(), area.x(),
                                                          area.y(), area.width(), area.height());
}

} // namespace yelkora

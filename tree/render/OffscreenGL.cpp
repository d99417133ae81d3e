// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "OffscreenGL.h"

namespace yelkora {

bool OffscreenGL::makeCurrent() {
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    // The surface and the context get the same format, so the context can be made current on that
    // surface.
    m_surface.setFormat(format);
    m_surface.create();
    m_context.setFormat(format);
    // Creation can yield an older version than requested, so the version is checked; the chain
    // stops before makeCurrent if either test fails.
    return m_context.create() && m_context.format().version() >= qMakePair(3, 3) &&
           m_context.makeCurrent(&m_surface);
}

} // namespace yelkora

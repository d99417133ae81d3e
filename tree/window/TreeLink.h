// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What the settings window changes on the tree window: its scene, size, place, stacking,
// its own fade-in and its close. The tree window implements this; the settings window's
// handlers are written against it, so they can be exercised without OpenGL.
#pragma once

#include "SceneModel.h"

#include <QRect>

namespace yelkora {

class TreeLink {
public:
    virtual ~TreeLink() = default;

    virtual Scene& scene() = 0;
    // Asks for one redraw of the viewport (coalesced with any other pending request).
    virtual void Viewport3D1Repaint() = 0;
    // The turning speed (RotationStep) has changed: a still tree that stopped its ticks
    // starts them again.
    virtual void speedChanged() {}

    // The window's place and size in device pixels (the drawn area, no frame).
    virtual QRect treeGeometry() const = 0;
    virtual void setTreeGeometry(const QRect& geometry) = 0;

    virtual bool stayOnTop() const = 0;
    virtual void setStayOnTop(bool onTop) = 0;

    // The tree's own fade-in at start (poyavlenie).
    virtual bool fadeInRunning() const = 0;
    virtual void stopFadeIn() = 0;

    // Closes the tree window: the settings are saved and the program ends.
    virtual void closeTree() = 0;
};

} // namespace yelkora

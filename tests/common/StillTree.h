// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A tree for the settings panel to talk to that does nothing but keep its place: for suites
// about where the panel goes, not about what it changes.
#pragma once

#include "SceneModel.h"
#include "TreeLink.h"

#include <memory>
#include <QRect>

namespace yelkora::test {

class StillTree : public TreeLink {
public:
    std::unique_ptr<Scene> model = Scene::declared();
    QRect geometry{690, 0, 540, 540};
    Scene& scene() override { return *model; }
    void Viewport3D1Repaint() override {}
    QRect treeGeometry() const override { return geometry; }
    void setTreeGeometry(const QRect& g) override { geometry = g; }
    bool stayOnTop() const override { return true; }
    void setStayOnTop(bool) override {}
    bool fadeInRunning() const override { return false; }
    void stopFadeIn() override {}
    void closeTree() override {}
};

} // namespace yelkora::test

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// How the tree moves, as plain functions of the scene: turning with the satellites carried
// around the axis, the hand turn, and where the windows may be placed. No window, no timer:
// the tree window calls these from its handlers.
#pragma once

#include "SceneModel.h"

#include <array>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

namespace yelkora {

// A point's place around the tree's axis in the x-z plane: theta in degrees from +x towards
// +z in [0, 360), r its distance from the axis.
struct PolarPlace {
    double theta = 0.0;
    double r = 0.0;
};

// theta and r of (x, z); a point on the axis itself gets theta 0.
PolarPlace polarPlace(double x, double z);

class TreeMotion {
public:
    // The satellites carried around the tree: the eight lanterns and the dog, Model3D10 to
    // Model3D18, in that order.
    static constexpr int OrbitCount = 9;

    // Captures the trunk's declared turning angle and the satellites' polar places. The scene
    // must be the declared one, not yet turned.
    explicit TreeMotion(Scene& scene);

    double startAngle() const { return m_startAngle; }
    const std::array<PolarPlace, OrbitCount>& rPosition() const { return m_rPosition; }
    // Refills rPosition() from the satellites' current X and Z.
    void CalculateRPosition();

    // The rotation tick's step: the tree turns only for a non-zero step, the satellites are
    // placed afresh every time.
    void rotationTick(float rotationStep);
    // A wheel turn over the tree: delta / 15 degrees (120 per notch gives 8 degrees).
    void wheel(int delta);
    // Turns the tree by `step` degrees (even 0) and places the satellites.
    void turn(double step);

private:
    void turnAxisModels(double step);
    void placeSatellites();

    Scene& m_scene;
    std::array<Model*, 6> m_turnAboutY{}; // Model3D1-4, Model3D19, Model3D20
    std::array<Model*, 5> m_turnAboutZ{}; // Model3D5-9, upright through their X turn
    std::array<Model*, OrbitCount> m_satellites{};
    double m_startAngle = 0.0;
    std::array<PolarPlace, OrbitCount> m_rPosition{};
};

// Turns every part of the tree to the trunk's (Model3D1) Y angle, as after restoring a
// stored angle: Y of Model3D2-4, Model3D19, Model3D20 and Z of Model3D5-9.
void rotate(Scene& scene);

// The screen that holds `point`, or the one nearest to it when it lies on none. A screen
// holds its pixels from its left and top edges up to, not including, its right and bottom
// edges, so a point on the edge two screens share belongs to the one it starts; among equally
// near screens the first listed (the primary) wins. An empty rectangle when none is listed.
QRect screenHolding(const QPointF& point, const QList<QRect>& screens);

// Where a released window goes so that at least half of it stays on the screen that holds
// its centre; `window` is its current frame. A window dragged onto another monitor is
// measured against that monitor, and one off every screen comes back to the nearest. A
// window that needs no correction, or with no screen known, keeps its place.
QPoint keepHalfOnScreen(const QRect& window, const QList<QRect>& screens);

// Where the settings panel opens for a press at `cursor` (global pixels): its top-left at
// the pointer, pulled up from the bottom edge and in from the left and right edges of the
// screen under the pointer (the right edge winning on a screen narrower than the panel).
// The top edge is not enforced.
QPoint settingsPanelPlace(const QPoint& cursor, const QSize& panel, const QList<QRect>& screens);

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TreeMotion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <QRectF>

namespace yelkora {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDogFacing = 175.0; // the dog turns its side to the viewer, not its back

// Q_ASSERT_X only checks in debug builds; a release build returns null for a missing name.
Model* requireModel(Scene& scene, const QString& name) {
    Model* model = scene.model(name);
    Q_ASSERT_X(model, "TreeMotion", qPrintable(name));
    return model;
}

// How far `point` lies outside `screen` (0 inside or on its edge), squared.
double squaredDistance(const QPointF& point, const QRect& screen) {
    // Each axis takes the larger of the two gaps, or 0 when the point lies between the edges. With
    // x from 0 to 1920, a point at 2000 gives dx 80 and one at 1920 gives 0.
    const double dx =
        std::max({screen.x() - point.x(), 0.0, point.x() - (screen.x() + screen.width())});
    const double dy =
        std::max({screen.y() - point.y(), 0.0, point.y() - (screen.y() + screen.height())});
    return dx * dx + dy * dy;
}

} // namespace

PolarPlace polarPlace(double x, double z) {
    PolarPlace place;
    place.r = std::sqrt(x * x + z * z);
    // The origin keeps theta 0, so z / x is never 0 / 0.
    if (x == 0.0 && z == 0.0)
        return place;
    // On the z axis |z / x| is infinite and atan gives 90, which the rules below turn into
    // 90 or 270 as they should.
    const double a = std::atan(std::fabs(z / x)) * 180.0 / kPi;
    // Later rules override earlier ones where the axes make them overlap.
    if (x >= 0.0 && z >= 0.0)
        place.theta = a;
    // (-1, -1) gives a = 45 and theta 225. (0, -2) gives a = 90 and, through the rule below, 270.
    if (x < 0.0 && z <= 0.0)
        place.theta = 180.0 + a;
    if (x >= 0.0 && z < 0.0)
        place.theta = 360.0 - a;
    if (x <= 0.0 && z > 0.0)
        place.theta = 180.0 - a;
    return place;
}

TreeMotion::TreeMotion(Scene& scene) : m_scene(scene) {
    const char* const aboutY[] = {"Model3D1", "Model3D2",  "Model3D3",
                                  "Model3D4", "Model3D19", "Model3D20"};
    for (std::size_t i = 0; i < m_turnAboutY.size(); ++i)
        m_turnAboutY[i] = requireModel(scene, QString::fromLatin1(aboutY[i]));
    // The names come from the index: i + 5 gives Model3D5 to Model3D9, and "Model3D1" followed by
    // i gives Model3D10 to Model3D18.
    for (std::size_t i = 0; i < m_turnAboutZ.size(); ++i)
        m_turnAboutZ[i] = requireModel(scene, QStringLiteral("Model3D%1").arg(i + 5));
    for (std::size_t i = 0; i < m_satellites.size(); ++i)
        m_satellites[i] = requireModel(scene, QStringLiteral("Model3D1%1").arg(i));
    // The trunk's Y at this moment is the zero point for placeSatellites. The polar places are
    // read from the satellites' positions before anything turns.
    m_startAngle = m_turnAboutY[0]->rotationY();
    CalculateRPosition();
}

void TreeMotion::CalculateRPosition() {
    for (std::size_t i = 0; i < m_satellites.size(); ++i) {
        const QVector3D& p = m_satellites[i]->position;
        m_rPosition[i] = polarPlace(p.x(), p.z());
    }
}

void TreeMotion::rotationTick(float rotationStep) {
    if (static_cast<double>(rotationStep) != 0.0)
        turnAxisModels(rotationStep);
    placeSatellites();
}

void TreeMotion::wheel(int delta) {
    // The delta is divided as a double: 120 gives 8 degrees, -120 gives -8, and 7 gives about
    // 0.47.
    turn(delta / 15.0);
}

void TreeMotion::turn(double step) {
    turnAxisModels(step);
    placeSatellites();
}

void TreeMotion::turnAxisModels(double step) {
    for (Model* model : m_turnAboutY)
        model->setRotationY(static_cast<double>(model->rotationY()) + step);
    for (Model* model : m_turnAboutZ)
        model->setRotationZ(static_cast<double>(model->rotationZ()) + step);
}

void TreeMotion::placeSatellites() {
    // This is a difference of two reduced angles and can be negative. A start of 350 with the
    // trunk now at 10 gives -340, the same direction as +20 for cos, sin and the Y setter.
    const double turned = static_cast<double>(m_turnAboutY[0]->rotationY()) - m_startAngle;
    for (std::size_t i = 0; i < m_satellites.size(); ++i) {
        Model* satellite = m_satellites[i];
        // Each satellite keeps its radius and its y and moves to its captured angle plus the turn.
        // Its Y turn is replaced, not added to.
        const double phi = turned + m_rPosition[i].theta;
        const double radians = phi * kPi / 180.0;
        // Facing along its new direction keeps each satellite's side to the axis unchanged.
        satellite->setRotationY(phi);
        satellite->position.setX(static_cast<float>(m_rPosition[i].r * std::cos(radians)));
        satellite->position.setZ(static_cast<float>(m_rPosition[i].r * std::sin(radians)));
    }
    // The dog is the last satellite (Model3D18); after taking phi like the others, it turns a
    // further 175 degrees.
    Model* dog = m_satellites.back();
    dog->setRotationY(static_cast<double>(dog->rotationY()) + kDogFacing);
}

// Unlike the constructor, this skips missing models instead of asserting.
void rotate(Scene& scene) {
    const Model* trunk = scene.model(QStringLiteral("Model3D1"));
    if (!trunk)
        return;
    const float angle = trunk->rotationY();
    for (const char* name : {"Model3D2", "Model3D3", "Model3D4", "Model3D19", "Model3D20"}) {
        if (Model* model = scene.model(QString::fromLatin1(name)))
            model->setRotationY(angle);
    }
    for (int i = 5; i <= 9; ++i) {
        if (Model* model = scene.model(QStringLiteral("Model3D%1").arg(i)))
            model->setRotationZ(angle);
    }
}

QRect screenHolding(const QPointF& point, const QList<QRect>& screens) {
    // The test is half-open: x = 1920 belongs to a screen starting at 1920, not to one ending
    // there.
    for (const QRect& screen : screens) {
        if (point.x() >= screen.x() && point.x() < screen.x() + screen.width() &&
            point.y() >= screen.y() && point.y() < screen.y() + screen.height())
            return screen;
    }
    QRect nearest;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const QRect& screen : screens) {
        const double distance = squaredDistance(point, screen);
        // Strict less-than keeps the first of equally near screens. With no screens, nearest stays
        // a default, empty QRect.
        if (distance < nearestDistance) {
            nearest = screen;
            nearestDistance = distance;
        }
    }
    return nearest;
}

QPoint keepHalfOnScreen(const QRect& window, const QList<QRect>& screens) {
    // A QRectF centre keeps the half pixel: a 101-wide window at x 0 has its centre at 50.5.
    const QRect screen = screenHolding(QRectF(window).center(), screens);
    if (screen.isEmpty())
        return window.topLeft();
    // Half sizes round half to even: width 101 gives 50, and 103 gives 52.
    const int hw = roundHalfEven(window.width() / 2.0);
    const int hh = roundHalfEven(window.height() / 2.0);
    const int screenRight = screen.x() + screen.width();
    const int screenBottom = screen.y() + screen.height();
    int left = window.x();
    int top = window.y();
    // left stays within [screen.x() - hw, screenRight - hw], and top likewise. On a screen from 0
    // to 1920 with hw 200, left stays between -200 and 1720.
    if (left < screen.x() - hw)
        left = screen.x() - hw;
    if (left > screenRight - hw)
        left = screenRight - hw;
    if (top < screen.y() - hh)
        top = screen.y() - hh;
    if (top > screenBottom - hh)
        top = screenBottom - hh;
    return {left, top};
}

QPoint settingsPanelPlace(const QPoint& cursor, const QSize& panel, const QList<QRect>& screens) {
    const QRect screen = screenHolding(cursor, screens);
    if (screen.isEmpty())
        return cursor;
    const int screenRight = screen.x() + screen.width();
    const int screenBottom = screen.y() + screen.height();
    int top = cursor.y();
    int left = cursor.x();
    // A press at y 1000 with a 300-high panel on a screen ending at 1080 gives top 780. A panel
    // taller than the screen ends up above the screen's top.
    if (top + panel.height() > screenBottom)
        top = screenBottom - panel.height();
    if (left < screen.x())
        left = screen.x();
    if (left + panel.width() > screenRight)
        left = screenRight - panel.width();
    return {left, top};
}

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SceneModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace yelkora {

namespace {

constexpr float kInverse360 = 1.0f / 360.0f; // single precision, as the scene objects use it
constexpr std::size_t kMaxLightsPerSurface = 8;

// qA(t) = (sin(t/2) * A, cos(t/2)) for a unit axis A, in double for the product below.
struct Quat {
    double w, x, y, z;
};

Quat axisTurn(double degrees, int axis) {
    const double half = degrees * std::numbers::pi / 360.0;
    Quat q{std::cos(half), 0.0, 0.0, 0.0};
    const double s = std::sin(half);
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = s;
    return q;
}

Quat operator*(const Quat& a, const Quat& b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
            a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

int channel(Argb colour, int shift) {
    return static_cast<int>((colour >> shift) & 0xFFu);
}

} // namespace

float reduceAngle(double degrees) {
    // The angle properties are single precision, so the value arrives as a float first.
    const double v = static_cast<float>(degrees);
    double reduced = v - std::trunc(v * static_cast<double>(kInverse360)) * 360.0;
    if (reduced < 0.0)
        reduced += 360.0;
    const float stored = static_cast<float>(reduced);
    // A value a hair below 360 (or a hair below 0, plus 360) can round up to exactly 360 in
    // single precision; that is the same turn as 0 and keeps the range half-open.
    return stored >= 360.0f ? 0.0f : stored;
}

int roundHalfEven(double value) {
    const double floor = std::floor(value);
    const double fraction = value - floor;
    double result = floor;
    if (fraction > 0.5)
        result = floor + 1.0;
    else if (fraction == 0.5)
        result = std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
    return static_cast<int>(result);
}

// --- Object3D ---------------------------------------------------------------------------

void Object3D::setRotationAngle(const QVector3D& degrees) {
    setRotationX(degrees.x());
    setRotationY(degrees.y());
    setRotationZ(degrees.z());
}

QQuaternion Object3D::orientation() const {
    const Quat q =
        axisTurn(m_rotation[0], 0) * axisTurn(m_rotation[1], 1) * axisTurn(m_rotation[2], 2);
    return QQuaternion(static_cast<float>(q.w), static_cast<float>(q.x), static_cast<float>(q.y),
                       static_cast<float>(q.z));
}

QMatrix4x4 Object3D::localToParent() const {
    QMatrix4x4 m;
    m.translate(position);
    m.rotate(orientation());
    m.scale(scale);
    return m;
}

QMatrix4x4 Object3D::localToScene() const {
    return parent ? parent->localToScene() * localToParent() : localToParent();
}

// --- Light ------------------------------------------------------------------------------

QVector3D Light::sceneDirection() const {
    return localToScene().mapVector(QVector3D(0.0f, 0.0f, 1.0f)).normalized();
}

QVector3D Light::scenePosition() const {
    return localToScene().map(QVector3D(0.0f, 0.0f, 0.0f));
}

// --- Camera -----------------------------------------------------------------------------

QMatrix4x4 Camera::viewMatrix() const {
    // The camera looks along its own +z with its own +y pointing down the picture; OpenGL's
    // eye looks along -z with +y up, so flip both after leaving the scene frame.
    QMatrix4x4 flip;
    flip.scale(1.0f, -1.0f, -1.0f);
    return flip * localToScene().inverted();
}

QMatrix4x4 Camera::projectionMatrix(int width, int height) const {
    const float aspect =
        height == 0 ? 1.0f : static_cast<float>(width) / static_cast<float>(height);
    QMatrix4x4 m;
    m.perspective(angleOfView, aspect, nearPlane, farPlane);
    return m;
}

// --- ColorAnimation ---------------------------------------------------------------------

Argb interpolateTruncated(Argb start, Argb stop, double fraction) {
    Argb result = 0;
    for (const int shift : {24, 16, 8, 0}) {
        const int from = channel(start, shift);
        const int to = channel(stop, shift);
        const int value = from + static_cast<int>(std::trunc((to - from) * fraction));
        result |= static_cast<Argb>(std::clamp(value, 0, 255)) << shift;
    }
    return result;
}

Argb ColorAnimation::propertyValue() const {
    if (property == Property::MaterialEmissive)
        return material ? material->emissive : 0;
    return light ? light->color : 0;
}

void ColorAnimation::setPropertyValue(Argb value) {
    if (property == Property::MaterialEmissive) {
        if (material)
            material->emissive = value;
    } else if (light) {
        light->color = value;
    }
}

void ColorAnimation::start(double now) {
    m_running = true;
    m_enabledAt = now;
    m_fromCaptured = false;
}

void ColorAnimation::enable(double now) {
    if (m_enabled)
        return;
    m_enabled = true;
    start(now);
}

void ColorAnimation::disable() {
    if (!m_enabled)
        return;
    m_enabled = false;
    // A finished run has already left its final value; only a running one jumps to the end.
    if (m_running)
        setPropertyValue(stopValue);
    m_running = false;
}

Argb ColorAnimation::fromValue() const {
    return m_fromCaptured ? m_from : (startFromCurrent ? propertyValue() : startValue);
}

Argb ColorAnimation::valueAt(double now) const {
    const double elapsed = now - m_enabledAt;
    if (!m_running || elapsed < delay)
        return propertyValue();
    // The property is left alone during the wait, so until apply() has captured the start
    // colour the property itself still holds the colour it had when the wait ended.
    const Argb from = fromValue();
    const double t = elapsed - delay;
    const double run = autoReverse ? 2.0 * duration : duration;
    if (duration <= 0.0)
        return stopValue;
    if (!loop && t >= run)
        return autoReverse ? from : stopValue;
    double local = std::fmod(t, run);
    if (autoReverse && local > duration)
        local = run - local;
    return interpolateTruncated(from, stopValue, local / duration);
}

void ColorAnimation::apply(double now) {
    if (!m_running || now - m_enabledAt < delay)
        return;
    if (!m_fromCaptured) {
        // Taking the current colour at the first sample after the wait equals taking it the
        // moment the wait ends: nothing writes the property while the animation waits.
        m_from = startFromCurrent ? propertyValue() : startValue;
        m_fromCaptured = true;
    }
    setPropertyValue(valueAt(now));
    const double run = autoReverse ? 2.0 * duration : duration;
    if (!loop && now - m_enabledAt - delay >= run)
        m_running = false;
}

// --- Scene ------------------------------------------------------------------------------

namespace {

template <typename T>
T* findByName(const std::vector<std::unique_ptr<T>>& items, const QString& name) {
    const auto it = std::find_if(items.begin(), items.end(),
                                 [&name](const auto& item) { return item->name == name; });
    return it == items.end() ? nullptr : it->get();
}

} // namespace

Model* Scene::model(const QString& name) {
    return findByName(m_models, name);
}

const Model* Scene::model(const QString& name) const {
    return findByName(m_models, name);
}

Light* Scene::light(const QString& name) {
    return findByName(m_lights, name);
}

Material* Scene::material(const QString& name) {
    return findByName(m_materials, name);
}

ColorAnimation* Scene::animation(const QString& name) {
    return findByName(m_animations, name);
}

std::vector<const Light*> Scene::activeLights() const {
    std::vector<const Light*> active;
    for (const auto& light : m_lights) {
        if (active.size() == kMaxLightsPerSurface)
            break;
        if (light->enabled)
            active.push_back(light.get());
    }
    return active;
}

void Scene::startAnimations(double now) {
    for (const auto& animation : m_animations) {
        if (animation->enabled() && !animation->running())
            animation->start(now);
    }
}

void Scene::applyAnimations(double now) {
    for (const auto& animation : m_animations)
        animation->apply(now);
}

void Scene::setOpacity(double value) {
    m_opacity = static_cast<float>(std::clamp(value, 0.0, 1.0));
}

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The tree scene as plain data: objects with their transforms, lights, materials and
// colour animations. The renderer only reads it; timers and handlers change it.
//
// Convention (kept everywhere in the model): x right, y down, z away from the viewer;
// the floor is y = 6 and up is -y. Angles are degrees; orientation is the intrinsic
// turn about X, then Y, then Z (q = qX * qY * qZ). Stored numbers are single precision.
// Only the camera converts to OpenGL's convention.
#pragma once

#include <cstdint>
#include <memory>
#include <QMatrix4x4>
#include <QQuaternion>
#include <QString>
#include <QVector3D>
#include <vector>

namespace yelkora {

// 32-bit ARGB, alpha in the top byte (0xAARRGGBB).
using Argb = std::uint32_t;

// Brings an angle into [0, 360) the way the scene objects do after every change:
// v - trunc(v * (1/360)) * 360, plus 360 when negative, stored as float.
float reduceAngle(double degrees);

// Round to nearest, halves to the even neighbour (540.5 -> 540, 541.5 -> 542).
int roundHalfEven(double value);

class Object3D {
public:
    QString name;
    QVector3D position;
    QVector3D scale{1.0f, 1.0f, 1.0f};
    bool visible = true;
    Object3D* parent = nullptr; // null: child of the viewport

    float rotationX() const { return m_rotation[0]; }
    float rotationY() const { return m_rotation[1]; }
    float rotationZ() const { return m_rotation[2]; }
    QVector3D rotationAngle() const { return {m_rotation[0], m_rotation[1], m_rotation[2]}; }
    // Each setter reduces into [0, 360).
    void setRotationX(double degrees) { m_rotation[0] = reduceAngle(degrees); }
    void setRotationY(double degrees) { m_rotation[1] = reduceAngle(degrees); }
    void setRotationZ(double degrees) { m_rotation[2] = reduceAngle(degrees); }
    void setRotationAngle(const QVector3D& degrees);

    // q = qX * qY * qZ, each qA(t) = (sin(t/2) * A, cos(t/2)).
    QQuaternion orientation() const;
    // p -> R(q) (scale * p) + position, in the parent's frame.
    QMatrix4x4 localToParent() const;
    // Up the parent chain to the viewport (scene) frame.
    QMatrix4x4 localToScene() const;

private:
    float m_rotation[3] = {0.0f, 0.0f, 0.0f};
};

class Material {
public:
    QString name;
    Argb diffuse = 0xFFFFFFFF;
    Argb ambient = 0;
    Argb emissive = 0;
    Argb specular = 0;
    int shininess = 0;
    QString texture; // key of an image in the asset library, empty for none
};

// Geometry as loaded from the assets; shared between models that show the same mesh
// (the eight lanterns). Interleaving is the renderer's business.
struct MeshGeometry {
    QString name;
    std::vector<float> positions; // 3 per vertex, model's own units
    std::vector<float> normals;   // 3 per vertex
    std::vector<float> texCoords; // 2 per vertex
    std::vector<std::uint32_t> indices;
    QString materialInData; // the binding the asset itself carries, empty for none
    // The same surface with fewer triangles, for frames where its detail is finer than a
    // pixel (see DetailLevel.h); null when the asset has no coarse level.
    std::shared_ptr<const MeshGeometry> coarser;
    std::size_t vertexCount() const { return positions.size() / 3; }
    std::size_t triangleCount() const { return indices.size() / 3; }
};

struct ModelMesh {
    std::shared_ptr<const MeshGeometry> geometry;
    Material* material = nullptr; // what the mesh is drawn with; null draws nothing
};

class Model : public Object3D {
public:
    QString asset; // asset file the meshes come from ("Model3D1", "Lantern", ...)
    std::vector<ModelMesh> meshes;
};

enum class LightType { Directional, Point };

class Light : public Object3D {
public:
    LightType type = LightType::Point;
    Argb color = 0xFFFFFFFF;
    bool enabled = true;
    // Directional lights shine along their own +z; point lights sit at their origin.
    QVector3D sceneDirection() const;
    QVector3D scenePosition() const;
};

class Camera : public Object3D {
public:
    float angleOfView = 45.0f; // vertical, degrees
    float nearPlane = 1.0f;
    float farPlane = 1000.0f;
    // Scene frame -> OpenGL eye frame (x right, y up, looking along -z).
    QMatrix4x4 viewMatrix() const;
    // aspect = width / height, 1 when height is 0.
    QMatrix4x4 projectionMatrix(int width, int height) const;
};

// A linear colour animation with delay, auto-reverse and loop. Its value is a pure
// function of the time since it was enabled, so the renderer samples it at draw time.
class ColorAnimation {
public:
    enum class Property { MaterialEmissive, LightColor };

    QString name;
    Property property = Property::MaterialEmissive;
    Material* material = nullptr; // when property is MaterialEmissive
    Light* light = nullptr;       // when property is LightColor
    Argb startValue = 0;
    Argb stopValue = 0;
    double delay = 0.0;    // seconds, waited once per start
    double duration = 2.0; // seconds, one way
    bool autoReverse = true;
    bool loop = true;
    bool startFromCurrent = false;

    // The Enabled property. An enabled animation runs once the scene's animations have
    // started (startAnimations) or, when enabled later, from the moment it is enabled.
    bool enabled() const { return m_enabled; }
    // Started and not yet at the end of a non-looping run (the delay counts as running).
    bool running() const { return m_running; }
    // Starts afresh at time `now` (seconds on the scene clock), delay included, when the
    // animation was disabled; an enabled animation keeps running undisturbed.
    void enable(double now);
    // Stops at once and leaves the property at the stop value.
    void disable();
    // Writes the value for time `now` into the property, if running.
    void apply(double now);
    // The value at `now` given the colour the property held when the wait ended.
    Argb valueAt(double now) const;
    // The colour a run starts from: the start value, or with startFromCurrent the colour
    // the property held when the wait ended (still holds, while it waits).
    Argb fromValue() const;
    // When it was last enabled, seconds on the scene clock: animations enabled together,
    // with the same timing, stay in step.
    double enabledAt() const { return m_enabledAt; }

    Argb propertyValue() const;
    void setPropertyValue(Argb value);

private:
    friend class Scene;
    friend struct SceneBuilder;
    void start(double now);

    bool m_enabled = false;
    bool m_running = false;
    double m_enabledAt = 0.0;
    Argb m_from = 0; // start colour: startValue, or the current value when the wait ends
    bool m_fromCaptured = false;
};

// Per channel: start + trunc((stop - start) * fraction).
Argb interpolateTruncated(Argb start, Argb stop, double fraction);

class Scene {
public:
    // The declared scene: every object, light, material and animation with its declared
    // values, meshes not yet loaded, nothing bound that is bound at creation.
    static std::unique_ptr<Scene> declared();

    Camera camera;

    Model* model(const QString& name);
    const Model* model(const QString& name) const;
    Light* light(const QString& name);
    Material* material(const QString& name);
    ColorAnimation* animation(const QString& name);

    // Drawing order (the declared order of the viewport's children).
    const std::vector<std::unique_ptr<Model>>& models() const { return m_models; }
    // Registration order: Light1, L1, L2, L3, L5, L6, L7, L8, L4.
    const std::vector<std::unique_ptr<Light>>& lights() const { return m_lights; }
    const std::vector<std::unique_ptr<Material>>& materials() const { return m_materials; }
    const std::vector<std::unique_ptr<ColorAnimation>>& animations() const { return m_animations; }
    // The image keys of the textures drawn from their second level on where the meshes are
    // drawn at their coarse level.
    const std::vector<QString>& coarseTextures() const { return m_coarseTextures; }

    // The lights that light a surface: the first eight enabled ones in registration order.
    std::vector<const Light*> activeLights() const;

    // Starts, from time `now`, every enabled animation that is not running yet: the declared
    // ones, as the window finishes loading. Call it once; later starts go through enable().
    void startAnimations(double now);
    // Writes every running animation's value for `now` into its property.
    void applyAnimations(double now);

    // Frame rate the animations are stepped at (60 until the lamps switch is turned on).
    int animationFrameRate = 60;

    // Viewport opacity in [0, 1], single precision; kept within range by the setter.
    float opacity() const { return m_opacity; }
    void setOpacity(double value);

private:
    friend struct SceneBuilder;
    std::vector<std::unique_ptr<Model>> m_models;
    std::vector<std::unique_ptr<Light>> m_lights;
    std::vector<std::unique_ptr<Material>> m_materials;
    std::vector<std::unique_ptr<ColorAnimation>> m_animations;
    std::vector<QString> m_coarseTextures;
    float m_opacity = 1.0f;
};

} // namespace yelkora

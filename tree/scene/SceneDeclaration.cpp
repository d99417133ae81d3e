// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The tree scene as the window declares it. Everything the scene shows is a row here;
// code below only turns rows into objects. Meshes come later from the asset library, and
// the bindings the window makes at creation are not part of the declared state.
#include "SceneModel.h"

#include <array>

namespace yelkora {

namespace {

// A plain aggregate of three floats that the constexpr tables below hold; toVector converts it to
// a QVector3D when a row is built.
struct Vec {
    float x, y, z;
};

struct ObjectRow {
    const char* name;
    const char* asset; // file the meshes come from
    // Translation in the scene frame, since no model row gets a parent. localToParent builds
    // translate * rotate * scale, so a mesh point is scaled first, then turned, then moved here.
    Vec position;
    // Per-axis factors, applied before the turn: for example 5 for Model3D2 to Model3D4, 50 for
    // Model3D5 to Model3D9, and kLanternScale for every lantern.
    Vec scale;
    // Passed to setRotationAngle. orientation() then forms the product qX * qY * qZ of half-angle
    // quaternions in double. With (0, 0, 180), the half-turn about z maps +y to -y, so each
    // lantern hangs upside down.
    Vec angle; // RotationAngle X, Y, Z in degrees
};

// One light. Lookups go by name, but the position in kLights decides which lights a surface gets.
struct LightRow {
    const char* name;
    LightType type;
    const char* parent; // nullptr: the viewport
    // Relative to the parent model's frame, so (0, 0, 0) puts each point light at its lantern's
    // origin; scenePosition maps that origin through localToScene, so the light moves with the
    // lantern.
    Vec position;
    // Gives the direction of a directional light: sceneDirection maps local +z through this turn
    // and normalises it.
    Vec angle;
    Argb color;
    // A disabled light is skipped by activeLights and takes none of the eight slots.
    bool enabled;
};

// One material, found by name both by the bindings that glTF primitives carry and by the C1 to C4
// animations, which drive the emissive colour of LBlue, LGreen, LRed and LYellow.
struct MaterialRow {
    const char* name;
    Argb diffuse;
    Argb ambient;
    Argb emissive;
    Argb specular;
    int shininess;
    const char* texture; // image key, nullptr for none
};

// One colour animation. build() treats target as a material name when property is Emissive, and as
// a light name otherwise.
struct AnimationRow {
    const char* name;
    const char* target; // a material (Emissive) or a light (Color)
    ColorAnimation::Property property;
    Argb start;
    Argb stop;
    // Seconds after start() before the colour moves; until then apply() returns early and leaves
    // the property untouched.
    double delay;
    // With loop false, a run ends after one cycle, which lasts 4 s with the 2 s duration and
    // auto-reverse. After that, apply() clears the running flag and writes nothing more.
    bool loop;
    // When true, the start colour is read from the target itself at the first apply() after the
    // delay, instead of from start.
    bool startFromCurrent;
    bool enabled;
};

// The camera's place, turn and perspective. angleOfView, in degrees, goes to
// QMatrix4x4::perspective as the vertical field of view; nearPlane and farPlane are the clip
// distances.
struct CameraRow {
    Vec position;
    Vec angle;
    float angleOfView;
    float nearPlane;
    float farPlane;
};

// ARGB colours with alpha in the top byte, since interpolateTruncated splits them at shifts 24,
// 16, 8 and 0. claNull has every channel at zero, alpha included, so a fade towards it also fades
// alpha.
constexpr Argb claNull = 0x00000000;
constexpr Argb claWhite = 0xFFFFFFFF;
constexpr Argb claGray = 0xFF808080;
constexpr Argb claSilver = 0xFFC0C0C0;
constexpr Argb claSlategray = 0xFF708090;
constexpr Argb claDarkgreen = 0xFF006400;
constexpr Argb claMaroon = 0xFF800000;
constexpr Argb claBlue = 0xFF0000FF;
constexpr Argb claDarkorange = 0xFFFF8C00;
constexpr Argb claRed = 0xFFFF0000;
constexpr Argb claGreenyellow = 0xFFADFF2F;
constexpr Argb claYellow = 0xFFFFFF00;
constexpr Argb claAqua = 0xFF00FFFF;
constexpr Argb claLime = 0xFF00FF00;
// Serves both as LRed's emissive colour and as C3's start colour, so the first sample of C3
// matches the colour LRed shows before C3 begins.
constexpr Argb lredGlow = 0xFFFF0066;

constexpr auto Directional = LightType::Directional;
constexpr auto Point = LightType::Point;
// Beyond the table, the property chooses the kind of target in build(): Emissive looks up a
// material, and Color looks up a light.
constexpr auto Emissive = ColorAnimation::Property::MaterialEmissive;
constexpr auto Color = ColorAnimation::Property::LightColor;

constexpr Vec kOne{1, 1, 1};
constexpr Vec kLanternScale{0.15f, 0.15f, 0.15f};
// The angle given to the point lights, which take their place and turn from their parent lantern.
constexpr Vec kNoTurn{0, 0, 0};

// clang-format off
constexpr CameraRow kCamera{{0, -6, -25}, {345, 0, 0}, 45, 1, 1000};

// Drawing order.
constexpr std::array kObjects{
    //        name         asset        position               scale                 angle
    ObjectRow{"Model3D1",  "Model3D1",  {   0,    6,     0},   {500, 500, 500},      {180, 250,   0}},
    ObjectRow{"Model3D10", "Lantern",   { 1.3f, 0.7f, -2.45f}, kLanternScale,        {  0,   0, 180}},
    ObjectRow{"Model3D11", "Lantern",   {  -3, 2.3f, -1.2f},   kLanternScale,        {  0,   0, 180}},
    ObjectRow{"Model3D12", "Lantern",   {-1.5f, -2.1f, -0.8f}, kLanternScale,        {  0,   0, 180}},
    ObjectRow{"Model3D14", "Lantern",   { 0.1f, 0.3f,     3},  kLanternScale,        {  0,   0, 180}},
    ObjectRow{"Model3D15", "Lantern",   { 0.4f, -3.8f, 0.7f},  kLanternScale,        {  0,   0, 180}},
    ObjectRow{"Model3D16", "Lantern",   {  -2, 1.8f,     1},   kLanternScale,        {  0,   0, 180}},
    ObjectRow{"Model3D17", "Lantern",   { 2.2f, 1.1f,  1.5f},  kLanternScale,        {  0,   0, 180}},
    ObjectRow{"Model3D2",  "Model3D2",  {   0,    6,     0},   {  5,   5,   5},      {180, 250,   0}},
    ObjectRow{"Model3D3",  "Model3D3",  {   0,    6,     0},   {  5,   5,   5},      {180, 250,   0}},
    ObjectRow{"Model3D4",  "Model3D4",  {   0,    6,     0},   {  5,   5,   5},      {180, 250,   0}},
    ObjectRow{"Model3D5",  "Model3D5",  {   0,    6,     0},   { 50,  50,  50},      { 90,   0, 250}},
    ObjectRow{"Model3D6",  "Model3D6",  {   0,    6,     0},   { 50,  50,  50},      { 90,   0, 250}},
    ObjectRow{"Model3D7",  "Model3D7",  {   0,    6,     0},   { 50,  50,  50},      { 90,   0, 250}},
    ObjectRow{"Model3D8",  "Model3D8",  {   0,    6,     0},   { 50,  50,  50},      { 90,   0, 250}},
    ObjectRow{"Model3D9",  "Model3D9",  {   0,    6,     0},   { 50,  50,  50},      { 90,   0, 250}},
    ObjectRow{"Model3D13", "Lantern",   {   4, 1.4f, -0.3f},   kLanternScale,        {  0,   0, 180}},
    ObjectRow{"Model3D18", "Model3D18", {  -6, 0.8f,    -2},   {0.8f, 0.9f, 0.9f},   {180, 165,   0}},
    ObjectRow{"Model3D19", "Model3D19", {   0,    6,     0},   {  5,   1,   5},      {180,   0,   0}},
    ObjectRow{"Model3D20", "Model3D20", {   0,    6,     0},   {  2,   2,   2},      {180, 250,   0}},
};

// Registration order, which is also the order in which lights are taken for a surface.
constexpr std::array kLights{
    //       name      type         parent       position      angle          color           enabled
    LightRow{"Light1", Directional, nullptr,     {0, -10, 0},  {270, 0, 0},   claWhite,       true},
    LightRow{"L1",     Point,       "Model3D10", {0,   0, 0},  kNoTurn,       claRed,         true},
    LightRow{"L2",     Point,       "Model3D11", {0,   0, 0},  kNoTurn,       claRed,         false},
    LightRow{"L3",     Point,       "Model3D12", {0,   0, 0},  kNoTurn,       claGreenyellow, true},
    LightRow{"L5",     Point,       "Model3D14", {0,   0, 0},  kNoTurn,       claYellow,      true},
    LightRow{"L6",     Point,       "Model3D15", {0,   0, 0},  kNoTurn,       claAqua,        true},
    LightRow{"L7",     Point,       "Model3D16", {0,   0, 0},  kNoTurn,       claAqua,        true},
    LightRow{"L8",     Point,       "Model3D17", {0,   0, 0},  kNoTurn,       claRed,         true},
    LightRow{"L4",     Point,       "Model3D13", {0,   0, 0},  kNoTurn,       claYellow,      true},
};

// A material is created for every row, whether or not any mesh binds it. Lookups take the first
// row with a matching name, so a duplicate name would shadow the later row.
constexpr std::array kMaterials{
    //          name                    diffuse        ambient       emissive  specular      shininess texture
    MaterialRow{"LBlue",                0xFF001543,    claNull,      claAqua,  0xFF595959,   180, nullptr},
    MaterialRow{"LGreen",               0xFF0E4300,    claNull,      claLime,  0xFF595959,   180, nullptr},
    MaterialRow{"LRed",                 0xFF3A0000,    claNull,      lredGlow, 0xFF595959,   180, nullptr},
    MaterialRow{"LYellow",              0xFF383400,    claNull,      claYellow,0xFF595959,   180, nullptr},
    MaterialRow{"LightMaterialSource1", claWhite,      claSlategray, claNull,  claNull,        1, "dog-eyes-open.png"},
    MaterialRow{"LightMaterialSource7", claWhite,      claSlategray, claNull,  claNull,        1, "dog-eyes-closed.png"},
    MaterialRow{"LightMaterialSource2", claDarkgreen,  0xFF202020,   claNull,  claGray,       30, "needles.png"},
    MaterialRow{"LightMaterialSource4", 0xFF393939,    0xFF202020,   claNull,  0x00322929,     5, "bark.png"},
    MaterialRow{"LightMaterialSource5", claSlategray,  claNull,      claNull,  claNull,        0, "rug.png"},
    MaterialRow{"LightMaterialSource6", claNull,       0xFF202020,   claNull,  claDarkgreen,  30, nullptr},
    MaterialRow{"Model3D10Mat01",       0xFFFEB30C,    claNull,      claNull,  claWhite,     300, nullptr},
    MaterialRow{"Model3D10Mat21",       0xFF002C00,    claNull,      claNull,  0xFF595959,    30, nullptr},
    MaterialRow{"Model3D5Mat01",        claMaroon,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D5Mat11",        claSilver,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D5Mat21",        claSilver,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D5Mat02",        claMaroon,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D5Mat12",        claSilver,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D5Mat22",        claSilver,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D6Mat01",        claMaroon,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D6Mat11",        claBlue,       claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D6Mat21",        claSilver,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D6Mat02",        claMaroon,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D6Mat12",        claBlue,       claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D6Mat22",        claSilver,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D7Mat01",        claMaroon,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D7Mat11",        claSilver,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D7Mat21",        claSilver,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D7Mat02",        claDarkorange, claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D7Mat12",        claSilver,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D7Mat22",        claSilver,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D8Mat01",        claDarkorange, claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D8Mat11",        claSilver,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D8Mat21",        claSilver,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D8Mat02",        claMaroon,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D8Mat12",        claSilver,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D8Mat22",        claSilver,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D9Mat01",        claBlue,       claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D9Mat11",        claSilver,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D9Mat21",        claSilver,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D9Mat02",        claMaroon,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D9Mat12",        claSilver,     claNull,      claNull,  claWhite,     200, nullptr},
    MaterialRow{"Model3D9Mat22",        claSilver,     claNull,      claNull,  claWhite,     200, nullptr},
};

// The textures that have a coarse level, as the meshes do (DetailLevel.h): their largest
// level left out where a small window is drawn by a software rasteriser. There a texel of
// the next level already covers less than a pixel of the dog, the bark and the needles.
// The rug keeps its largest level: it lies almost edge-on across the window's whole width.
constexpr std::array kCoarseTextures{"dog-eyes-open.png", "dog-eyes-closed.png", "needles.png",
                                     "bark.png"};

// Duration 2 s and auto-reverse for all of them.
constexpr std::array kAnimations{
    //           name    target    property  start           stop      delay loop   fromCurrent enabled
    AnimationRow{"C1",   "LBlue",   Emissive, claAqua,        claNull,  0.0, true,  false,      true},
    AnimationRow{"C2",   "LGreen",  Emissive, claLime,        claNull,  1.5, true,  false,      true},
    AnimationRow{"C3",   "LRed",    Emissive, lredGlow,       claNull,  3.0, true,  false,      true},
    AnimationRow{"C4",   "LYellow", Emissive, claYellow,      claNull,  4.5, true,  false,      true},
    AnimationRow{"CL01", "L6",      Color,    claAqua,        claNull,  0.0, true,  true,       true},
    AnimationRow{"CL02", "L7",      Color,    claAqua,        claNull,  0.0, true,  true,       true},
    AnimationRow{"CL03", "L3",      Color,    claGreenyellow, claNull,  1.5, true,  true,       true},
    AnimationRow{"CL04", "L1",      Color,    claRed,         claNull,  3.0, true,  true,       true},
    AnimationRow{"CL05", "L2",      Color,    claWhite,       claWhite, 3.0, false, false,      false},
    AnimationRow{"CL06", "L8",      Color,    claRed,         claNull,  3.0, true,  true,       true},
    AnimationRow{"CL07", "L4",      Color,    claYellow,      claNull,  4.5, true,  true,       true},
    AnimationRow{"CL08", "L5",      Color,    claYellow,      claNull,  4.5, true,  true,       true},
};
// clang-format on

QVector3D toVector(const Vec& v) {
    return {v.x, v.y, v.z};
}

} // namespace

// Turns the tables into a Scene in a fixed order: camera, models, lights, materials, coarse
// textures, then animations. Lights need the models already present, and animations need the
// materials and lights, because both resolve their references by name.
struct SceneBuilder {
    static std::unique_ptr<Scene> build() {
        auto scene = std::make_unique<Scene>();

        // CameraRow carries no name, so the camera's name is set here.
        scene->camera.name = QStringLiteral("Camera1");
        scene->camera.position = toVector(kCamera.position);
        scene->camera.setRotationAngle(toVector(kCamera.angle));
        scene->camera.angleOfView = kCamera.angleOfView;
        scene->camera.nearPlane = kCamera.nearPlane;
        scene->camera.farPlane = kCamera.farPlane;

        // Models are pushed in table order, which is the drawing order. Their meshes stay empty
        // until loadSceneMeshes fills them from the asset library.
        for (const ObjectRow& row : kObjects) {
            auto model = std::make_unique<Model>();
            model->name = QString::fromLatin1(row.name);
            model->asset = QString::fromLatin1(row.asset);
            model->position = toVector(row.position);
            model->scale = toVector(row.scale);
            model->setRotationAngle(toVector(row.angle));
            scene->m_models.push_back(std::move(model));
        }

        // All nine rows become lights, but activeLights takes at most eight enabled ones, in this
        // order. With L2 disabled, the other eight (Light1 first, L4 last) fill every slot;
        // enabling L2 would push L4 out.
        for (const LightRow& row : kLights) {
            auto light = std::make_unique<Light>();
            light->name = QString::fromLatin1(row.name);
            light->type = row.type;
            // A parent name must match a model row, and the lookup returns the first model with
            // that name.
            light->parent = row.parent ? scene->model(QString::fromLatin1(row.parent)) : nullptr;
            // Only debug builds check this. In other builds, a missing parent leaves the light in
            // the scene frame, where localToScene is just localToParent.
            Q_ASSERT(!row.parent || light->parent);
            light->position = toVector(row.position);
            light->setRotationAngle(toVector(row.angle));
            light->color = row.color;
            light->enabled = row.enabled;
            scene->m_lights.push_back(std::move(light));
        }

        // Each row becomes a material, with every colour and the shininess copied as given.
        for (const MaterialRow& row : kMaterials) {
            auto material = std::make_unique<Material>();
            material->name = QString::fromLatin1(row.name);
            material->diffuse = row.diffuse;
            material->ambient = row.ambient;
            material->emissive = row.emissive;
            material->specular = row.specular;
            material->shininess = row.shininess;
            // A null texture leaves the field at the Material default.
            if (row.texture)
                material->texture = QString::fromLatin1(row.texture);
            scene->m_materials.push_back(std::move(material));
        }
        // Each key matches the texture of a material row. rug.png is not listed, so the rug keeps
        // its largest level.
        for (const char* texture : kCoarseTextures)
            scene->m_coarseTextures.push_back(QString::fromLatin1(texture));

        for (const AnimationRow& row : kAnimations) {
            auto animation = std::make_unique<ColorAnimation>();
            animation->name = QString::fromLatin1(row.name);
            animation->property = row.property;
            const QString target = QString::fromLatin1(row.target);
            // Emissive targets a material, and every other property targets a light. A name of the
            // wrong kind leaves both pointers null.
            if (row.property == Emissive)
                animation->material = scene->material(target);
            else
                animation->light = scene->light(target);
            // Checked only in debug builds. In other builds, an unresolved target makes
            // propertyValue return 0 and setPropertyValue do nothing.
            Q_ASSERT(animation->material || animation->light);
            animation->startValue = row.start;
            animation->stopValue = row.stop;
            animation->delay = row.delay;
            // With duration 2 and auto-reverse, one cycle lasts 4 s. For example, C2 (delay 1.5 s)
            // at 2.5 s after start has t = 1, fraction 0.5 of the fade from claLime to claNull.
            // Each nonzero channel then loses trunc(127.5) = 127, turning 0xFF00FF00 into
            // 0x80008000.
            animation->duration = 2.0;
            animation->autoReverse = true;
            animation->loop = row.loop;
            animation->startFromCurrent = row.startFromCurrent;
            // Enabled but not yet running: the animations start when the window has loaded.
            animation->m_enabled = row.enabled;
            scene->m_animations.push_back(std::move(animation));
        }

        // setOpacity clamps the value to [0, 1] and stores it as a float, so the declared scene
        // starts fully opaque.
        scene->setOpacity(1.0);
        return scene;
    }
};

// Each call builds a new, independent scene from the same tables, and the caller owns the result.
std::unique_ptr<Scene> Scene::declared() {
    return SceneBuilder::build();
}

} // namespace yelkora

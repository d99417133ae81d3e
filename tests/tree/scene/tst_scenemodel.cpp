// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SceneModel.h"

#include <cmath>
#include <QTest>

using namespace yelkora;

namespace {

// The object in the declared scene that carries `name`, whatever kind it is.
const Object3D* object(const Scene& scene, const QString& name) {
    // The camera is checked first, then models, then lights. The first match wins, and nullptr
    // means no object of any kind has the name.
    if (name == scene.camera.name)
        return &scene.camera;
    if (const Model* model = scene.model(name))
        return model;
    for (const auto& light : scene.lights()) {
        if (light->name == name)
            return light.get();
    }
    return nullptr;
}

// Compares by the Euclidean length of the difference, so the tolerance applies to the vector as a
// whole, not per component.
bool nearlyEqual(const QVector3D& a, const QVector3D& b, float tolerance) {
    return (a - b).length() <= tolerance;
}

// Runs the animation clock from 0 to `until` in ticks of `tick` seconds, as the
// animation timer of the window does, ending exactly at `until`.
void runAnimations(Scene& scene, double from, double until, double tick = 0.04) {
    // Uses from + i * tick rather than adding tick to a running sum, so rounding does not build
    // up. For from 0, until 0.1 and tick 0.04 it applies 0.04, 0.08 and then 0.1.
    for (int i = 1; from + i * tick < until; ++i)
        scene.applyAnimations(from + i * tick);
    scene.applyAnimations(until);
}

} // namespace

// Covers the declared scene: angle and rounding helpers, orientations, camera and light placement,
// declaration order, materials, active lights, the colour animation timeline and opacity.
class TestSceneModel : public QObject {
    Q_OBJECT

private slots:
    void reducesAngles_data();
    void reducesAngles();
    void roundsHalvesToEven_data();
    void roundsHalvesToEven();
    void orientationMatchesDeclaredQuaternion_data();
    void orientationMatchesDeclaredQuaternion();
    void ownUpAxisPointsUpInTheScene_data();
    void ownUpAxisPointsUpInTheScene();
    void cameraLooksAtTheMiddleOfTheTree();
    void lightsShineAndSitWhereDeclared();
    void declaresObjectsInDrawingOrder();
    void declaresMaterials_data();
    void declaresMaterials();
    void eightEnabledLightsLightTheScene();
    void animationTimeline_data();
    void animationTimeline();
    void disablingLeavesStopValue();
    void reEnablingWaitsTheDelayAgainFromTheCurrentColour();
    void whiteLightAnimationEndsWhite();
    void opacityStaysWithinRange_data();
    void opacityStaysWithinRange();
};

// Rows cover wrapping from below zero, several turns, exact full turns either way, a value just
// under one turn and one just past it.
void TestSceneModel::reducesAngles_data() {
    QTest::addColumn<double>("input");
    QTest::addColumn<float>("expected");
    QTest::newRow("a negative angle comes back from the other side") << -40.0 << 320.0f;
    QTest::newRow("two turns and five degrees leave five degrees") << 725.0 << 5.0f;
    QTest::newRow("a full turn is no turn") << 360.0 << 0.0f;
    // The input is the float 359.99f widened to double, so the expected float is the same number
    // and only a faulty reduction could move it.
    QTest::newRow("an angle just below a turn stays below it") << double(359.99f) << 359.99f;
    // 373.435 - 360 = 13.435.
    QTest::newRow("the dog's first facing wraps past a turn") << 373.435 << 13.435f;
    QTest::newRow("minus a full turn is no turn") << -360.0 << 0.0f;
}

void TestSceneModel::reducesAngles() {
    QFETCH(double, input);
    QFETCH(float, expected);
    const float reduced = reduceAngle(input);
    // The range [0, 360) must hold for every row, whatever the expected value.
    QVERIFY(reduced >= 0.0f && reduced < 360.0f);
    QVERIFY2(std::fabs(reduced - expected) <= 1e-4f, qPrintable(QString::number(reduced)));
}

// Exact halves go to the even neighbour. Other fractions go to the nearest integer. Negative
// halves follow the same rule.
void TestSceneModel::roundsHalvesToEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("540.5 goes down to the even 540") << 540.5 << 540;
    QTest::newRow("541.5 goes up to the even 542") << 541.5 << 542;
    QTest::newRow("270.5 goes down to 270") << 270.5 << 270;
    QTest::newRow("a fraction below a half goes down") << 2.4 << 2;
    QTest::newRow("a fraction above a half goes up") << 2.6 << 3;
    // -1.5 lies between -2 and -1, and -2 is the even one.
    QTest::newRow("-1.5 goes to the even -2") << -1.5 << -2;
    QTest::newRow("-0.5 goes to zero") << -0.5 << 0;
}

void TestSceneModel::roundsHalvesToEven() {
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(roundHalfEven(value), expected);
}

void TestSceneModel::orientationMatchesDeclaredQuaternion_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QQuaternion>("expected"); // scalar first, as QQuaternion takes it
    // The values are -cos 7.5° and sin 7.5°, half of the 15° turn about x, with the whole
    // quaternion negated, which the test accepts as the same rotation.
    QTest::newRow("the camera tilts 15 degrees down")
        << "Camera1" << QQuaternion(-0.9914449f, 0.1305262f, 0, 0);
    // 0.7071068 is cos 45° and sin 45°, a 90° turn about x, again negated.
    QTest::newRow("the sun shines straight down")
        << "Light1" << QQuaternion(-0.7071068f, 0.7071068f, 0, 0);
    QTest::newRow("the trunk stands upside up")
        << "Model3D1" << QQuaternion(0, 0.5735766f, 0, -0.8191519f);
    QTest::newRow("the baubles stand up through their X turn")
        << "Model3D5" << QQuaternion(-0.4055798f, -0.4055798f, -0.5792279f, 0.5792279f);
    QTest::newRow("the dog sits turned")
        << "Model3D18" << QQuaternion(0, -0.1305265f, 0, -0.9914448f);
    // (0, 1, 0, 0) with the scalar first is a half turn about x.
    QTest::newRow("the rug lies flat") << "Model3D19" << QQuaternion(0, 1, 0, 0);
    // Identity: no rotation at all.
    QTest::newRow("a lantern hangs upright") << "Model3D10" << QQuaternion(0, 0, 0, 1);
}

void TestSceneModel::orientationMatchesDeclaredQuaternion() {
    QFETCH(QString, name);
    QFETCH(QQuaternion, expected);
    const auto scene = Scene::declared();
    const Object3D* found = object(*scene, name);
    QVERIFY(found);
    const QQuaternion q = found->orientation();
    const QVector4D got = q.toVector4D();
    const QVector4D want = expected.toVector4D();
    // q and -q are the same rotation.
    const float distance = std::min((got - want).length(), (got + want).length());
    // The failure message prints the scalar last, unlike the data rows.
    QVERIFY2(
        distance < 1e-5f,
        qPrintable(
            QStringLiteral("(%1, %2, %3, %4)").arg(q.x()).arg(q.y()).arg(q.z()).arg(q.scalar())));
}

// Each row names an axis in the model's own frame that must end up along scene -y, which is up in
// this scene.
void TestSceneModel::ownUpAxisPointsUpInTheScene_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVector3D>("ownUp");
    QTest::newRow("the trunk's own +y") << "Model3D1" << QVector3D(0, 1, 0);
    // A bauble model uses its own +z as up, unlike the others.
    QTest::newRow("a bauble model's own +z") << "Model3D7" << QVector3D(0, 0, 1);
    QTest::newRow("the dog's own +y") << "Model3D18" << QVector3D(0, 1, 0);
    QTest::newRow("the rug's own +y") << "Model3D19" << QVector3D(0, 1, 0);
    QTest::newRow("the stand's own +y") << "Model3D20" << QVector3D(0, 1, 0);
    QTest::newRow("a lantern's own +y") << "Model3D13" << QVector3D(0, 1, 0);
}

void TestSceneModel::ownUpAxisPointsUpInTheScene() {
    QFETCH(QString, name);
    QFETCH(QVector3D, ownUp);
    const auto scene = Scene::declared();
    const Model* model = scene->model(name);
    QVERIFY(model);
    // mapVector applies rotation and scale without translation, and normalizing removes the scale,
    // so the dog's 0.8, 0.9, 0.9 scaling does not disturb the check.
    const QVector3D up = model->localToScene().mapVector(ownUp).normalized();
    QVERIFY2(nearlyEqual(up, QVector3D(0, -1, 0), 1e-5f),
             qPrintable(QStringLiteral("%1 %2 %3").arg(up.x()).arg(up.y()).arg(up.z())));
}

void TestSceneModel::cameraLooksAtTheMiddleOfTheTree() {
    const auto scene = Scene::declared();
    // A 540 by 540 window gives aspect 1.
    const QMatrix4x4 clip = scene->camera.projectionMatrix(540, 540) * scene->camera.viewMatrix();
    const auto ndc = [&clip](const QVector3D& p) {
        return clip.map(p);
    }; // divides by w

    // The line of sight crosses the axis at y = -6 + 25 tan 15 = 0.6987, the 0.7 of the tree.
    const QVector3D middle = ndc(QVector3D(0, 0.7f, 0));
    // x must sit on the axis almost exactly. y is allowed 1e-3 because 0.7 lies 0.0013 units off
    // the exact crossing.
    QVERIFY2(std::fabs(middle.x()) < 1e-5f && std::fabs(middle.y()) < 1e-3f,
             qPrintable(QStringLiteral("%1 %2").arg(middle.x()).arg(middle.y())));
    // At the exact crossing y must vanish to within 1e-5.
    QVERIFY(std::fabs(ndc(QVector3D(0, 0.6987f, 0)).y()) < 1e-5f);
    // A depth inside (-1, 1) means the point lies between the near and far planes.
    QVERIFY(middle.z() > -1.0f && middle.z() < 1.0f);
    // Up in the scene (-y) is up in the picture, right stays right.
    QVERIFY(ndc(QVector3D(0, -3, 0)).y() > 0.1f);
    QVERIFY(ndc(QVector3D(3, 0.7f, 0)).x() > 0.1f);
    // The treetop at y = -7 is inside the picture, the rug's near edge too.
    QVERIFY(std::fabs(ndc(QVector3D(0, -7, 0)).y()) < 1.0f);
    QVERIFY(std::fabs(ndc(QVector3D(0, 6, -7.5f)).y()) < 1.0f);

    // A window of height 0 uses aspect 1 instead of dividing by zero.
    const QMatrix4x4 flat = scene->camera.projectionMatrix(300, 0);
    // Comparing against a square window checks that the fallback aspect is exactly 1.
    QCOMPARE(flat, scene->camera.projectionMatrix(100, 100));
}

void TestSceneModel::lightsShineAndSitWhereDeclared() {
    const auto scene = Scene::declared();
    const Light* sun = scene->light(QStringLiteral("Light1"));
    QVERIFY(sun && sun->type == LightType::Directional);
    // The sun points along +y, which is down in this scene.
    QVERIFY(nearlyEqual(sun->sceneDirection(), QVector3D(0, 1, 0), 1e-6f));

    Light* lamp = scene->light(QStringLiteral("L1"));
    QVERIFY(lamp && lamp->type == LightType::Point);
    // L1 starts where its lantern Model3D10 stands. After the lantern moves, scenePosition reports
    // the new place, so the light's position follows its parent's.
    QVERIFY(nearlyEqual(lamp->scenePosition(), QVector3D(1.3f, 0.7f, -2.45f), 1e-6f));
    // The light goes where its lantern goes.
    scene->model(QStringLiteral("Model3D10"))->position = QVector3D(-2, 0.7f, 1);
    QVERIFY(nearlyEqual(lamp->scenePosition(), QVector3D(-2, 0.7f, 1), 1e-6f));
}

// Models are declared in an order that is not numeric. The lanterns that carry point lights,
// Model3D10 to Model3D17 except 13, come right after the trunk, and Model3D13 comes after the
// baubles.
void TestSceneModel::declaresObjectsInDrawingOrder() {
    const auto scene = Scene::declared();
    QStringList models;
    for (const auto& model : scene->models())
        models << model->name;
    QCOMPARE(models,
             QStringList({"Model3D1",  "Model3D10", "Model3D11", "Model3D12", "Model3D14",
                          "Model3D15", "Model3D16", "Model3D17", "Model3D2",  "Model3D3",
                          "Model3D4",  "Model3D5",  "Model3D6",  "Model3D7",  "Model3D8",
                          "Model3D9",  "Model3D13", "Model3D18", "Model3D19", "Model3D20"}));
    QStringList lights;
    // A light without a parent shows as its name followed by '@' and nothing else.
    for (const auto& light : scene->lights())
        lights << light->name + QLatin1Char('@') + (light->parent ? light->parent->name : "");
    // Lights follow their lanterns' order, so L4 on Model3D13 comes last.
    QCOMPARE(lights,
             QStringList({"Light1@", "L1@Model3D10", "L2@Model3D11", "L3@Model3D12", "L5@Model3D14",
                          "L6@Model3D15", "L7@Model3D16", "L8@Model3D17", "L4@Model3D13"}));
    QCOMPARE(scene->model(QStringLiteral("Model3D17"))->asset, QStringLiteral("Lantern"));
    QCOMPARE(scene->model(QStringLiteral("Model3D18"))->scale, QVector3D(0.8f, 0.9f, 0.9f));
    QCOMPARE(scene->camera.position, QVector3D(0, -6, -25));
    QCOMPARE(scene->materials().size(), std::size_t(4 + 6 + 2 + 30));
    QCOMPARE(scene->animations().size(), std::size_t(12));
}

// Rows give a material's diffuse and emissive colours as Argb values, its shininess and its
// texture key. An empty key means the material is untextured.
void TestSceneModel::declaresMaterials_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Argb>("diffuse");
    QTest::addColumn<Argb>("emissive");
    QTest::addColumn<int>("shininess");
    QTest::addColumn<QString>("texture");
    QTest::newRow("red glass glows pink-red")
        << "LRed" << Argb(0xFF3A0000) << Argb(0xFFFF0066) << 180 << "";
    QTest::newRow("the open-eyed dog")
        << "LightMaterialSource1" << Argb(0xFFFFFFFF) << Argb(0) << 1 << "dog-eyes-open.png";
    QTest::newRow("the blinking dog")
        << "LightMaterialSource7" << Argb(0xFFFFFFFF) << Argb(0) << 1 << "dog-eyes-closed.png";
    QTest::newRow("needles") << "LightMaterialSource2" << Argb(0xFF006400) << Argb(0) << 30
                             << "needles.png";
    QTest::newRow("bark") << "LightMaterialSource4" << Argb(0xFF393939) << Argb(0) << 5
                          << "bark.png";
    QTest::newRow("rug") << "LightMaterialSource5" << Argb(0xFF708090) << Argb(0) << 0 << "rug.png";
    QTest::newRow("the stand is untextured")
        << "LightMaterialSource6" << Argb(0) << Argb(0) << 30 << "";
    QTest::newRow("the lantern frame is gold")
        << "Model3D10Mat01" << Argb(0xFFFEB30C) << Argb(0) << 300 << "";
    QTest::newRow("Model3D6's second ball is blue")
        << "Model3D6Mat12" << Argb(0xFF0000FF) << Argb(0) << 200 << "";
    QTest::newRow("Model3D7's second ball is dark orange")
        << "Model3D7Mat02" << Argb(0xFFFF8C00) << Argb(0) << 200 << "";
    QTest::newRow("Model3D9's first ball is blue")
        << "Model3D9Mat01" << Argb(0xFF0000FF) << Argb(0) << 200 << "";
    QTest::newRow("caps are silver") << "Model3D8Mat22" << Argb(0xFFC0C0C0) << Argb(0) << 200 << "";
}

void TestSceneModel::declaresMaterials() {
    QFETCH(QString, name);
    QFETCH(Argb, diffuse);
    QFETCH(Argb, emissive);
    QFETCH(int, shininess);
    QFETCH(QString, texture);
    const auto scene = Scene::declared();
    const Material* material = scene->material(name);
    QVERIFY(material);
    QCOMPARE(material->diffuse, diffuse);
    QCOMPARE(material->emissive, emissive);
    QCOMPARE(material->shininess, shininess);
    QCOMPARE(material->texture, texture);
}

// By default L2 is disabled, so the other eight lights all fit, in declaration order.
void TestSceneModel::eightEnabledLightsLightTheScene() {
    auto scene = Scene::declared();
    QStringList active;
    for (const Light* light : scene->activeLights())
        active << light->name;
    // activeLights keeps declaration order, with the sun first and L4 after L8.
    QCOMPARE(active, QStringList({"Light1", "L1", "L3", "L5", "L6", "L7", "L8", "L4"}));
    // With every lantern lit, the last registered one (L4) is the one left out.
    scene->light(QStringLiteral("L2"))->enabled = true;
    active.clear();
    for (const Light* light : scene->activeLights())
        active << light->name;
    QCOMPARE(active, QStringList({"Light1", "L1", "L2", "L3", "L5", "L6", "L7", "L8"}));
}

// The rows put the colours on a staggered rhythm. Blue starts at once, green after 1.5 s, red
// after 3 s and yellow after 4.5 s. Each goes dark 2 s after its fade starts and is full again 2 s
// later, then repeats without a new wait.
void TestSceneModel::animationTimeline_data() {
    QTest::addColumn<QString>("target"); // a material's emissive or a light's colour
    QTest::addColumn<double>("seconds");
    QTest::addColumn<Argb>("expected");
    QTest::newRow("blue glass is at full colour at once") << "LBlue" << 0.0 << Argb(0xFF00FFFF);
    QTest::newRow("blue light is black 2 s later") << "L6" << 2.0 << Argb(0x00000000);
    // The way back up, 2 to 4 s into a cycle, runs the fade backwards: a quarter of the way
    // back at 2.5 s, half at 3 s, three quarters at 3.5 s, truncated per channel.
    QTest::newRow("blue glass a quarter back 2.5 s into its cycle")
        << "LBlue" << 2.5 << Argb(0x40004040);
    QTest::newRow("blue glass half back at 3 s") << "LBlue" << 3.0 << Argb(0x80008080);
    QTest::newRow("blue glass three quarters back at 3.5 s") << "LBlue" << 3.5 << Argb(0xC000C0C0);
    QTest::newRow("blue light a quarter back at 2.5 s") << "L6" << 2.5 << Argb(0x40004040);
    QTest::newRow("blue glass full again at 4 s") << "LBlue" << 4.0 << Argb(0xFF00FFFF);
    QTest::newRow("blue glass a quarter back in its second cycle, at 6.5 s")
        << "LBlue" << 6.5 << Argb(0x40004040);
    QTest::newRow("red light three quarters back 3.5 s after its wait, at 6.5 s")
        << "L8" << 6.5 << Argb(0xC0C00000);
    QTest::newRow("green light waits until 1.5 s") << "L3" << 1.5 << Argb(0xFFADFF2F);
    QTest::newRow("green glass is dark at 3.5 s") << "LGreen" << 3.5 << Argb(0x00000000);
    QTest::newRow("red glass is still full at 3 s") << "LRed" << 3.0 << Argb(0xFFFF0066);
    // L1 and L8 are both red lights and follow the red timing.
    QTest::newRow("a red light 1 s into its fade is half way, truncated")
        << "L1" << 4.0 << Argb(0x80800000);
    QTest::newRow("red glass 1 s into its fade") << "LRed" << 4.0 << Argb(0x80800033);
    QTest::newRow("red light is dark at 5 s") << "L8" << 5.0 << Argb(0x00000000);
    QTest::newRow("red glass is full at 11 s: the delay is not waited again")
        << "LRed" << 11.0 << Argb(0xFFFF0066);
    QTest::newRow("yellow light is still full at 4.5 s") << "L4" << 4.5 << Argb(0xFFFFFF00);
    QTest::newRow("yellow glass is dark at 6.5 s") << "LYellow" << 6.5 << Argb(0x00000000);
    QTest::newRow("yellow light is full at 8.5 s") << "L5" << 8.5 << Argb(0xFFFFFF00);
    // L2's white animation is disabled in the declaration, so L2 keeps its steady red.
    QTest::newRow("the disabled white animation leaves L2 red") << "L2" << 10.0 << Argb(0xFFFF0000);
}

void TestSceneModel::animationTimeline() {
    QFETCH(QString, target);
    QFETCH(double, seconds);
    QFETCH(Argb, expected);
    auto scene = Scene::declared();
    // Starts the animations at 0 and steps them in 0.04 s ticks up to the row's time.
    scene->startAnimations(0.0);
    runAnimations(*scene, 0.0, seconds);
    const Material* material = scene->material(target);
    const Light* light = scene->light(target);
    // A target is looked up both as a material and as a light. If both exist, the material's
    // emissive is read.
    QVERIFY(material || light);
    const Argb value = material ? material->emissive : light->color;
    // The failure message prints the value in hex, for comparison with the Argb rows.
    QVERIFY2(value == expected, qPrintable(QString::number(value, 16)));
}

// At 1 s the blue glass is mid-fade. Disabling must write the stop value at once, before any
// further apply.
void TestSceneModel::disablingLeavesStopValue() {
    auto scene = Scene::declared();
    scene->startAnimations(0.0);
    runAnimations(*scene, 0.0, 1.0);
    QVERIFY(scene->material(QStringLiteral("LBlue"))->emissive != 0);
    // Disabled during its fade (C1) and during its wait (C3, CL04): all end at the stop value.
    for (const auto& animation : scene->animations())
        animation->disable();
    QCOMPARE(scene->material(QStringLiteral("LBlue"))->emissive, Argb(0));
    QCOMPARE(scene->material(QStringLiteral("LRed"))->emissive, Argb(0));
    QCOMPARE(scene->light(QStringLiteral("L1"))->color, Argb(0));
    // A disabled animation no longer writes anything.
    scene->applyAnimations(4.0);
    QCOMPARE(scene->material(QStringLiteral("LBlue"))->emissive, Argb(0));
    QVERIFY(!scene->animation(QStringLiteral("C1"))->enabled());
}

// Runs to 4 s, disables the red glass animation C3 and the lamp animation CL04, then enables both
// at 10 s. The 3 s wait runs again until 13 s, so nothing changes by 12.9 s. At 14 s, 1 s into the
// fade, both are half way from the colours they held.
void TestSceneModel::reEnablingWaitsTheDelayAgainFromTheCurrentColour() {
    auto scene = Scene::declared();
    scene->startAnimations(0.0);
    runAnimations(*scene, 0.0, 4.0);
    ColorAnimation* glass = scene->animation(QStringLiteral("C3"));
    ColorAnimation* lamp = scene->animation(QStringLiteral("CL04"));
    glass->disable();
    lamp->disable();
    // The lamp switch writes the steady colours back; here the light gets a different one
    // to show that the fade starts from whatever colour the light has when the wait ends.
    scene->material(QStringLiteral("LRed"))->emissive = 0xFFFF0066;
    Light* l1 = scene->light(QStringLiteral("L1"));
    l1->color = 0xFF00FF00;

    glass->enable(10.0);
    lamp->enable(10.0);
    QVERIFY(glass->enabled() && glass->running());
    runAnimations(*scene, 10.0, 12.9);
    QCOMPARE(scene->material(QStringLiteral("LRed"))->emissive, Argb(0xFFFF0066));
    QCOMPARE(l1->color, Argb(0xFF00FF00));
    runAnimations(*scene, 12.9, 14.0);
    QCOMPARE(scene->material(QStringLiteral("LRed"))->emissive, Argb(0x80800033));
    QCOMPARE(l1->color, Argb(0x80008000));
    // Enabling an animation that runs already does not restart it.
    glass->enable(14.0);
    scene->applyAnimations(15.0);
    // The fade started at 13 s, so 15 s is its end and the glass is dark. A restart at 14 s would
    // have waited until 17 s and left it at full.
    QCOMPARE(scene->material(QStringLiteral("LRed"))->emissive, Argb(0));
}

// CL05 starts disabled, so startAnimations leaves it idle. Once enabled at 0, it keeps L2 red at
// 2.9 s, has reached white by 3.5 s and stays white after its single run. Disabling it leaves
// white, where the animations disabled in disablingLeavesStopValue end at 0.
void TestSceneModel::whiteLightAnimationEndsWhite() {
    auto scene = Scene::declared();
    ColorAnimation* white = scene->animation(QStringLiteral("CL05"));
    QVERIFY(!white->enabled());
    scene->startAnimations(0.0);
    QVERIFY(!white->running());
    white->enable(0.0);
    Light* l2 = scene->light(QStringLiteral("L2"));
    runAnimations(*scene, 0.0, 2.9);
    QCOMPARE(l2->color, Argb(0xFFFF0000));
    runAnimations(*scene, 2.9, 3.5);
    QCOMPARE(l2->color, Argb(0xFFFFFFFF));
    runAnimations(*scene, 3.5, 8.0);
    QCOMPARE(l2->color, Argb(0xFFFFFFFF));
    QVERIFY(!white->running()); // one run out and back, no loop
    white->disable();
    QCOMPARE(l2->color, Argb(0xFFFFFFFF));
}

// Rows show setOpacity clamping to [0, 1] and keeping the value as a float. 0.54 is compared
// against 0.54f, its single-precision rounding.
void TestSceneModel::opacityStaysWithinRange_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<float>("expected");
    QTest::newRow("a fade-in step past full stops at full") << 1.02 << 1.0f;
    QTest::newRow("a fade-out step past zero stops at zero") << -0.05 << 0.0f;
    QTest::newRow("a value in range is kept in single precision") << 0.54 << 0.54f;
}

void TestSceneModel::opacityStaysWithinRange() {
    QFETCH(double, value);
    QFETCH(float, expected);
    auto scene = Scene::declared();
    scene->setOpacity(value);
    QCOMPARE(scene->opacity(), expected);
}

QTEST_GUILESS_MAIN(TestSceneModel)
#include "tst_scenemodel.moc"

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TreeMotion.h"

#include <cmath>
#include <QTest>

using namespace yelkora;

namespace {

// Used only to turn the half step of 2.5 degrees into radians for the chord length in
// turningPastAFullTurnHasNoJump.
constexpr double kPi = 3.141592653589793;

// Angular distance from a to b, in (-180, 180].
double angleBetween(double a, double b) {
    // std::fmod keeps the sign of b - a, so d lies in (-360, 360) before the two folds. For
    // example, a = 355 and b = 0 give -355, which the first fold lifts to 5: a forward step across
    // the wrap.
    double d = std::fmod(b - a, 360.0);
    // -180 itself is folded up to +180, which keeps the range half-open at the bottom.
    if (d <= -180.0)
        d += 360.0;
    if (d > 180.0)
        d -= 360.0;
    return d;
}

// The index is appended to the literal "Model3D1", so index 0 gives Model3D10 and index 8 gives
// Model3D18, matching the satellite order of rPosition().
QString satelliteName(int i) {
    return QStringLiteral("Model3D1%1").arg(i);
}

// The primary, and monitors beside it on three sides: one of another size to its right, one
// of the same size below it, and a smaller one to its left with the bottom edges aligned.
const QRect kScreen(0, 0, 1920, 1080);
// It starts at the primary's right edge, x 1920, and is shorter than the primary: its bottom edge
// is at 1024, not 1080.
const QRect kRightScreen(1920, 0, 1280, 1024);
// It sits straight under the primary, so its bottom edge is at 2160.
const QRect kScreenBelow(0, 1080, 1920, 1080);
// It spans x from -1280 to 0 and y from 56 to 1080, so its bottom meets the primary's at 1080
// while its top sits 56 lower.
const QRect kLeftScreen(-1280, 56, 1280, 1024);

} // namespace

// Each slot with a matching _data slot runs once per row added there, and QFETCH reads that row's
// columns by name.
class TestTreeMotion : public QObject {
    Q_OBJECT

private slots:
    void placesSatellitesAroundTheAxis_data();
    void placesSatellitesAroundTheAxis();
    void placesPointsOnTheAxes_data();
    void placesPointsOnTheAxes();
    void firstTickAtTheDeclaredAngleKeepsDeclaredPlaces();
    void tickTurnsTheTreeAndCarriesItsSatellites();
    void turningPastAFullTurnHasNoJump();
    void wheelTurnsByDeltaOverFifteen_data();
    void wheelTurnsByDeltaOverFifteen();
    void rotateCopiesTheTrunkAngle();
    void releaseKeepsHalfTheWindowOnScreen_data();
    void releaseKeepsHalfTheWindowOnScreen();
    void settingsPanelOpensAtThePointerOnScreen_data();
    void settingsPanelOpensAtThePointerOnScreen();
};

void TestTreeMotion::placesSatellitesAroundTheAxis_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("theta");
    // Each row gives an index into rPosition(), the expected radius to four decimals and the angle
    // in degrees, using the convention pinned down by placesPointsOnTheAxes.
    QTest::newRow("Model3D10, behind and right") << 0 << 2.7735 << 297.951;
    QTest::newRow("Model3D11, behind and left") << 1 << 3.2311 << 201.801;
    QTest::newRow("Model3D12") << 2 << 1.7000 << 208.073;
    QTest::newRow("Model3D13, far right") << 3 << 4.0112 << 355.711;
    QTest::newRow("Model3D14, in front") << 4 << 3.0017 << 88.091;
    QTest::newRow("Model3D15, close to the axis") << 5 << 0.8062 << 60.255;
    QTest::newRow("Model3D16, front left") << 6 << 2.2361 << 153.435;
    QTest::newRow("Model3D17, front right") << 7 << 2.6627 << 34.287;
    QTest::newRow("Model3D18, the dog") << 8 << 6.3246 << 198.435;
}

void TestTreeMotion::placesSatellitesAroundTheAxis() {
    QFETCH(int, index);
    QFETCH(double, r);
    QFETCH(double, theta);
    // theta is given to three decimals; Model3D12's 208.0725 sits right on a rounding edge.
    auto scene = Scene::declared();
    const TreeMotion motion(*scene);
    // Before any tick the motion starts from 250, the trunk's declared angle.
    QCOMPARE(motion.startAngle(), 250.0);
    const PolarPlace place = motion.rPosition()[static_cast<std::size_t>(index)];
    // The tolerances match the table's precision, half a unit in the fourth decimal for r and 1e-3
    // for theta, and a failure prints the actual value to six decimals.
    QVERIFY2(std::fabs(place.r - r) < 0.5e-4, qPrintable(QString::number(place.r, 'f', 6)));
    QVERIFY2(std::fabs(place.theta - theta) < 1e-3,
             qPrintable(QString::number(place.theta, 'f', 6)));
}

void TestTreeMotion::placesPointsOnTheAxes_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("z");
    QTest::addColumn<double>("theta");
    // Angles run from +x at 0 through +z at 90, -x at 180 and -z at 270, so results stay in [0,
    // 360) rather than going negative.
    QTest::newRow("straight away from the viewer is 90") << 0.0 << 2.0 << 90.0;
    QTest::newRow("straight left is 180") << -2.0 << 0.0 << 180.0;
    QTest::newRow("straight towards the viewer is 270") << 0.0 << -2.0 << 270.0;
    QTest::newRow("straight right is 0") << 2.0 << 0.0 << 0.0;
    // At r = 0 there is no direction, and the result is pinned to 0.
    QTest::newRow("on the axis itself is 0") << 0.0 << 0.0 << 0.0;
}

void TestTreeMotion::placesPointsOnTheAxes() {
    QFETCH(double, x);
    QFETCH(double, z);
    QFETCH(double, theta);
    const PolarPlace place = polarPlace(x, z);
    QCOMPARE(place.theta, theta);
    // The radius must equal std::hypot of the same inputs.
    QCOMPARE(place.r, std::hypot(x, z));
}

void TestTreeMotion::firstTickAtTheDeclaredAngleKeepsDeclaredPlaces() {
    // A second, untouched copy of the declared scene serves as the reference for positions.
    auto declared = Scene::declared();
    auto scene = Scene::declared();
    TreeMotion motion(*scene);
    // A zero tick at the start angle must reproduce the declared places exactly: positions are
    // compared with ==, not within a tolerance.
    motion.rotationTick(0.0f);
    for (int i = 0; i < TreeMotion::OrbitCount; ++i) {
        const Model* moved = scene->model(satelliteName(i));
        const Model* before = declared->model(satelliteName(i));
        QVERIFY2(moved->position == before->position, qPrintable(moved->name));
        // Every satellite but the last is checked to have rotationY equal to its own theta from
        // rPosition().
        if (i < TreeMotion::OrbitCount - 1) // lanterns face along their direction
            QVERIFY(std::fabs(moved->rotationY() - motion.rPosition()[i].theta) < 1e-4);
    }
    // The dog faces 175 degrees on from its direction: 198.435 + 175 - 360, not its declared 165.
    QVERIFY(std::fabs(scene->model("Model3D18")->rotationY() - 13.435f) < 1e-3f);
    // The trunk keeps the start angle after a zero tick.
    QCOMPARE(scene->model("Model3D1")->rotationY(), 250.0f);
}

void TestTreeMotion::tickTurnsTheTreeAndCarriesItsSatellites() {
    auto scene = Scene::declared();
    TreeMotion motion(*scene);
    // One tick of 5 takes the trunk models and Model3D20 from 250 to 255.
    motion.rotationTick(5.0f);
    for (const char* name : {"Model3D1", "Model3D2", "Model3D3", "Model3D4", "Model3D20"})
        QCOMPARE(scene->model(name)->rotationY(), 255.0f);
    // Model3D19 gets only the delta, 5, not the trunk's 255.
    QCOMPARE(scene->model("Model3D19")->rotationY(), 5.0f);
    // Models 5 to 9 carry the turn in rotationZ, while rotationX stays at 90.
    for (int i = 5; i <= 9; ++i) {
        const Model* bauble = scene->model(QStringLiteral("Model3D%1").arg(i));
        QCOMPARE(bauble->rotationZ(), 255.0f);
        QCOMPARE(bauble->rotationX(), 90.0f); // only the vertical axis turns
    }
    for (int i = 0; i < TreeMotion::OrbitCount; ++i) {
        const Model* satellite = scene->model(satelliteName(i));
        const PolarPlace now = polarPlace(satellite->position.x(), satellite->position.z());
        const PolarPlace declared = motion.rPosition()[static_cast<std::size_t>(i)];
        // angleBetween measures the step so that a place crossing 360 still counts as +5. The
        // radius must stay within 1e-5.
        QVERIFY2(std::fabs(angleBetween(declared.theta, now.theta) - 5.0) < 1e-4,
                 qPrintable(satellite->name));
        QVERIFY(std::fabs(now.r - declared.r) < 1e-5);
    }
    // Heights are never touched.
    QCOMPARE(scene->model("Model3D15")->position.y(), -3.8f);
}

void TestTreeMotion::turningPastAFullTurnHasNoJump() {
    auto scene = Scene::declared();
    TreeMotion motion(*scene);
    const Model* lantern = scene->model("Model3D13");
    // Index 3 is Model3D13 at theta 355.711, so its first 5-degree tick already takes it across
    // 360.
    const double r = motion.rPosition()[3].r;
    // Two points 5 degrees apart on a circle of radius r are 2 r sin(2.5 degrees) apart. Each tick
    // must move the lantern exactly that far, so a jump at the wrap would show as a longer step.
    const double chord = 2.0 * r * std::sin(2.5 * kPi / 180.0); // one 5-degree step
    QVector3D last = lantern->position;
    float lastAngle = scene->model("Model3D1")->rotationY();
    bool wrapped = false;
    // Thirty ticks of 5 add 150 degrees. The trunk reaches 360 on the 22nd tick and must wrap to 0
    // there.
    for (int tick = 0; tick < 30; ++tick) {
        motion.rotationTick(5.0f);
        const float angle = scene->model("Model3D1")->rotationY();
        // The trunk angle must stay in [0, 360); wrapped records that it fell back at least once.
        QVERIFY(angle >= 0.0f && angle < 360.0f);
        wrapped = wrapped || angle < lastAngle;
        QVERIFY2(std::fabs((lantern->position - last).length() - chord) < 1e-4,
                 qPrintable(QStringLiteral("tick %1").arg(tick)));
        last = lantern->position;
        lastAngle = angle;
    }
    QVERIFY(wrapped);
    QCOMPARE(scene->model("Model3D1")->rotationY(), 40.0f); // 250 + 150 - 360
}

void TestTreeMotion::wheelTurnsByDeltaOverFifteen_data() {
    QTest::addColumn<int>("delta");
    QTest::addColumn<float>("expected");
    // Each row turns by delta / 15 degrees from 250: 120 gives +8, -360 gives -24 and 30 gives +2.
    QTest::newRow("one notch away from the user turns by +8") << 120 << 258.0f;
    QTest::newRow("three notches towards the user turn by -24") << -360 << 226.0f;
    QTest::newRow("a fine wheel step turns by a fraction") << 30 << 252.0f;
}

void TestTreeMotion::wheelTurnsByDeltaOverFifteen() {
    QFETCH(int, delta);
    QFETCH(float, expected);
    auto scene = Scene::declared();
    TreeMotion motion(*scene);
    motion.wheel(delta);
    QCOMPARE(scene->model("Model3D1")->rotationY(), expected);
    // The baubles follow in rotationZ, checked here on Model3D9.
    QCOMPARE(scene->model("Model3D9")->rotationZ(), expected);
    const Model* dog = scene->model("Model3D18");
    // The dog's angle is measured from its declared 198.435 and must move by the same amount as
    // the trunk, expected - 250.
    const double turned =
        angleBetween(198.435, polarPlace(dog->position.x(), dog->position.z()).theta);
    QVERIFY(std::fabs(turned - (expected - 250.0)) < 1e-3);
}

void TestTreeMotion::rotateCopiesTheTrunkAngle() {
    auto scene = Scene::declared();
    // Only the trunk is set beforehand; rotate must copy its 90 onto the other models.
    scene->model("Model3D1")->setRotationY(90.0);
    rotate(*scene);
    for (const char* name :
         {"Model3D1", "Model3D2", "Model3D3", "Model3D4", "Model3D19", "Model3D20"})
        QCOMPARE(scene->model(name)->rotationY(), 90.0f);
    for (int i = 5; i <= 9; ++i)
        QCOMPARE(scene->model(QStringLiteral("Model3D%1").arg(i))->rotationZ(), 90.0f);
    QCOMPARE(scene->model("Model3D19")->rotationX(), 180.0f);
}

// The one table for the rule that a released window keeps at least half of itself on the
// screen holding its centre: the tree window's release, the panel's size release and the
// stored place at start all go through it. Monitors sit off the origin on every side.
void TestTreeMotion::releaseKeepsHalfTheWindowOnScreen_data() {
    // Each row gives the screen rectangles, the released window and the top-left it must end at.
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QPoint>("expected");
    const QList<QRect> one{kScreen};
    const QList<QRect> right{kScreen, kRightScreen};
    const QList<QRect> below{kScreen, kScreenBelow};
    const QList<QRect> left{kScreen, kLeftScreen};

    QTest::newRow("a window in the middle stays where it is")
        << one << QRect(700, 300, 540, 540) << QPoint(700, 300);
    // A width of 541 keeps 270 columns on screen, while the next row's 543 keeps 272, so the pair
    // pins down how an odd half is rounded.
    QTest::newRow("far right, width 541: left edge at ScreenW - 270")
        << one << QRect(1800, 300, 541, 541) << QPoint(1920 - 270, 300);
    QTest::newRow("far right, width 543: half of it rounds up to 272")
        << one << QRect(1800, 300, 543, 543) << QPoint(1920 - 272, 300);
    // A left edge at -270 leaves exactly 270 of the 540 columns off screen.
    QTest::newRow("far left: half of it sticks out to the left")
        << one << QRect(-500, 300, 540, 540) << QPoint(-270, 300);
    QTest::newRow("far up: half of it sticks out above")
        << one << QRect(300, -3000, 540, 540) << QPoint(300, -270);
    QTest::newRow("exactly half off the top needs no correction")
        << one << QRect(690, -270, 540, 540) << QPoint(690, -270);
    // Both axes are clamped: 1920 - 270 = 1650 and 1080 - 270 = 810.
    QTest::newRow("far down and right: both edges come back")
        << one << QRect(5000, 4000, 540, 540) << QPoint(1650, 810);
    QTest::newRow("exactly half off to the right needs no correction")
        << one << QRect(1650, 300, 540, 540) << QPoint(1650, 300);

    // The window's centre (2070, 570) is on the right screen, where it already keeps half, so
    // nothing moves.
    QTest::newRow("on the smaller right screen it is not pulled back to the primary")
        << right << QRect(1800, 300, 540, 540) << QPoint(1800, 300);
    // The result follows the right screen's edges: x is 3200 - 270 = 2930 and y is 0 - 270.
    QTest::newRow("past the right screen's right edge and above it")
        << right << QRect(3300, -400, 540, 540) << QPoint(2930, -270);
    // The bottom limit is the right screen's 1024 - 270 = 754, not the primary's 810.
    QTest::newRow("below the shorter right screen: its own bottom edge")
        << right << QRect(2500, 1000, 540, 540) << QPoint(2500, 754);

    QTest::newRow("on the monitor below the primary it stays")
        << below << QRect(300, 1500, 540, 540) << QPoint(300, 1500);
    // 2160 - 270 = 1890, taken from the lower monitor's bottom edge rather than from its height of
    // 1080.
    QTest::newRow("past the bottom of the monitor below: its bottom edge, not its height")
        << below << QRect(300, 2100, 540, 540) << QPoint(300, 2160 - 270);

    QTest::newRow("on the monitor to the left of the primary it stays")
        << left << QRect(-1000, 300, 540, 540) << QPoint(-1000, 300);
    // -1280 - 270 = -1550.
    QTest::newRow("past the left monitor's left edge: its x, not 0")
        << left << QRect(-2000, 300, 540, 540) << QPoint(-1280 - 270, 300);
    // The top limit is the left monitor's top: 56 - 270 = -214.
    QTest::newRow("above the left monitor, whose top is lower")
        << left << QRect(-1000, -400, 540, 540) << QPoint(-1000, 56 - 270);

    // An empty screen list leaves the window's own top-left unchanged.
    QTest::newRow("with no screen known the window keeps its place")
        << QList<QRect>{} << QRect(5000, 4000, 540, 540) << QPoint(5000, 4000);
}

void TestTreeMotion::releaseKeepsHalfTheWindowOnScreen() {
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, window);
    QFETCH(QPoint, expected);
    QCOMPARE(keepHalfOnScreen(window, screens), expected);
}

// The panel size is fixed at 400 by 300 in the test body, so the right and bottom limits below
// subtract 400 and 300.
void TestTreeMotion::settingsPanelOpensAtThePointerOnScreen_data() {
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QPoint>("expected");
    const QList<QRect> one{kScreen};
    const QList<QRect> right{kScreen, kRightScreen};
    const QList<QRect> below{kScreen, kScreenBelow};
    const QList<QRect> left{kScreen, kLeftScreen};

    QTest::newRow("in the open the panel's corner is at the pointer")
        << one << QPoint(500, 400) << QPoint(500, 400);
    // 1920 - 400 = 1520 and 1080 - 300 = 780.
    QTest::newRow("at the bottom-right corner it sits flush with both edges")
        << one << QPoint(1919, 1079) << QPoint(1520, 780);
    QTest::newRow("left of the screen it comes in to the left edge")
        << one << QPoint(-20, 400) << QPoint(0, 400);
    // The y of -50 is kept unclamped in this row, unlike x in the row before.
    QTest::newRow("above the screen the top is left alone")
        << one << QPoint(500, -50) << QPoint(500, -50);

    // The right screen's limits are 3200 - 400 = 2800 and 1024 - 300 = 724.
    QTest::newRow("on the right screen it keeps to that screen's edges")
        << right << QPoint(3190, 1000) << QPoint(2800, 724);
    // The pointer is on the primary, so x stops at 1920 - 400 = 1520 instead of spilling onto the
    // right screen.
    QTest::newRow("near the primary's right edge it stays on the primary")
        << right << QPoint(1800, 100) << QPoint(1520, 100);
    // x 1920 is the right screen's first column, so that screen's edges apply, and the panel fits
    // as it is.
    QTest::newRow("on the right screen's first column it opens on that screen")
        << right << QPoint(1920, 500) << QPoint(1920, 500);

    QTest::newRow("in the open on the monitor below it stays at the pointer")
        << below << QPoint(500, 1500) << QPoint(500, 1500);
    // 2160 - 300 = 1860.
    QTest::newRow("at the bottom of the monitor below it is pulled up to that bottom")
        << below << QPoint(500, 2100) << QPoint(500, 2160 - 300);

    QTest::newRow("in the open on the monitor to the left it stays at the pointer")
        << left << QPoint(-1000, 200) << QPoint(-1000, 200);
    // The left monitor's right edge is 0 and its bottom is 1080, so the panel ends at (-400, 780).
    QTest::newRow("at the left monitor's bottom-right it sits flush with its edges")
        << left << QPoint(-10, 1070) << QPoint(-400, 780);

    QTest::newRow("with no screen known it opens at the pointer")
        << QList<QRect>{} << QPoint(5000, 4000) << QPoint(5000, 4000);
}

void TestTreeMotion::settingsPanelOpensAtThePointerOnScreen() {
    QFETCH(QList<QRect>, screens);
    QFETCH(QPoint, cursor);
    QFETCH(QPoint, expected);
    QCOMPARE(settingsPanelPlace(cursor, QSize(400, 300), screens), expected);
}

// QTEST_GUILESS_MAIN creates only a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestTreeMotion)
#include "tst_treemotion.moc"

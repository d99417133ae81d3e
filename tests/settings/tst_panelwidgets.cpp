// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The panel's own controls: which changes raise their events and which stay silent, the
// ranges they keep, and the parts of their look that carry meaning.
#include "GlassButton.h"
#include "GradientPanel.h"
#include "OfficeCheckBox.h"
#include "OfficeRadioGroup.h"
#include "ToggleSwitch.h"
#include "TrackBar.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace yelkora;

namespace {

// Sums the absolute red, green and blue differences and ignores alpha, so (200,30,30) against
// (190,40,30) gives 10+10+0 = 20; the glass and gradient checks use it as a loose nearness
// measure.
int colourDistance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

} // namespace

// Each private slot is a Qt Test function; a slot ending in _data supplies the rows, and QFETCH
// and QTEST read them in the slot of the same name without that suffix.
class TestPanelWidgets : public QObject {
    Q_OBJECT

private slots:
    // --- TrackBar ---------------------------------------------------------------------------

    void trackBarKeepsItsPositionInRange_data() {
        // The starting position, the value then passed to setPosition, the position expected
        // afterwards, and how many changed signals that one call may raise.
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("changes");
        QTest::newRow("a real change is announced once") << 0 << 7 << 7 << 1;
        QTest::newRow("the same position is not announced") << 7 << 7 << 7 << 0;
        // The range set below is -15 .. 15, so -40 clamps to -15, and moving from 0 counts as one
        // change.
        QTest::newRow("below the minimum stops at it") << 0 << -40 << -15 << 1;
        QTest::newRow("above the maximum stops at it") << 0 << 99 << 15 << 1;
        // 99 clamps to 15, which is where the bar already stands, so nothing is announced: the
        // comparison is made after clamping, not against the requested value.
        QTest::newRow("clamped onto the current position is no change") << 15 << 99 << 15 << 0;
    }
    void trackBarKeepsItsPositionInRange() {
        QFETCH(int, start);
        QFETCH(int, set);
        TrackBar bar;
        bar.setMin(-15);
        bar.setMax(15);
        // The start is set before the spy exists, so the signals raised while setting up are not
        // counted.
        bar.setPosition(start);
        QSignalSpy changed(&bar, &TrackBar::changed);
        bar.setPosition(set);
        QTEST(bar.position(), "position");
        QTEST(int(changed.count()), "changes");
        // The signal's first argument carries the new position, which must match what position()
        // reports.
        if (!changed.isEmpty())
            QCOMPARE(changed.last().first().toInt(), bar.position());
    }

    // Each row starts at 500 within 120 .. 1200 and then narrows the range, maximum first and
    // minimum second.
    void trackBarRangeChangeMovesThePosition_data() {
        QTest::addColumn<int>("newMin");
        QTest::addColumn<int>("newMax");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("changes");
        // The size slider's range follows the screen: 1080 high gives 216 .. 1080.
        QTest::newRow("a smaller maximum pulls the position down") << 120 << 400 << 400 << 1;
        // The maximum stays 1200 and the minimum then rises to 600, above 500, so the position is
        // pushed up once.
        QTest::newRow("a larger minimum pushes it up") << 600 << 1200 << 600 << 1;
        QTest::newRow("a range that still holds it leaves it") << 216 << 1080 << 500 << 0;
    }
    // Both setters run in every row, yet at most one change is expected, so a range setter that
    // leaves the position where it is raises nothing.
    void trackBarRangeChangeMovesThePosition() {
        QFETCH(int, newMin);
        QFETCH(int, newMax);
        TrackBar bar;
        bar.setMin(120);
        bar.setMax(1200);
        bar.setPosition(500);
        QSignalSpy changed(&bar, &TrackBar::changed);
        bar.setMax(newMax);
        bar.setMin(newMin);
        QTEST(bar.position(), "position");
        QTEST(int(changed.count()), "changes");
    }

    // thumbCentre maps a position to an x pixel and positionAt maps an x pixel back; the two must
    // round-trip.
    void trackBarPointerAndPositionAgree() {
        TrackBar bar;
        bar.resize(185, 26);
        // Fewer positions than pixels: every position has a place of its own.
        bar.setMin(-15);
        // 31 positions across a 185-pixel bar, so each one gets its own pixel and the round trip
        // is exact.
        bar.setMax(15);
        for (int p = bar.min(); p <= bar.max(); ++p)
            QCOMPARE(bar.positionAt(bar.thumbCentre(p)), p);
        // More positions than pixels: places never go backwards and the ends are reachable.
        bar.setMax(1200);
        bar.setMin(120);
        for (int p = bar.min() + 1; p <= bar.max(); ++p)
            QVERIFY(bar.thumbCentre(p) >= bar.thumbCentre(p - 1));
        QCOMPARE(bar.positionAt(bar.thumbCentre(bar.min())), bar.min());
        QCOMPARE(bar.positionAt(bar.thumbCentre(bar.max())), bar.max());
        // Pixels left of the widget or past its 185-pixel width clamp to the ends of the range.
        QCOMPARE(bar.positionAt(-50), bar.min());
        QCOMPARE(bar.positionAt(500), bar.max());
    }

    void trackBarDragFollowsThePointer() {
        TrackBar bar;
        bar.resize(185, 26);
        bar.setMin(-15);
        bar.setMax(15);
        bar.show();
        QSignalSpy changed(&bar, &TrackBar::changed);
        QSignalSpy released(&bar, &TrackBar::mouseReleased);
        // The press lands on the thumb's own centre, so it grabs the thumb instead of jumping it
        // to the pointer.
        const QPoint thumb = bar.thumbRect().center();
        QTest::mousePress(&bar, Qt::LeftButton, {}, thumb);
        QCOMPARE(bar.thumbLook(), TrackBar::ThumbLook::Pressed);
        QCOMPARE(changed.count(), 0); // grabbing the thumb does not move it
        // With the button held, a move to the place of position 5 drags the thumb there at once,
        // raising exactly one change.
        QTest::mouseMove(&bar, QPoint(bar.thumbCentre(5), thumb.y()));
        QCOMPARE(bar.position(), 5);
        QCOMPARE(released.count(), 0);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(bar.thumbCentre(5), thumb.y()));
        // mouseReleased comes only when the button comes up, not during the drag.
        QCOMPARE(released.count(), 1);
        QCOMPARE(changed.count(), 1);
        QVERIFY(bar.thumbLook() != TrackBar::ThumbLook::Pressed);
    }

    // The bar starts at 0 in -15 .. 15; page up moves by a tenth of the 30-wide range, which is 3.
    void trackBarKeysAndWheelMoveIt_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("position");
        QTest::newRow("right") << int(Qt::Key_Right) << 1;
        QTest::newRow("left") << int(Qt::Key_Left) << -1;
        QTest::newRow("end") << int(Qt::Key_End) << 15;
        QTest::newRow("home") << int(Qt::Key_Home) << -15;
        QTest::newRow("page up, a tenth of the range") << int(Qt::Key_PageUp) << 3;
    }
    void trackBarKeysAndWheelMoveIt() {
        QFETCH(int, key);
        TrackBar bar;
        bar.setMin(-15);
        bar.setMax(15);
        QSignalSpy settled(&bar, &TrackBar::settled);
        // keyClick sends a press and then a release; the position moves on the press and settled
        // follows once.
        QTest::keyClick(&bar, Qt::Key(key));
        QTEST(bar.position(), "position");
        QCOMPARE(settled.count(), 1); // at the key's release
    }

    // A wheel notch is a whole change; one that moves nothing ends none, nor does a key that
    // moves nothing.
    void trackBarWheelNotchSettlesAtOnce() {
        // With the range 0 .. 1, one notch up goes from 0 to the maximum, and a second notch or
        // End has nowhere left to go.
        TrackBar bar;
        bar.setMin(0);
        bar.setMax(1);
        QSignalSpy settled(&bar, &TrackBar::settled);
        // Builds a wheel event at local point (5, 5) with no pixel delta and an angle delta of
        // delta on the vertical axis, and delivers it straight to the bar.
        const auto notch = [&bar](int delta) {
            QWheelEvent wheel(QPointF(5, 5), bar.mapToGlobal(QPointF(5, 5)), {}, {0, delta},
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&bar, &wheel);
        };
        notch(120);
        QCOMPARE(bar.position(), 1);
        QCOMPARE(settled.count(), 1);
        notch(120);
        QTest::keyClick(&bar, Qt::Key_End);
        // Still one: neither the notch nor the End key at the maximum moved anything, so neither
        // settled.
        QCOMPARE(settled.count(), 1);
    }

    // The slider paints nothing of its own outside its groove, thumb and ticks, so the
    // picture behind it shows through.
    void trackBarShowsWhatIsBehindIt() {
        // A solid red parent shows up in any pixel the bar leaves unpainted.
        QWidget behind;
        behind.setAutoFillBackground(true);
        behind.setPalette(QPalette(QColor(200, 30, 30)));
        behind.resize(185, 26);
        auto* bar = new TrackBar(&behind);
        bar->setGeometry(0, 0, 185, 26);
        bar->setMin(0);
        bar->setMax(10);
        const QImage image = behind.grab().toImage();
        // Corners and two points off the groove line at y = 7 must keep the parent's exact red.
        for (const QPoint p : {QPoint(0, 0), QPoint(92, 1), QPoint(184, 25), QPoint(92, 17)})
            QCOMPARE(image.pixelColor(p), QColor(200, 30, 30));
        // ... and that the groove runs from white to black.
        const QColor left = image.pixelColor(bar->thumbCentre(2), 7);
        const QColor right = image.pixelColor(bar->thumbCentre(9), 7);
        QVERIFY(left.lightness() > 180);
        QVERIFY(right.lightness() < 60);
    }

    // --- ToggleSwitch -----------------------------------------------------------------------

    void toggleSwitchAnnouncesEveryStateChange_data() {
        // The starting state, the state then set, and how many clicked signals that second
        // setState may raise.
        QTest::addColumn<bool>("startOn");
        QTest::addColumn<bool>("setOn");
        QTest::addColumn<int>("clicks");
        QTest::newRow("off to on is a click") << false << true << 1;
        QTest::newRow("on to off is a click") << true << false << 1;
        QTest::newRow("on to on is none") << true << true << 0;
        QTest::newRow("off to off is none") << false << false << 0;
    }
    // Unlike the check box below, the switch raises clicked from setState whenever the state
    // really changes.
    void toggleSwitchAnnouncesEveryStateChange() {
        QFETCH(bool, startOn);
        QFETCH(bool, setOn);
        using State = ToggleSwitch::State;
        ToggleSwitch toggle;
        toggle.setState(startOn ? State::On : State::Off);
        QSignalSpy clicked(&toggle, &ToggleSwitch::clicked);
        toggle.setState(setOn ? State::On : State::Off);
        QCOMPARE(toggle.isOn(), setOn);
        QTEST(int(clicked.count()), "clicks");
    }

    void toggleSwitchClickFlipsItAndItsCaption() {
        ToggleSwitch toggle;
        toggle.resize(60, 20);
        toggle.setOnCaption(QStringLiteral("Укл"));
        toggle.setOffCaption(QStringLiteral("Адкл"));
        QSignalSpy clicked(&toggle, &ToggleSwitch::clicked);
        // Taken while still off, to compare with the place after the click.
        const QRect offThumb = toggle.thumbRect();
        // With no position given the click lands at the widget's centre, (30, 10), which lies
        // inside the 38-pixel switch.
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QVERIFY(toggle.isOn());
        QCOMPARE(toggle.caption(), QStringLiteral("Укл"));
        QCOMPARE(clicked.count(), 1);
        // The thumb sits 3 pixels inside the 38-pixel switch: left when off, right when on.
        QCOMPARE(offThumb, QRect(3, 3, 14, 14));
        // When on, the thumb starts at 38 - 3 - 14 = 21.
        QCOMPARE(toggle.thumbRect(), QRect(21, 3, 14, 14));
        QCOMPARE(toggle.switchRect(), QRect(0, 0, 38, 20));
    }

    // The captions are set before the first resize, so 60 is the laid-out width the next step must
    // keep.
    void toggleSwitchWidensForALongerCaption() {
        ToggleSwitch toggle;
        toggle.setOnCaption(QStringLiteral("I"));
        toggle.setOffCaption(QStringLiteral("O"));
        toggle.resize(60, 20);
        toggle.setOffCaption(QStringLiteral("Q"));
        QCOMPARE(toggle.width(), 60); // the laid-out width is kept while the captions fit
        const QString longer = QStringLiteral("Адключана");
        toggle.setOffCaption(longer);
        // The width needed is the 38-pixel switch, a 4-pixel gap and the caption's advance in the
        // widget's font.
        QVERIFY(toggle.width() >= 38 + 4 + toggle.fontMetrics().horizontalAdvance(longer));
        // Only the width grows; the height is left at 20.
        QCOMPARE(toggle.height(), 20);
    }

    // --- OfficeCheckBox ---------------------------------------------------------------------

    void checkBoxFromCodeIsSilent() {
        // setChecked never raises clicked, whether it changes the state or repeats it.
        OfficeCheckBox box;
        QSignalSpy clicked(&box, &OfficeCheckBox::clicked);
        box.setChecked(true);
        box.setChecked(false);
        box.setChecked(false);
        QVERIFY(!box.isChecked());
        QCOMPARE(clicked.count(), 0);
    }

    // The press at (8, 10) is followed by a release inside the 116-pixel width, which checks the
    // box, or a release at x = 200, outside it, which leaves it unchecked.
    void checkBoxUserClickToggles_data() {
        QTest::addColumn<QPoint>("releaseAt");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("clicks");
        QTest::newRow("a click on the box checks it") << QPoint(60, 10) << true << 1;
        QTest::newRow("a press dragged off the box does nothing") << QPoint(200, 10) << false << 0;
    }
    void checkBoxUserClickToggles() {
        QFETCH(QPoint, releaseAt);
        OfficeCheckBox box;
        box.resize(116, 20);
        QSignalSpy clicked(&box, &OfficeCheckBox::clicked);
        QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(8, 10));
        QTest::mouseRelease(&box, Qt::LeftButton, {}, releaseAt);
        QTEST(box.isChecked(), "checked");
        QTEST(int(clicked.count()), "clicks");
    }

    // --- OfficeRadioGroup -------------------------------------------------------------------

    void radioGroupKeepsItsIndexInRange_data() {
        // The value passed to setItemIndex and the index it must settle on with four items.
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("index");
        // Indexes above the last item clamp to 3, and any negative value becomes -1, no selection.
        QTest::newRow("a stored 7 selects the last item") << 7 << 3;
        QTest::newRow("a stored -5 selects none") << -5 << -1;
        QTest::newRow("none") << -1 << -1;
        QTest::newRow("Belarusian") << 2 << 2;
    }
    // Selecting from code is silent: clicked stays at zero in every row.
    void radioGroupKeepsItsIndexInRange() {
        QFETCH(int, set);
        OfficeRadioGroup group;
        group.setItems({"English", "Русский", "Беларуская", "Українська"});
        QSignalSpy clicked(&group, &OfficeRadioGroup::clicked);
        group.setItemIndex(set);
        QTEST(group.itemIndex(), "index");
        QCOMPARE(clicked.count(), 0);
    }

    void radioGroupUserPickIsAClick() {
        OfficeRadioGroup group;
        // The group is sized before setItems, so itemRect has room to lay out the four items.
        group.resize(102, 121);
        group.setItems({"English", "Русский", "Беларуская", "Українська"});
        QSignalSpy clicked(&group, &OfficeRadioGroup::clicked);
        QTest::mouseClick(&group, Qt::LeftButton, {}, group.itemRect(2).center());
        QCOMPARE(group.itemIndex(), 2);
        QCOMPARE(clicked.count(), 1);
        // The items lie one under another.
        for (int i = 1; i < 4; ++i)
            QVERIFY(group.itemRect(i).top() >= group.itemRect(i - 1).bottom());
    }

    // --- GlassButton and GradientPanel ------------------------------------------------------

    void glassButtonGlowsWhileHeldDown() {
        // The sample point sits in the lower half of the 40-pixel button, away from the shine.
        GlassButton button;
        button.resize(60, 40);
        button.setBackColor(QColor(0, 128, 0));
        const QPoint centre(30, 30); // below the shine
        const QColor up = button.grab().toImage().pixelColor(centre);
        // setDown changes only the look; the spy is created afterwards so it does not count.
        button.setDown(true);
        const QColor down = button.grab().toImage().pixelColor(centre);
        const QColor glow = button.glowColor();
        // Held down, the face must be nearer the glow colour than it was when up; the failure
        // message prints both colours.
        QVERIFY2(colourDistance(down, glow) < colourDistance(up, glow),
                 qPrintable(up.name() + u' ' + down.name()));
        QSignalSpy clicked(&button, &GlassButton::clicked);
        button.setDown(false);
        // A real click at the centre raises clicked once.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }

    // Whatever lies behind the glass, its face looks the same: needles and cones behind the
    // Exit button must not show through as stains.
    void glassButtonFaceHidesWhatLiesBehind() {
        // Paints a red button at (10, 10), 64 x 40, over a parent of the given colour and crops a
        // 56 x 32 area 4 pixels inside the button's edges.
        const auto face = [](const QColor& behind) {
            QWidget parent;
            parent.resize(80, 60);
            parent.setAutoFillBackground(true);
            QPalette palette = parent.palette();
            palette.setColor(QPalette::Window, behind);
            parent.setPalette(palette);
            auto* button = new GlassButton(&parent);
            button->setGeometry(10, 10, 64, 40);
            button->setBackColor(QColor(255, 0, 0));
            // The face inside the rounded corners.
            return parent.grab().toImage().copy(QRect(14, 14, 56, 32));
        };
        const QImage overSky = face(QColor(224, 238, 251));
        const QImage overNeedles = face(QColor(18, 62, 38));
        // Identical images over two very different backgrounds mean no pixel of the face lets the
        // parent through.
        QCOMPARE(overNeedles, overSky);
        // Still the red of the declaration, at half strength over pale frost.
        const QColor middle = overSky.pixelColor(28, 24);
        QVERIFY2(middle.red() > 200 && middle.green() < 150 && middle.blue() < 150,
                 qPrintable(middle.name()));
    }

    // bandColor takes two colours, a band index and a band count; band 0 gives the first colour
    // and the last band, 127 of 128, gives the second exactly.
    void gradientPanelRunsFromSkyBlueToNavy() {
        QCOMPARE(GradientPanel::bandColor(colours::clSkyBlue, colours::clNavy, 0, 128),
                 colours::clSkyBlue);
        QCOMPARE(GradientPanel::bandColor(colours::clSkyBlue, colours::clNavy, 127, 128),
                 colours::clNavy);
        GradientPanel panel;
        panel.resize(320, 30);
        const QImage image = panel.grab().toImage();
        // The painted top and bottom rows only need to lie within 12 summed channel units of the
        // end colours.
        QVERIFY(colourDistance(image.pixelColor(160, 0), colours::clSkyBlue) < 12);
        QVERIFY(colourDistance(image.pixelColor(160, 29), colours::clNavy) < 12);
        // One colour across each row: the gradient is vertical.
        QCOMPARE(image.pixelColor(0, 15), image.pixelColor(319, 15));
    }
};

// Creates the application object the widgets need and runs every private slot; the moc include
// follows because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestPanelWidgets)
#include "tst_panelwidgets.moc"

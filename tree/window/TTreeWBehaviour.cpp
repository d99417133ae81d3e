// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What the tree window does by itself: its three timers (turning, fading in, the dog's
// blink), the mouse (dragging the window, turning by hand, opening and hiding the settings
// panel, keeping the window on a screen) and the save when it closes.
//
// Nothing here draws: handlers change the scene and ask for a redraw, and a tick that changes
// nothing visible asks for none, so a still tree with dark lanterns costs no frames.
#include "Autostart.h"
#include "DesktopScreens.h"
#include "PanelLink.h"
#include "RotationStep.h"
#include "SettingsFile.h"
#include "TreeMotion.h"
#include "TTreeW.h"
#include "X11Desktop.h"

#include <algorithm>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>

namespace yelkora {

namespace {

constexpr int kTickInterval = 50;        // ms, turning and fading in
constexpr int kEyesOpenInterval = 10000; // ms between blinks
constexpr int kEyesShutInterval = 100;   // ms the dog keeps its eyes shut
constexpr double kFadeInStep = 0.06;     // of full opacity per tick
constexpr int kDeclaredOpacity = 255;    // the opacity slider's declared position

const QString kTrunk = QStringLiteral("Model3D1");
const QString kDog = QStringLiteral("Model3D18");
const QString kDogEyesOpen = QStringLiteral("LightMaterialSource1");
const QString kDogEyesShut = QStringLiteral("LightMaterialSource7");

bool anyAnimationEnabled(const Scene& scene) {
    const auto& animations = scene.animations();
    return std::any_of(animations.begin(), animations.end(),
                       [](const auto& animation) { return animation->enabled(); });
}

} // namespace

void TTreeW::initBehaviour() {
    if (!m_screens)
        m_screens = &desktopScreens;

    m_vrashenie.setClock([this] { return now(); });
    m_poyavlenie.setClock([this] { return now(); });
    connect(&m_vrashenie, &QTimer::timeout, this, &TTreeW::vrashenieTimer);
    connect(&m_poyavlenie, &QTimer::timeout, this, &TTreeW::poyavlenieTimer);
    connect(&m_morganie, &QTimer::timeout, this, &TTreeW::morganieTimer);
    m_vrashenie.start(kTickInterval);
    m_poyavlenie.start(kTickInterval);
    m_morganie.start(kEyesOpenInterval);
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &TTreeW::Viewport3D1Repaint);
    // Its frame is drawn the moment its turn comes: a coarse timer and another update request
    // after it would let the frames slip below their rate.
    m_movingPace.setSingleShot(true);
    m_movingPace.setTimerType(Qt::PreciseTimer);
    connect(&m_movingPace, &QTimer::timeout, this, [this] {
        if (m_redrawPending && isExposed())
            renderNow();
    });

    // Qt tells of a monitor gone, come or resized one screen at a time; the tree moves once
    // the list has settled.
    m_screensSettle.setSingleShot(true);
    m_screensSettle.setInterval(0);
    connect(&m_screensSettle, &QTimer::timeout, this, &TTreeW::followScreens);
    const auto watchScreen = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, &m_screensSettle, qOverload<>(&QTimer::start));
    };
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
        watchScreen(screen);
        m_screensSettle.start();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, &m_screensSettle,
            qOverload<>(&QTimer::start));
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, &m_screensSettle,
            qOverload<>(&QTimer::start));
}

void TTreeW::setScreens(Screens screens) {
    m_screens = screens ? std::move(screens) : Screens(&desktopScreens);
}

bool TTreeW::mobility() const {
    return m_panel ? m_panel->mobility() : true;
}

int TTreeW::speedPosition() const {
    return m_panel ? m_panel->speedPosition() : 0;
}

int TTreeW::opacityPosition() const {
    return m_panel ? m_panel->opacityPosition() : kDeclaredOpacity;
}

bool TTreeW::lampsOn() const {
    // The lamp switch is what runs the lanterns' animations; without the panel the
    // animations themselves tell.
    return m_panel ? m_panel->lampsOn() : anyAnimationEnabled(*m_scene);
}

bool TTreeW::exitFadeRunning() const {
    return m_panel && m_panel->exitFadeRunning();
}

void TTreeW::FormCreate() {
    initShortcutPath();
    // Captures the trunk's angle before anything has turned it (the panel restores the
    // stored angle only afterwards) and the satellites' places around the axis.
    m_motion = std::make_unique<TreeMotion>(*m_scene);
    m_scene->setOpacity(0.0);
    // The creation-time material bindings were made with the scene, before its upload.
}

void TTreeW::vrashenieTimer() {
    if (m_motion)
        m_motion->rotationTick(RotationStep);
    // While a fade runs, its own steps draw the frames.
    if (m_poyavlenie.isActive() || exitFadeRunning())
        return;
    if (static_cast<double>(RotationStep) != 0.0) {
        repaintMoving();
    } else if (lampsOn()) {
        Viewport3D1Repaint();
    } else {
        // Nothing turns or blinks: no wake-ups twenty times a second for nothing. A new
        // speed, the lamps or anything else that asks for a frame starts the ticks again.
        m_vrashenie.stop();
    }
}

void TTreeW::wakeTicks() {
    // A stopped timer starts afresh: a still tree owes no steps for the time it stood.
    if (!m_vrashenie.isActive() && !m_saved)
        m_vrashenie.start();
}

void TTreeW::poyavlenieTimer() {
    m_scene->setOpacity(static_cast<double>(m_scene->opacity()) + kFadeInStep);
    if (static_cast<double>(m_scene->opacity()) >= opacityPosition() / 255.0)
        m_poyavlenie.stop();
    repaintMoving();
}

void TTreeW::morganieTimer() {
    const bool eyesOpen = m_morganie.interval() == kEyesOpenInterval;
    Model* dog = m_scene->model(kDog);
    if (dog && !dog->meshes.empty())
        dog->meshes.front().material = m_scene->material(eyesOpen ? kDogEyesShut : kDogEyesOpen);
    Viewport3D1Repaint();
    m_morganie.setInterval(eyesOpen ? kEyesShutInterval : kEyesOpenInterval);
}

void TTreeW::Viewport3D1MouseDown(Qt::MouseButton button, const QPoint& globalPos) {
    if (button == Qt::LeftButton) {
        bringToFront();
        if (mobility())
            startWindowDrag(globalPos);
        if (m_panel)
            m_panel->showhide(QStringLiteral("h"));
    } else if (button == Qt::RightButton) {
        if (!m_panel)
            return;
        m_panel->placeAndShow(
            settingsPanelPlace(globalPos, m_panel->panelSize(globalPos), m_screens()));
        m_panel->showhide(QStringLiteral("s"));
    }
}

void TTreeW::openPanelAtPointer() {
    Viewport3D1MouseDown(Qt::RightButton,
                         m_desktop ? m_desktop->pointerPosition() : toDevice(QCursor::pos()));
}

void TTreeW::Viewport3D1MouseUp() {
    const QPoint place = m_dragPlace.value_or(serverPosition());
    m_dragPlace.reset();
    keepHalfOnScreenFrom(place);
}

void TTreeW::followScreens() {
    if (handle() && !m_dragging)
        keepHalfOnScreenFrom(serverPosition());
    if (m_panel)
        m_panel->screensChanged();
}

void TTreeW::keepHalfOnScreenFrom(const QPoint& place) {
    const QPoint kept = keepHalfOnScreen(QRect(place, pixelSize()), m_screens());
    if (kept != place)
        moveTree(kept);
}

void TTreeW::Viewport3D1MouseWheel(int delta) {
    if (!mobility() || speedPosition() != 0)
        return;
    if (m_motion)
        m_motion->wheel(delta);
    if (!m_poyavlenie.isActive() && !exitFadeRunning())
        repaintMoving();
}

void TTreeW::FormClose() {
    if (m_saved)
        return;
    m_saved = true;
    SaveSettings();
}

bool TTreeW::SaveSettings() {
    bool saved = true;
    // Without the panel there are no control values to store; what the file holds stays.
    if (m_panel) {
        SettingsValues values;
        m_panel->collectSettings(values);
        // What the window last knew, never a question to the X server: this save also runs
        // after the display has gone (saveWhenDisplayLost). No window manager moves this
        // override-redirect window, so it knows its place exactly, in device pixels.
        const QPoint place = devicePlace();
        values.top = place.y();
        values.left = place.x();
        const Model* trunk = m_scene->model(kTrunk);
        values.rotate = trunk ? roundHalfEven(trunk->rotationY()) : 0;
        // Read afresh: the panel may have let go of its own copy when it was closed, and
        // whatever else the file holds (other sections, comments) must survive.
        SettingsFile file(SettingsFile::defaultPath());
        saved = writeSettings(file, values);
    }
    // Each writer reports its own failure in one line; the run ends either way.
    const bool shortcut = writeShortcutIfPending(runningProgramFile());
    return saved && shortcut;
}

void TTreeW::startWindowDrag(const QPoint& globalPos) {
    // The window follows the pointer by itself, so the drag needs no window manager.
    m_dragging = true;
    m_dragPointerStart = globalPos;
    m_dragWindowStart = serverPosition();
    m_dragPlace = m_dragWindowStart;
    // The grab keeps the moves coming when the pointer outruns the window or leaves the
    // drawn pixels that make up the window's input shape.
    setMouseGrabEnabled(true);
}

void TTreeW::endWindowDrag() {
    if (!m_dragging)
        return;
    m_dragging = false;
    setMouseGrabEnabled(false);
}

void TTreeW::mousePressEvent(QMouseEvent* event) {
    // Qt has divided the server's pointer place by the screen's scale: multiplied back, it is
    // exact again.
    Viewport3D1MouseDown(event->button(), toDevice(event->globalPosition(), this));
    event->accept();
}

void TTreeW::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    // Measured from where the drag began, so missed or merged moves leave no error behind.
    const QPoint place =
        m_dragWindowStart + (toDevice(event->globalPosition(), this) - m_dragPointerStart);
    if (place != m_dragPlace) {
        m_dragPlace = place;
        moveTree(place);
    }
    event->accept();
}

void TTreeW::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        endWindowDrag();
    Viewport3D1MouseUp();
    event->accept();
}

void TTreeW::wheelEvent(QWheelEvent* event) {
    // A sideways wheel or a touchpad's horizontal scroll turns nothing.
    if (const int delta = event->angleDelta().y(); delta != 0)
        Viewport3D1MouseWheel(delta);
    event->accept();
}

} // namespace yelkora

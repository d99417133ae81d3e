// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What the panel does: its start-up from the settings file, the scene switches, the
// language switch, the sliders, check boxes and buttons, and the tree's fade-out at Exit.
#include "Autostart.h"
#include "Countdown.h"
#include "DesktopScreens.h"
#include "LanguageTexts.h"
#include "RotationStep.h"
#include "SettingsFile.h"
#include "TForm1.h"
#include "TreeLink.h"
#include "TreeMotion.h"
#include "ui_TForm1.h"
#include "X11Desktop.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <QCloseEvent>
#include <QKeyEvent>

namespace yelkora {

namespace {

constexpr int kLampFrameRate = 24;
constexpr double kExitFadeStep = 0.05;
constexpr double kOpacityScale = 255.0;

// Enabled together, in this order, when the lamps blink; disabled in the same order.
constexpr std::array kLampAnimations{"CL01", "CL02", "CL03", "CL04", "CL05", "CL06",
                                     "CL07", "CL08", "C1",   "C2",   "C3",   "C4"};

// The colours the lamps burn with when they do not blink: those the scene declares, so a
// blink stopped half-way leaves no lamp dimmed.
struct SteadyColour {
    const char* name;
    Argb colour;
};
// clang-format off
constexpr std::array kSteadyGlass{
    SteadyColour{"LRed",    0xFFFF0066},
    SteadyColour{"LGreen",  0xFF00FF00},
    SteadyColour{"LBlue",   0xFF00FFFF},
    SteadyColour{"LYellow", 0xFFFFFF00},
};
constexpr std::array kSteadyLights{
    SteadyColour{"L1", 0xFFFF0000},
    SteadyColour{"L2", 0xFFFF0000},
    SteadyColour{"L3", 0xFFADFF2F},
    SteadyColour{"L4", 0xFFFFFF00},
    SteadyColour{"L5", 0xFFFFFF00},
    SteadyColour{"L6", 0xFF00FFFF},
    SteadyColour{"L7", 0xFF00FFFF},
    SteadyColour{"L8", 0xFFFF0000},
};
// clang-format on

// KWin keeps every override-redirect window, the tree among them, in a layer of its own above
// all the windows it manages, whatever the X stacking order, the windows' types and states
// say: it paints them there when it composites and, under Wayland, gives them the pointer
// there too. A managed panel would show under the tree.
bool managerKeepsUnmanagedOnTop(const X11Desktop& desktop) {
    return desktop.windowManagerName() == QLatin1String("KWin");
}

QString latin(const char* name) {
    return QString::fromLatin1(name);
}

void showModel(Scene& scene, const char* name, bool visible) {
    if (Model* model = scene.model(latin(name)))
        model->visible = visible;
}

void setToggle(ToggleSwitch& toggle, bool on) {
    toggle.setState(on ? ToggleSwitch::State::On : ToggleSwitch::State::Off);
}

} // namespace

void TForm1::connectHandlers() {
    Ui::TForm1& ui = *m_ui;
    connect(ui.sizebar, &TrackBar::changed, this, &TForm1::sizebarChange);
    connect(ui.sizebar, &TrackBar::mouseReleased, this, &TForm1::sizebarMouseUp);
    connect(ui.speed, &TrackBar::changed, this, &TForm1::speedChange);
    connect(ui.speed, &TrackBar::mouseReleased, this, &TForm1::speedMouseUp);
    connect(ui.opacity, &TrackBar::changed, this, &TForm1::opacityChange);
    connect(ui.opacity, &TrackBar::mouseReleased, this, &TForm1::opacityMouseUp);
    // A change from the keys or the wheel ends as a release does: the tree takes it then, and
    // what is saved is what the tree shows.
    connect(ui.sizebar, &TrackBar::settled, this, &TForm1::sizebarMouseUp);
    connect(ui.speed, &TrackBar::settled, this, &TForm1::speedMouseUp);
    connect(ui.opacity, &TrackBar::settled, this, &TForm1::opacityMouseUp);
    connect(ui.switch1, &OfficeCheckBox::clicked, this, &TForm1::Switch1Switch);
    connect(ui.switch2, &OfficeCheckBox::clicked, this, &TForm1::Switch2Switch);
    connect(ui.button1, &GlassButton::clicked, this, &TForm1::Button1Click);
    connect(ui.button2, &GlassButton::clicked, this, &TForm1::Button2Click);
    connect(ui.ToggleSwitch1, &ToggleSwitch::clicked, this, &TForm1::ToggleSwitch1Click);
    connect(ui.ToggleSwitch2, &ToggleSwitch::clicked, this, &TForm1::ToggleSwitch2Click);
    connect(ui.ToggleSwitch3, &ToggleSwitch::clicked, this, &TForm1::ToggleSwitch3Click);
    connect(ui.rg2, &OfficeRadioGroup::clicked, this, &TForm1::rg2CheckBoxClick);
    // The ticker label passes its presses and releases on to the strip.
    connect(ui.image1, &GradientPanel::mousePressed, this, &TForm1::image1MouseDown);
    connect(ui.image1, &GradientPanel::mouseReleased, this, &TForm1::image1MouseUp);
    connect(&m_ischezanie, &QTimer::timeout, this, &TForm1::ischezanieTimer);
}

QList<QRect> TForm1::screens() const {
    return m_screens();
}

QRect TForm1::primaryScreen() const {
    return screens().value(0);
}

// --- Start-up -------------------------------------------------------------------------------

void TForm1::FormCreate() {
    if (!m_tree) {
        qWarning("yelkora: the settings panel started without a tree window");
        return;
    }
    Ui::TForm1& ui = *m_ui;
    Scene& scene = m_tree->scene();

    setAlpha(0);
    loadsettings();
    timetonewyearTimer();

    const QRect primary = primaryScreen();
    ui.sizebar->setMax(primary.height());
    ui.sizebar->setMin(minimumTreeSize(primary.height()));
    ui.rg2->setItemIndex(0);

    // The file is needed only here: the save at the close opens it afresh. A first value that
    // cannot be written is reported once and still used, so start-up always completes.
    Model* trunk = scene.model(QStringLiteral("Model3D1"));
    const int treeAngle = trunk ? roundHalfEven(trunk->rotationY()) : 0;
    SettingsValues stored;
    {
        SettingsFile settingsIni;
        stored = loadStartupValues(settingsIni, primary.size(), treeAngle);
    }

    // Applied in the file's order. A toggle switch runs its handler as its state changes and
    // the speed reaches RotationStep through speedChange; the check boxes change silently.
    if (trunk)
        trunk->setRotationY(stored.rotate);
    setToggle(*ui.ToggleSwitch1, stored.ts1);
    setToggle(*ui.ToggleSwitch2, stored.ts2);
    setToggle(*ui.ToggleSwitch3, stored.ts3);
    ui.switch1->setChecked(stored.autorun);
    ui.switch2->setChecked(stored.ontop);
    ui.switch3->setChecked(stored.mobility);
    ui.sizebar->setPosition(stored.size);
    ui.speed->setPosition(stored.rotation);
    ui.rg2->setItemIndex(stored.lang);
    ui.opacity->setPosition(stored.opacity);
    // The tree fades in to this level (it reads the slider as it goes).
    m_treeOpacity = ui.opacity->position();

    QRect tree = m_tree->treeGeometry();
    const int side = ui.sizebar->position();
    tree.setSize(QSize(side, side));
    m_tree->setTreeGeometry(tree);

    // A stored place may lie off every screen now (a monitor gone, a hand-edited file); the
    // tree comes back far enough to be grabbed, and a reachable place is kept as it is.
    tree.moveTopLeft(QPoint(stored.left, stored.top));
    tree.moveTopLeft(keepHalfOnScreen(tree, screens()));
    m_tree->setTreeGeometry(tree);

    // The panel is created above the others already; X11 has no toolkit window to hide.
    if (!windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The tree follows the stored choice at once, so the box never says otherwise.
    if (m_tree->stayOnTop() != ui.switch2->isChecked())
        m_tree->setStayOnTop(ui.switch2->isChecked());

    ToggleSwitch1Click();
    ToggleSwitch2Click();
    ToggleSwitch3Click();
    rg2CheckBoxClick();
    rotate();
}

bool TForm1::FormCloseQuery() {
    // The settings file was let go at the end of start-up; the save at the close opens it
    // again, so there is nothing to release here.
    return true;
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // A close request (the window manager's close button) hides the panel at once, and
    // a running fade or the raising every 50 ms would otherwise go on for a hidden panel.
    settleHidden();
    event->accept();
}

// --- Scene switches -------------------------------------------------------------------------

void TForm1::ToggleSwitch1Click() {
    if (!m_tree)
        return;
    Scene& scene = m_tree->scene();
    if (m_ui->ToggleSwitch1->isOn()) {
        const double now = m_sceneClock();
        for (const char* name : kLampAnimations) {
            if (ColorAnimation* animation = scene.animation(latin(name)))
                animation->enable(now);
            scene.animationFrameRate = kLampFrameRate;
        }
    } else {
        for (const char* name : kLampAnimations)
            if (ColorAnimation* animation = scene.animation(latin(name)))
                animation->disable();
        for (const SteadyColour& glass : kSteadyGlass)
            if (Material* material = scene.material(latin(glass.name)))
                material->emissive = glass.colour;
        for (const SteadyColour& lamp : kSteadyLights)
            if (Light* light = scene.light(latin(lamp.name)))
                light->color = lamp.colour;
    }
    // Also when blinking starts: the tree window notices enabled animations as it draws.
    m_tree->Viewport3D1Repaint();
}

void TForm1::ToggleSwitch2Click() {
    if (!m_tree)
        return;
    showModel(m_tree->scene(), "Model3D18", m_ui->ToggleSwitch2->isOn());
    m_tree->Viewport3D1Repaint();
}

void TForm1::ToggleSwitch3Click() {
    if (!m_tree)
        return;
    const bool on = m_ui->ToggleSwitch3->isOn();
    showModel(m_tree->scene(), "Model3D19", on);
    showModel(m_tree->scene(), "Model3D20", on);
    m_tree->Viewport3D1Repaint();
}

void TForm1::rotate() {
    if (m_tree)
        yelkora::rotate(m_tree->scene());
}

// --- Language -------------------------------------------------------------------------------

void TForm1::rg2CheckBoxClick() {
    const int lang = m_ui->rg2->itemIndex();
    if (lang < 0 || lang >= LanguageCount)
        return;
    CurrentLang = lang;
    // The sentence first, so it is in the new language when the texts change around it.
    timetonewyearTimer();

    Ui::TForm1& ui = *m_ui;
    const auto text = [lang](UiText which) {
        return uiText(lang, which);
    };
    ui.rg2->setCaption(text(UiText::Rg2Caption));
    ui.Label1->setText(text(UiText::Label1Caption));
    ui.Label3->setText(text(UiText::Label3Caption));
    ui.Label2->setText(text(UiText::Label2Caption));
    ui.switch3->setText(text(UiText::Switch3Caption));
    ui.switch2->setText(text(UiText::Switch2Caption));
    ui.switch1->setText(text(UiText::Switch1Caption));
    ui.button1->setText(text(UiText::Button1Caption));
    ui.button2->setText(text(UiText::Button2Caption));
    ui.ddog->setText(text(UiText::DdogCaption));
    ui.kover->setText(text(UiText::KoverCaption));
    ui.fonariki->setText(text(UiText::FonarikiCaption));
    for (ToggleSwitch* toggle : {ui.ToggleSwitch1, ui.ToggleSwitch2, ui.ToggleSwitch3})
        toggle->setOnCaption(text(UiText::ToggleOnCaption));
    for (ToggleSwitch* toggle : {ui.ToggleSwitch1, ui.ToggleSwitch2, ui.ToggleSwitch3})
        toggle->setOffCaption(text(UiText::ToggleOffCaption));
}

// --- Sliders --------------------------------------------------------------------------------
// Raising the panel while a slider moves would fight the drag; a release on the slider lets
// it go on.

void TForm1::sizebarChange() {
    enable(m_bringToTop, false);
}

void TForm1::sizebarMouseUp() {
    if (m_tree) {
        const int side = m_ui->sizebar->position();
        QRect tree = m_tree->treeGeometry();
        tree.setSize(QSize(side, side));
        m_tree->setTreeGeometry(tree);
        enable(m_bringToTop, true);
        // The centre stays on the screen it is on, so a grown tree can still be grabbed.
        const QPoint kept = keepHalfOnScreen(tree, screens());
        if (kept != tree.topLeft()) {
            tree.moveTopLeft(kept);
            m_tree->setTreeGeometry(tree);
        }
    } else {
        enable(m_bringToTop, true);
    }
}

void TForm1::speedChange() {
    // The tree turns at the new speed while the thumb is still moving.
    RotationStep = float(m_ui->speed->position());
    if (m_tree)
        m_tree->speedChanged();
    enable(m_bringToTop, false);
}

void TForm1::speedMouseUp() {
    enable(m_bringToTop, true);
}

void TForm1::opacityChange() {
    enable(m_bringToTop, false);
}

void TForm1::opacityMouseUp() {
    // The Exit fade owns the opacity until the tree closes.
    if (m_tree && !m_ischezanie.isActive()) {
        const int position = m_ui->opacity->position();
        const double level = position / kOpacityScale;
        Scene& scene = m_tree->scene();
        // The tree's own fade-in ends at its first tick at or past the slider's level, so a
        // level above where it has come is left to it: setting it here would make it jump.
        // One it has already passed is set at once, and the fade-in ends there.
        const bool fadingUpToIt = m_tree->fadeInRunning() && double(scene.opacity()) < level;
        if (!fadingUpToIt) {
            if (m_tree->fadeInRunning())
                m_tree->stopFadeIn();
            scene.setOpacity(level);
            m_tree->Viewport3D1Repaint();
        }
        m_treeOpacity = position;
    }
    enable(m_bringToTop, true);
}

// --- Check boxes and buttons ----------------------------------------------------------------

void TForm1::Switch1Switch() {
    yelkora::Switch1Switch(m_ui->switch1->isChecked());
}

void TForm1::Switch2Switch() {
    if (m_tree)
        m_tree->setStayOnTop(m_ui->switch2->isChecked());
}

void TForm1::Button1Click() {
    showhide(QStringLiteral("h"));
}

void TForm1::Button2Click() {
    if (m_tree)
        m_tree->stopFadeIn();
    enable(m_ischezanie, true);
    showhide(QStringLiteral("h"));
}

void TForm1::ischezanieTimer() {
    if (!m_tree) {
        enable(m_ischezanie, false);
        return;
    }
    Scene& scene = m_tree->scene();
    // Summed in double from the stored single-precision value; the scene keeps it in 0..1.
    scene.setOpacity(double(scene.opacity()) - kExitFadeStep);
    m_tree->Viewport3D1Repaint();
    if (scene.opacity() <= 0.0f) {
        enable(m_ischezanie, false);
        m_tree->closeTree();
    }
}

// --- Title strip ----------------------------------------------------------------------------

void TForm1::image1MouseDown() {
    // The panel is not dragged by its strip; only the release keeps it on the screen.
}

void TForm1::image1MouseUp() {
    keepOnScreen();
}

void TForm1::keepOnScreen() {
    // The panel's own monitor: on a second monitor it stays there, as the tree does.
    const QRect panel = deviceGeometry();
    const QRect screen = screenHolding(QRectF(panel).center(), screens());
    int left = panel.x();
    int top = panel.y();
    if (left < screen.x())
        left = screen.x();
    if (left > screen.x() + screen.width() - panel.width())
        left = screen.x() + screen.width() - panel.width();
    if (top < screen.y())
        top = screen.y();
    if (top > screen.y() + screen.height() - panel.height())
        top = screen.y() + screen.height() - panel.height();
    if (QPoint(left, top) != panel.topLeft())
        move(toLogical(QPoint(left, top)));
}

void TForm1::screensChanged() {
    if (isVisible())
        keepOnScreen();
}

QRect TForm1::deviceGeometry() const {
    // The server's answer where there is one: Qt's logical place has been rounded.
    const QPoint place = m_desktop && internalWinId()
                             ? m_desktop->windowPosition(static_cast<xcb_window_t>(internalWinId()))
                             : toDevice(pos(), windowHandle());
    return {place, panelSize(place)};
}

// --- What the tree window reads -------------------------------------------------------------

bool TForm1::mobility() const {
    return m_ui->switch3->isChecked();
}

int TForm1::speedPosition() const {
    return m_ui->speed->position();
}

int TForm1::opacityPosition() const {
    return m_ui->opacity->position();
}

bool TForm1::lampsOn() const {
    return m_ui->ToggleSwitch1->isOn();
}

bool TForm1::exitFadeRunning() const {
    return m_ischezanie.isActive();
}

QSize TForm1::panelSize(const QPoint& at) const {
    // Laid out in logical pixels, shown at the scale of its screen.
    const double scale = scaleAtDevice(at);
    return {qRound(width() * scale), qRound(height() * scale)};
}

void TForm1::placeAndShow(const QPoint& topLeft) {
    // Compositing can be turned on at any moment, so a panel under KWin is override-redirect
    // from its first showing on: the X stacking order alone then puts it above the tree.
    if (!m_placesItself && m_desktop && managerKeepsUnmanagedOnTop(*m_desktop)) {
        becomeSelfPlaced(topLeft);
        return;
    }
    // Qt places a widget in logical pixels; at a fractional scale the device place it comes
    // back to may be a pixel off the one asked for.
    const QPoint logical = toLogical(topLeft);
    move(logical);
    m_askedPlace = toDevice(logical);
    show();
    // Opening the panel is the user's own request, so it takes the keyboard, on the control
    // that last had it or else the first tab stop. Showing alone activates nothing, and the
    // bring-to-top ticks only restack: neither takes the focus from another application.
    if (!focusWidget())
        (m_keyboardControl ? m_keyboardControl.data() : m_ui->sizebar)
            ->setFocus(Qt::ActiveWindowFocusReason);
    activateWindow();
}

void TForm1::checkPlace() {
    if (!m_askedPlace || !m_desktop || !isVisible() || !internalWinId())
        return;
    const auto window = static_cast<xcb_window_t>(internalWinId());
    if (!m_desktop->viewable(window))
        return; // not yet framed, placed and shown
    // Asked of the X server: Qt's own idea of the place follows the window manager's
    // notices, which may still be on their way. Watched through the fade-in, as a window
    // manager may show the window where it was asked and move it when it has placed it.
    const QPoint asked = *m_askedPlace;
    // A pixel is a rounding of Qt's, not a window manager's rule.
    const QPoint off = m_desktop->windowPosition(window) - asked;
    if (std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1)
        return;
    m_askedPlace.reset();
    if (m_placesItself)
        return;
    // A window manager that keeps its own idea of where the panel goes, whatever it is
    // asked, keeps it there: only an override-redirect window is placed exactly.
    becomeSelfPlaced(asked);
}

void TForm1::placeItself() {
    if (m_placesItself || !isVisible() || !m_desktop || !internalWinId())
        return;
    becomeSelfPlaced(m_desktop->windowPosition(static_cast<xcb_window_t>(internalWinId())));
}

void TForm1::becomeSelfPlaced(const QPoint& at) {
    // The flag counts only for a new native window (the old one stays inside the manager's
    // frame), made at the next show.
    m_placesItself = true;
    hide();
    destroy();
    setWindowFlags(windowFlags() | Qt::X11BypassWindowManagerHint);
    placeAndShow(at);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        showhide(QStringLiteral("h"));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused button has taken Enter itself; from anywhere else it means OK.
        if (!event->isAutoRepeat())
            m_ui->button1->click();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TForm1::collectSettings(SettingsValues& values) const {
    const Ui::TForm1& ui = *m_ui;
    values.autorun = ui.switch1->isChecked();
    values.ontop = ui.switch2->isChecked();
    values.mobility = ui.switch3->isChecked();
    // Size and opacity as the tree shows them: a slider moved by a key still held down has
    // not reached the tree yet.
    values.size = m_tree ? m_tree->treeGeometry().height() : ui.sizebar->position();
    values.rotation = ui.speed->position();
    values.lang = CurrentLang;
    values.opacity = m_treeOpacity.value_or(ui.opacity->position());
    values.ts1 = ui.ToggleSwitch1->isOn();
    values.ts2 = ui.ToggleSwitch2->isOn();
    values.ts3 = ui.ToggleSwitch3->isOn();
}

} // namespace yelkora

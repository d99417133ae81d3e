// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The settings panel: a small frameless window that floats above the others, laid out by
// TForm1.ui, fading in and out as a whole. Its controls keep their layout names and are
// reached through ui() (include "TForm1Ui.h" to use them); its handlers are public so that
// callers and tests can run one step at a time instead of waiting for the timers.
//
// The panel changes the tree window through a TreeLink and answers the tree window's
// questions as its PanelLink. Wiring, in this order: construct, setTree, setSceneClock (and
// setScreens in tests), then FormCreate once.
#pragma once

#include "PacedTimer.h"
#include "PanelLink.h"

#include <functional>
#include <memory>
#include <optional>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

namespace Ui {
class TForm1;
}

namespace yelkora {

class CaptionLabel;
class TreeLink;
class X11Desktop;

class TForm1 : public QWidget, public PanelLink {
    Q_OBJECT
    Q_PROPERTY(int alpha READ alpha WRITE setAlpha)

public:
    using Clock = std::function<QDateTime()>;
    // Seconds on the clock the scene's colour animations are timed by.
    using SceneClock = std::function<double()>;
    // The screens' geometries in device pixels, the primary screen first.
    using Screens = std::function<QList<QRect>()>;

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    Ui::TForm1& ui() { return *m_ui; }
    const Ui::TForm1& ui() const { return *m_ui; }

    // Whole-window opacity, 0 transparent .. 255 opaque.
    int alpha() const { return m_alpha; }
    void setAlpha(int alpha);

    QTimer& poyavlenie1() { return m_poyavlenie1; }
    QTimer& BringToTop() { return m_bringToTop; }
    QTimer& stroka() { return m_stroka; }
    QTimer& timetonewyear() { return m_timetonewyear; }
    QTimer& ischezanie() { return m_ischezanie; }

    // The local date and time the countdown is built from (the system clock by default).
    void setClock(Clock clock);
    // The tree window the handlers act on. Until one is set, the handlers that would change
    // the tree do nothing.
    void setTree(TreeLink* tree);
    TreeLink* tree() const { return m_tree; }
    // Must be the clock the tree window samples the animations with, or a lamp timeline
    // restarted here would run offset from what is drawn.
    void setSceneClock(SceneClock clock);
    // The screens as the desktop has them now, by default; tests lay out their own.
    void setScreens(Screens screens);

    // Start-up: restores every control from the settings file and applies it to the tree.
    void FormCreate();
    // A close request: the panel hides at once and the program goes on. Always allows it.
    bool FormCloseQuery();

    // Creates AttributionLabel below switch3; null until then.
    void loadsettings();
    CaptionLabel* AttributionLabel() const { return m_attributionLabel; }
    // Opens the maker's web site in the default browser.
    void makerSiteClick();

    // "s" fades the panel in from transparent, "h" fades it out from where it is; any other
    // text does nothing.
    void showhide(const QString& direction) override;
    // One step of the running fade.
    void poyavlenie1Timer();
    // Keeps the panel above the other windows without taking the focus.
    void BringToTopTimer();
    // Runs each time the panel becomes visible.
    void FormShow();
    // Rebuilds the countdown sentence from the clock and shows it in the title strip.
    void timetonewyearTimer();
    // Moves the title strip's marquee one character on.
    void strokaTimer();

    // The lamps blink or burn steadily at full colour.
    void ToggleSwitch1Click();
    // The dog is shown or hidden.
    void ToggleSwitch2Click();
    // The rug and the stand are shown or hidden together.
    void ToggleSwitch3Click();
    // Turns the tree's other parts to the trunk's angle.
    void rotate();
    // Switches every text of the panel and the countdown to the picked language.
    void rg2CheckBoxClick();

    void sizebarChange();
    void sizebarMouseUp();
    void speedChange();
    void speedMouseUp();
    void opacityChange();
    void opacityMouseUp();
    void Switch1Switch();
    void Switch2Switch();
    void Button1Click();
    void Button2Click();
    // One step of the tree's fade-out after Exit; at nothing left the tree window closes.
    void ischezanieTimer();
    void image1MouseDown();
    void image1MouseUp();

    // What the tree window reads and asks of the panel.
    bool mobility() const override;
    int speedPosition() const override;
    int opacityPosition() const override;
    bool lampsOn() const override;
    bool exitFadeRunning() const override;
    QSize panelSize(const QPoint& at) const override;
    void placeAndShow(const QPoint& topLeft) override;
    void screensChanged() override;
    void placeItself() override;
    // Where the panel is, in device pixels.
    QRect deviceGeometry() const;
    // Moves the panel wholly onto the screen that holds its centre (the nearest one when
    // none does), as a release on the title strip does.
    void keepOnScreen();
    void collectSettings(SettingsValues& values) const override;
    WId panelWindow() const override { return internalWinId(); }
    // Whether the panel places itself, override-redirect as the tree window is. It starts
    // out managed, as a window that takes the keyboard should be, and places itself from the
    // first time a window manager has shown it anywhere but where it was asked for: weston
    // places every window it manages by its own rules.
    bool placesItself() const { return m_placesItself; }
    // While the panel fades in: once the window manager has shown it anywhere but where it
    // was asked for, the panel makes itself override-redirect and shows again there.
    void checkPlace();
    // Takes the panel out of the window manager's hands (override-redirect) and shows it
    // again at `at`, device pixels; the fade and the keyboard carry on from where they are.
    void becomeSelfPlaced(const QPoint& at);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape hides the panel as a left press on the tree does; Enter presses OK.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setTicker(const QString& text);
    void flushToDisplay() const;
    void connectHandlers();
    QList<QRect> screens() const;
    QRect primaryScreen() const;
    // Enabling a running timer leaves its period alone, as enabling twice should.
    static void enable(QTimer& timer, bool on);
    // The state a finished fade-out leaves, for the panel about to be hidden: transparent,
    // no fade, not kept on top, the marquee still.
    void settleHidden();

    std::unique_ptr<Ui::TForm1> m_ui;
    int m_alpha = 0;
    // The fades are paced: they take their declared time however slow the frames are.
    PacedTimer m_poyavlenie1;
    QTimer m_bringToTop;
    QTimer m_stroka;
    QTimer m_timetonewyear;
    PacedTimer m_ischezanie;
    Clock m_clock;
    SceneClock m_sceneClock;
    Screens m_screens;
    TreeLink* m_tree = nullptr;
    CaptionLabel* m_attributionLabel = nullptr;
    QPointer<QWidget> m_keyboardControl;   // had the keyboard when the panel last hid
    std::unique_ptr<X11Desktop> m_desktop; // null where the display is not X11
    std::optional<QPoint> m_askedPlace;    // watched until the fade-in ends
    bool m_placesItself = false;
    // The opacity slider's position the tree was last given, or is fading in to.
    std::optional<int> m_treeOpacity;
};

// The settings window; set by the entry routine.
extern TForm1* Form1;

} // namespace yelkora

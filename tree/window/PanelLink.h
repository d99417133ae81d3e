// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What the tree window needs of the settings window. The tree window reads the panel's
// controls whenever it needs them (mobility, speed, opacity, lamps, the exit fade) and asks
// it to fade in or out; the settings window implements this, so the tree subsystem does not
// depend on the widgets.
#pragma once

#include "SettingsFile.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWindow>

namespace yelkora {

class PanelLink {
public:
    virtual ~PanelLink() = default;

    virtual bool mobility() const = 0;        // switch3 checked: drag and wheel allowed
    virtual int speedPosition() const = 0;    // speed slider, -15..15
    virtual int opacityPosition() const = 0;  // opacity slider, 15..255
    virtual bool lampsOn() const = 0;         // ToggleSwitch1 on: the lanterns blink
    virtual bool exitFadeRunning() const = 0; // the tree's closing fade (ischezanie) runs

    // Places and sizes are device pixels (DesktopScreens.h). The panel's size on the screen
    // that holds `at`.
    virtual QSize panelSize(const QPoint& at) const = 0;
    // Places the panel's top-left corner and shows it.
    virtual void placeAndShow(const QPoint& topLeft) = 0;
    // "s" fades the panel in from transparent, "h" fades it out; anything else is ignored.
    virtual void showhide(const QString& direction) = 0;

    // The values the panel's controls hold, for the save at close: autorun, ontop, mobility,
    // size, rotation, lang, opacity and ts1..ts3. The tree window adds top, left and rotate.
    virtual void collectSettings(SettingsValues& values) const = 0;

    // The panel's native window, 0 while it has none: the tree never climbs above it.
    virtual WId panelWindow() const { return 0; }
    // The window manager keeps stacking the tree over the panel (some keep every window they
    // do not manage above those they do): the panel leaves the manager's hands, so the order
    // of the two is the program's own.
    virtual void placeItself() {}
    // The monitors have changed: a shown panel comes back onto one.
    virtual void screensChanged() {}
};

} // namespace yelkora

// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The one unit of places and sizes. Every place and size Yelkora reads, clamps, stores and
// sends to X (the windows' places and sizes, the drag, the panel's clamp, the shapes, the
// wallpaper copy, and `size`, `left` and `top` in the settings file) is in device pixels:
// the X server's own pixels, those of the root window, of xrandr, of the pointer and of the
// frame the tree draws. Qt's scaling (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS, Xft.dpi)
// measures windows in logical pixels instead: each screen keeps its top-left corner at its
// device place and shrinks by its scale from there, so logical places round at a scale of
// 1.5 and do not form one continuous space once two monitors have different scales. Device
// pixels do, and they are what X answers; logical pixels are used only where a place is
// handed to Qt (a widget's move), converted here.
#pragma once

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>

class QScreen;
class QWindow;

namespace yelkora {

// The monitors in device pixels, the primary first.
QList<QRect> desktopScreens();

// The screen that holds the device pixel `device`, or the one nearest to it; null without
// screens.
QScreen* screenAtDevice(const QPoint& device);
// The scale of that screen (1 without screens).
double scaleAtDevice(const QPoint& device);

// Qt's logical place for a device place, on the screen that holds it (a device place between
// two logical ones goes to the upper left one), and the way back for
// a logical place such as a mouse event's global position; `fallback` is the screen used
// for a logical place that lies on no screen (null: the primary).
QPoint toLogical(const QPoint& device);
QPoint toDevice(const QPointF& logical, const QWindow* fallback = nullptr);

} // namespace yelkora

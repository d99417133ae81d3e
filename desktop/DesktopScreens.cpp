// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopScreens.h"

#include <cmath>
#include <limits>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace yelkora {

namespace {

// Qt keeps a screen's top-left corner in device pixels and divides its size by its scale.
QRect deviceGeometry(const QScreen& screen) {
    const QRect logical = screen.geometry();
    const double scale = screen.devicePixelRatio();
    return {logical.topLeft(),
            QSize(qRound(logical.width() * scale), qRound(logical.height() * scale))};
}

double squaredDistance(const QPointF& point, const QRect& rect) {
    const double dx = std::max({rect.left() - point.x(), 0.0, point.x() - (rect.right() + 1)});
    const double dy = std::max({rect.top() - point.y(), 0.0, point.y() - (rect.bottom() + 1)});
    return dx * dx + dy * dy;
}

// The screen whose rectangle (as `rectOf` gives it) holds `point`, else the nearest one.
template <typename RectOf> QScreen* screenHolding(const QPointF& point, RectOf rectOf) {
    QScreen* nearest = nullptr;
    double nearestDistance = std::numeric_limits<double>::infinity();
    QList<QScreen*> screens = QGuiApplication::screens();
    // The primary first, so that it wins among equally near screens.
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        screens.removeOne(primary);
        screens.prepend(primary);
    }
    for (QScreen* screen : screens) {
        const double distance = squaredDistance(point, rectOf(*screen));
        if (distance < nearestDistance) {
            nearest = screen;
            nearestDistance = distance;
        }
    }
    return nearest;
}

} // namespace

QList<QRect> desktopScreens() {
    QList<QRect> screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        screens.append(deviceGeometry(*primary));
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            screens.append(deviceGeometry(*screen));
    }
    return screens;
}

QScreen* screenAtDevice(const QPoint& device) {
    return screenHolding(QPointF(device) + QPointF(0.5, 0.5), &deviceGeometry);
}

double scaleAtDevice(const QPoint& device) {
    const QScreen* screen = screenAtDevice(device);
    return screen ? screen->devicePixelRatio() : 1.0;
}

QPoint toLogical(const QPoint& device) {
    const QScreen* screen = screenAtDevice(device);
    if (!screen)
        return device;
    const QPoint origin = screen->geometry().topLeft();
    const double scale = screen->devicePixelRatio();
    // Rounded down: Qt's way back to device pixels then lands on the place or just above and
    // to the left of it, never beyond an edge that it was pulled in from.
    const QPoint offset = device - origin;
    return origin + QPoint(static_cast<int>(std::floor(offset.x() / scale + 1e-9)),
                           static_cast<int>(std::floor(offset.y() / scale + 1e-9)));
}

QPoint toDevice(const QPointF& logical, const QWindow* fallback) {
    const QScreen* screen = nullptr;
    for (const QScreen* candidate : QGuiApplication::screens()) {
        if (QRectF(candidate->geometry()).contains(logical)) {
            screen = candidate;
            break;
        }
    }
    if (!screen)
        screen =
            fallback && fallback->screen() ? fallback->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return logical.toPoint();
    const QPointF origin = screen->geometry().topLeft();
    const double scale = screen->devicePixelRatio();
    const QPointF device = origin + (logical - origin) * scale;
    return {qRound(device.x()), qRound(device.y())};
}

} // namespace yelkora

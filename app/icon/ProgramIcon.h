// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The program icon, built into the program in every drawn size (":/icon/yelkora-<N>.png").
#pragma once

#include <QIcon>
#include <QList>

namespace yelkora {

// The sizes the icon is drawn in, smallest first.
QList<int> programIconSizes();
// All sizes in one icon, for QGuiApplication::setWindowIcon.
QIcon programIcon();

} // namespace yelkora

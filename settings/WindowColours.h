// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The named window colours the settings panel is declared with. clBtnFace and clWindowText
// are the system's colours and come from the widget palette instead.
#pragma once

#include <QColor>

namespace yelkora::colours {

inline constexpr QColor clNavy{0, 0, 128};
inline constexpr QColor clSkyBlue{166, 202, 240};
inline constexpr QColor clRed{255, 0, 0};
inline constexpr QColor clGreen{0, 128, 0};
inline constexpr QColor clGray{128, 128, 128};
inline constexpr QColor clWhite{255, 255, 255};
inline constexpr QColor clBlack{0, 0, 0};

} // namespace yelkora::colours

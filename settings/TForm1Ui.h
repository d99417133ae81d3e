// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The panel's controls by their layout names (Ui::TForm1, generated from TForm1.ui).
// Include this rather than ui_TForm1.h: only the settings library generates that header,
// and a target including it directly would try to generate its own copy.
#pragma once

#include "ui_TForm1.h"

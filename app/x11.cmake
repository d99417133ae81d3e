# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
# yelkora_x11: input and bounding shapes, the taskbar/pager/above state, the compositor check.
add_library(yelkora_x11 STATIC
    ${CMAKE_CURRENT_LIST_DIR}/X11Desktop.h
    ${CMAKE_CURRENT_LIST_DIR}/X11Desktop.cpp
)
target_include_directories(yelkora_x11 PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(yelkora_x11 PUBLIC Qt6::Gui PkgConfig::XCB)

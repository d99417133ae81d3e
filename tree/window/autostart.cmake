# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
# yelkora_autostart: the autostart entry.
add_library(yelkora_autostart STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Autostart.h
    ${CMAKE_CURRENT_LIST_DIR}/Autostart.cpp
)
target_include_directories(yelkora_autostart PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(yelkora_autostart PUBLIC Qt6::Core)

# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
# yelkora_autostart: the autostart entry.
add_library(yelkora_autostart STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Autostart.h
    ${CMAKE_CURRENT_LIST_DIR}/Autostart.cpp
)
target_include_directories(yelkora_autostart PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(yelkora_autostart PUBLIC Qt6::Core PRIVATE yelkora_config)

# yelkora_windowlinks: the two small interfaces through which the tree window and the
# settings panel reach each other (TreeLink, PanelLink); headers only.
add_library(yelkora_windowlinks INTERFACE)
target_sources(yelkora_windowlinks INTERFACE
    ${CMAKE_CURRENT_LIST_DIR}/TreeLink.h
    ${CMAKE_CURRENT_LIST_DIR}/PanelLink.h
)
target_include_directories(yelkora_windowlinks INTERFACE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(yelkora_windowlinks INTERFACE yelkora_scene)

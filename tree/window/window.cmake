# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later

# yelkora_windowlinks: the two small interfaces through which the tree window and the
# settings panel reach each other (TreeLink, PanelLink); headers only.
add_library(yelkora_windowlinks INTERFACE)
target_sources(yelkora_windowlinks INTERFACE
    ${CMAKE_CURRENT_LIST_DIR}/TreeLink.h
    ${CMAKE_CURRENT_LIST_DIR}/PanelLink.h
)
target_include_directories(yelkora_windowlinks INTERFACE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(yelkora_windowlinks INTERFACE yelkora_scene yelkora_config)

# yelkora_treewindow: the tree window, its behaviour and the no-compositor backdrop.
add_library(yelkora_treewindow STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Backdrop.h
    ${CMAKE_CURRENT_LIST_DIR}/Backdrop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ContextStart.h
    ${CMAKE_CURRENT_LIST_DIR}/ContextStart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SubBufferCopy.h
    ${CMAKE_CURRENT_LIST_DIR}/SubBufferCopy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TTreeW.h
    ${CMAKE_CURRENT_LIST_DIR}/TTreeW.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TTreeWBehaviour.cpp
)
target_include_directories(yelkora_treewindow PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(yelkora_treewindow PUBLIC yelkora_render yelkora_scene yelkora_windowlinks
    yelkora_assets yelkora_x11 Qt6::Gui Qt6::OpenGL)
# Parts of the window shown without a swap (SubBufferCopy).
find_package(OpenGL REQUIRED COMPONENTS GLX)
target_link_libraries(yelkora_treewindow PRIVATE OpenGL::GLX)
# The tree window's save at the close: the settings file and the autostart entry.
target_link_libraries(yelkora_treewindow PUBLIC yelkora_config yelkora_autostart)

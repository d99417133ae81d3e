# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The yelkora executable, at the top of the build directory.
add_executable(yelkora ${CMAKE_CURRENT_LIST_DIR}/main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CommandLine.h ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp PROPERTIES
    COMPILE_DEFINITIONS YELKORA_VERSION="${PROJECT_VERSION}")
target_link_libraries(yelkora PRIVATE yelkora_treewindow yelkora_settingswindow yelkora_icon
    yelkora_x11 yelkora_session yelkora_notice Qt6::Widgets)
set_target_properties(yelkora PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
install(TARGETS yelkora RUNTIME DESTINATION bin)

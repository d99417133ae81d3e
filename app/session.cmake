# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
# yelkora_session: the end of a desktop session (signals, a lost display) and one Yelkora per
# user and display.
add_library(yelkora_session STATIC
    ${CMAKE_CURRENT_LIST_DIR}/SessionEnd.h
    ${CMAKE_CURRENT_LIST_DIR}/SessionEnd.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SingleInstance.h
    ${CMAKE_CURRENT_LIST_DIR}/SingleInstance.cpp
)
target_include_directories(yelkora_session PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(yelkora_session PUBLIC Qt6::Core Qt6::Network)

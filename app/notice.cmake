# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
# yelkora_notice: problems told to the desktop user (notification service or message box).
find_package(Qt6 REQUIRED COMPONENTS DBus)
add_library(yelkora_notice STATIC UserNotice.h UserNotice.cpp)
target_include_directories(yelkora_notice PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(yelkora_notice PUBLIC Qt6::DBus Qt6::Widgets PRIVATE yelkora_config)

# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
# yelkora_config: the settings file, the user's folders and whole-file saves.
pkg_check_modules(SIMPLEINI REQUIRED IMPORTED_TARGET simpleini)
add_library(yelkora_config STATIC
    SettingsFile.h SettingsFile.cpp
    AtomicFile.h AtomicFile.cpp
    UserFolders.h UserFolders.cpp
    NoticeLog.h NoticeLog.cpp)
target_include_directories(yelkora_config PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(yelkora_config PUBLIC Qt6::Core PRIVATE PkgConfig::SIMPLEINI)

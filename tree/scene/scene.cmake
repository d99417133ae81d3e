# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
# yelkora_scene: the scene model with its declaration, the tree's motion and the asset loader.
add_library(yelkora_scene STATIC
    ${CMAKE_CURRENT_LIST_DIR}/SceneModel.h
    ${CMAKE_CURRENT_LIST_DIR}/SceneModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SceneDeclaration.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TreeMotion.h
    ${CMAKE_CURRENT_LIST_DIR}/TreeMotion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TickSchedule.h
    ${CMAKE_CURRENT_LIST_DIR}/TickSchedule.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PacedTimer.h
    ${CMAKE_CURRENT_LIST_DIR}/PacedTimer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RotationStep.h
    ${CMAKE_CURRENT_LIST_DIR}/RotationStep.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AssetLibrary.h
    ${CMAKE_CURRENT_LIST_DIR}/AssetLibrary.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DetailLevel.h
    ${CMAKE_CURRENT_LIST_DIR}/TextureLevels.h
    ${CMAKE_CURRENT_LIST_DIR}/TextureLevels.cpp
)
# The asset loader makes the texture levels and picks the level of detail; the renderer
# uploads and draws them, and the generator writes its files by the same rules.
target_include_directories(yelkora_scene PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(yelkora_scene PUBLIC Qt6::Core Qt6::Gui PRIVATE TinyGLTF::TinyGLTF)
# The embedded meshes and images, when the asset build has defined them (tree/assets is
# added before tree).
if(TARGET yelkora_assets)
    target_link_libraries(yelkora_scene PUBLIC yelkora_assets)
    target_compile_definitions(yelkora_scene PRIVATE YELKORA_EMBEDDED_ASSETS)
endif()

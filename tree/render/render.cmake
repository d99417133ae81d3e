# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
# yelkora_render: the renderer, the pieces it drives, its shaders and the offscreen context.
add_library(yelkora_render STATIC
    ${CMAKE_CURRENT_LIST_DIR}/OffscreenGL.h
    ${CMAKE_CURRENT_LIST_DIR}/OffscreenGL.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Renderer.h
    ${CMAKE_CURRENT_LIST_DIR}/Renderer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShaderPrograms.h
    ${CMAKE_CURRENT_LIST_DIR}/ShaderPrograms.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GpuMeshes.h
    ${CMAKE_CURRENT_LIST_DIR}/GpuMeshes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GpuTextures.h
    ${CMAKE_CURRENT_LIST_DIR}/GpuTextures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FrameBuffers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DirtyBoxes.h
    ${CMAKE_CURRENT_LIST_DIR}/DirtyBoxes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Halos.h
    ${CMAKE_CURRENT_LIST_DIR}/Halos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LampMix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SceneValues.h
    ${CMAKE_CURRENT_LIST_DIR}/LampLayers.h
    ${CMAKE_CURRENT_LIST_DIR}/LampLayers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LampTilePixels.h
    ${CMAKE_CURRENT_LIST_DIR}/LampTilePixels.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SectorOrder.h
    ${CMAKE_CURRENT_LIST_DIR}/SectorOrder.cpp
)
qt_add_resources(yelkora_render yelkora_shaders
    PREFIX /shaders
    BASE ${CMAKE_CURRENT_LIST_DIR}/shaders
    FILES
        ${CMAKE_CURRENT_LIST_DIR}/shaders/scene.vert
        ${CMAKE_CURRENT_LIST_DIR}/shaders/scene.frag
        ${CMAKE_CURRENT_LIST_DIR}/shaders/layer.vert
        ${CMAKE_CURRENT_LIST_DIR}/shaders/layer.frag
        ${CMAKE_CURRENT_LIST_DIR}/shaders/lampmix.frag
        ${CMAKE_CURRENT_LIST_DIR}/shaders/tiles.vert
        ${CMAKE_CURRENT_LIST_DIR}/shaders/halo.vert
        ${CMAKE_CURRENT_LIST_DIR}/shaders/halo.frag
)
target_include_directories(yelkora_render PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(yelkora_render PUBLIC yelkora_scene Qt6::Gui Qt6::OpenGL)

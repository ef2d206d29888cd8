# Qt dialogs of the mesh, colour, light and view commands (target tessary_dialogs).
include(${PROJECT_SOURCE_DIR}/src/viewer/image.cmake)

find_package(Qt6 REQUIRED COMPONENTS Widgets)

set(TESSARY_SRC ${PROJECT_SOURCE_DIR}/src)
add_library(tessary_dialogs STATIC
  ${TESSARY_SRC}/app/framework/dialog_exchange.cpp
  ${TESSARY_SRC}/appearance/color_swatch.cpp
  ${TESSARY_SRC}/appearance/material_dlg.cpp
  ${TESSARY_SRC}/appearance/lighting_dlg.cpp
  ${TESSARY_SRC}/viewer/viewing_dlg.cpp
  ${TESSARY_SRC}/tools/value_prompt_layout.cpp
  ${TESSARY_SRC}/tools/integer_value_dlg.cpp
  ${TESSARY_SRC}/tools/real_value_dlg.cpp
  ${TESSARY_SRC}/tools/transform_dlg.cpp
  ${TESSARY_SRC}/app/mesh_info_dlg.cpp
)
set_target_properties(tessary_dialogs PROPERTIES AUTOMOC ON)
target_include_directories(tessary_dialogs PUBLIC ${TESSARY_SRC})
target_link_libraries(tessary_dialogs PUBLIC tessary_document Qt6::Widgets PRIVATE tessary_warnings)
# The view's dialog commands (compiled with the view) also read pictures back from GL.
if(TARGET tessary_gl)
  target_link_libraries(tessary_dialogs PUBLIC tessary_gl tessary_gl_picture)
endif()

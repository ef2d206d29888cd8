# The GL layer. tessary_view_state holds what the view keeps that needs no GL (camera math,
# light fields, colour settings over the profile); tessary_gl draws: display list, material
# and light upload, camera upload, and the frame as a whole (scene_renderer), usable in any
# current GL context, the window's or an offscreen one.
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
if(NOT TARGET OpenGL::GLU)
  message(FATAL_ERROR "GLU (Mesa's libGLU) is required for the OpenGL layer")
endif()

add_library(tessary_view_state STATIC
  camera.cpp
  camera_screen.cpp
  standard_views.cpp
  ${PROJECT_SOURCE_DIR}/src/appearance/light.cpp
  ${PROJECT_SOURCE_DIR}/src/appearance/color_settings.cpp
)
target_link_libraries(tessary_view_state PUBLIC tessary_mesh tessary_appearance tessary_document
                                         PRIVATE tessary_warnings)

add_library(tessary_gl STATIC
  camera_gl.cpp
  material_gl.cpp
  model_display_list.cpp
  scene_renderer.cpp
  ${PROJECT_SOURCE_DIR}/src/appearance/light_gl.cpp
)
target_link_libraries(tessary_gl PUBLIC tessary_view_state tessary_model OpenGL::GL OpenGL::GLU
                                 PRIVATE tessary_warnings)

# Picture files: the bitmap writer needs no OpenGL, so the command-line tool and the core
# tests link it without the window.
add_library(tessary_image STATIC
  ${CMAKE_CURRENT_LIST_DIR}/bitmap_writer.cpp
)
target_include_directories(tessary_image PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tessary_image PUBLIC tessary_io PRIVATE tessary_warnings)

# Reading pictures back from OpenGL, and an off-screen context (Mesa's surfaceless EGL) for
# pictures made without a display.
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
add_library(tessary_gl_picture STATIC
  ${CMAKE_CURRENT_LIST_DIR}/pixel_readback.cpp
  ${CMAKE_CURRENT_LIST_DIR}/offscreen_gl_context.cpp
)
target_link_libraries(tessary_gl_picture PUBLIC tessary_image OpenGL::OpenGL OpenGL::EGL PRIVATE tessary_warnings)

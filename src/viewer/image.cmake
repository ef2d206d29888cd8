# Picture files: the bitmap writer needs no OpenGL, so the command-line tool and the core
# tests link it without the window.
add_library(tessary_image STATIC
  ${CMAKE_CURRENT_LIST_DIR}/bitmap_writer.cpp
)
target_include_directories(tessary_image PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tessary_image PUBLIC tessary_io PRIVATE tessary_warnings)

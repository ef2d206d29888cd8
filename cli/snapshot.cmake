# --snapshot for tessary-cli: the window's drawing in an off-screen OpenGL context.
add_library(tessary_snapshot STATIC ${CMAKE_CURRENT_LIST_DIR}/snapshot_renderer.cpp)
target_link_libraries(tessary_snapshot PUBLIC tessary_cli_lib tessary_gl tessary_gl_picture tessary_framework_qt
                                       PRIVATE tessary_warnings)
target_link_libraries(tessary-cli PRIVATE tessary_snapshot)
target_compile_definitions(tessary-cli PRIVATE TESSARY_HAS_SNAPSHOT)

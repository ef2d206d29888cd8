# Window tests: Qt Test programs on a private X server with Mesa's software OpenGL.
find_package(Qt6 REQUIRED COMPONENTS Widgets OpenGL OpenGLWidgets Test)

# tessary_gui_test(NAME SOURCES... LIBS libs...): a Qt Test program run by ctest (label gui)
# under run_under_xvfb.sh, with a configuration folder of its own.
function(tessary_gui_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test Qt6::Widgets tessary_warnings)
  target_compile_definitions(${name} PRIVATE TESSARY_TEST_DATA_DIR="${TESSARY_TEST_DATA_DIR}")
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/window/run_under_xvfb.sh $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES LABELS gui TIMEOUT 120)
endfunction()

# The view's state that needs no window: camera navigation and the colour settings.
tessary_core_test(camera_test SOURCES window/camera_test.cpp LIBS tessary_view_state)
tessary_core_test(color_settings_test SOURCES window/color_settings_test.cpp LIBS tessary_view_state)

# The real window: pixels, mouse, keys, menus, file commands.
tessary_gui_test(window_test SOURCES window/window_test.cpp window/window_fixtures.cpp LIBS tessary_app)

# The display list and the frame in a bare GL context, as an offscreen renderer uses them.
tessary_gui_test(display_list_test SOURCES window/display_list_test.cpp LIBS tessary_gl Qt6::OpenGL Qt6::Gui)

# Long use of one window: many files, each followed by the commands the menus enable.
tessary_gui_test(repeated_use_test SOURCES window/repeated_use_test.cpp window/window_fixtures.cpp LIBS tessary_app)
target_compile_definitions(repeated_use_test PRIVATE TESSARY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# A dense mesh of tiny faces in the window and the command-line picture: lit, graded, and not
# hidden under its wireframe.
tessary_gui_test(dense_mesh_picture_test SOURCES window/dense_mesh_picture_test.cpp window/window_fixtures.cpp
                 LIBS tessary_app tessary_test_support)
target_compile_definitions(dense_mesh_picture_test PRIVATE TESSARY_CLI_PATH="$<TARGET_FILE:tessary-cli>")
add_dependencies(dense_mesh_picture_test tessary-cli)

# What the window tells the user and keeps for them: open and revert prompts, the title's
# modified marker, why a command is greyed out, captions and dialog sizes.
tessary_gui_test(window_feedback_test SOURCES window/window_feedback_test.cpp window/window_fixtures.cpp
                 LIBS tessary_app tessary_test_support)

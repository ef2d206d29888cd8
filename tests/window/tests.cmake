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

# The window on the desktop: drops, remembered placement, icon, version.
tessary_gui_test(desktop_test SOURCES window/desktop_test.cpp window/window_fixtures.cpp LIBS tessary_app)
target_compile_definitions(desktop_test PRIVATE TESSARY_EXPECTED_VERSION="${PROJECT_VERSION}"
                           TESSARY_ICON_48_PNG="${PROJECT_BINARY_DIR}/packaging/icons/tessary-48.png")

# The window on a screen of scale 2.
tessary_gui_test(hidpi_test SOURCES window/hidpi_test.cpp window/window_fixtures.cpp LIBS tessary_app)
set_tests_properties(hidpi_test PROPERTIES ENVIRONMENT QT_SCALE_FACTOR=2)

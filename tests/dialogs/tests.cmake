# Tests of this area; helpers: tessary_core_test() for GoogleTest programs.

tessary_core_test(bitmap_writer_test SOURCES dialogs/bitmap_writer_test.cpp LIBS tessary_image)

# Qt Test programs under a private X server. (Stand-in until the window's helper is merged.)
find_program(TESSARY_XVFB_RUN xvfb-run REQUIRED)
function(tessary_dialogs_local_gui_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  find_package(Qt6 REQUIRED COMPONENTS Test Widgets)
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test Qt6::Widgets tessary_warnings)
  add_test(NAME ${name} COMMAND ${TESSARY_XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES LABELS gui TIMEOUT 120)
endfunction()

tessary_dialogs_local_gui_test(dialog_classes_test
  SOURCES dialogs/dialog_classes_main.cpp dialogs/value_prompts_test.cpp dialogs/appearance_dialogs_test.cpp
          dialogs/viewing_info_dialogs_test.cpp dialogs/color_chooser_stand_in.cpp
  LIBS tessary_dialogs tessary_test_support)

# Tests of this area; helpers: tessary_core_test() for GoogleTest programs.

tessary_core_test(bitmap_writer_test SOURCES dialogs/bitmap_writer_test.cpp LIBS tessary_image)

find_package(Qt6 REQUIRED COMPONENTS Test Widgets)

# Qt Test programs (tessary_gui_test of the window tests: a private X server each).
tessary_gui_test(dialog_classes_test
  SOURCES dialogs/dialog_classes_main.cpp dialogs/value_prompts_test.cpp dialogs/appearance_dialogs_test.cpp
          dialogs/viewing_info_dialogs_test.cpp
  LIBS tessary_dialogs tessary_framework_qt tessary_test_support)

# The command-line picture, run without a display.
tessary_core_test(snapshot_cli_test SOURCES dialogs/snapshot_cli_test.cpp LIBS tessary_image)
target_compile_definitions(snapshot_cli_test PRIVATE TESSARY_CLI_PATH="$<TARGET_FILE:tessary-cli>")
add_dependencies(snapshot_cli_test tessary-cli)

# The dialog commands from the real main window.
tessary_gui_test(view_dialog_commands_test
  SOURCES dialogs/view_dialog_commands_test.cpp
  LIBS tessary_app tessary_test_support)
target_compile_definitions(view_dialog_commands_test PRIVATE TESSARY_CLI_PATH="$<TARGET_FILE:tessary-cli>")
add_dependencies(view_dialog_commands_test tessary-cli)

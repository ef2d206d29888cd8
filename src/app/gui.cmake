# The Qt application: our framework layer over Qt, the view widget, the dialogs, the main
# frame and the executable `tessary` (built into the top of the build folder).
find_package(Qt6 REQUIRED COMPONENTS Widgets OpenGLWidgets OpenGL Test)

# Framework services over Qt: profile (QSettings), message box, colour and save-file
# choosers, wait cursor, command update.
add_library(tessary_framework_qt STATIC
  framework/profile_qt.cpp
  framework/ui_services_qt.cpp
  framework/dialog_units_qt.cpp
  framework/wait_cursor_qt.cpp
  framework/file_filter_qt.cpp
)
target_link_libraries(tessary_framework_qt PUBLIC tessary_document Qt6::Widgets PRIVATE tessary_warnings)

include(${CMAKE_CURRENT_LIST_DIR}/dialogs.cmake)

# The view widget and its commands.
add_library(tessary_view STATIC
  ${PROJECT_SOURCE_DIR}/src/viewer/tessary_view.cpp
  ${PROJECT_SOURCE_DIR}/src/viewer/tessary_view_commands.cpp
  ${PROJECT_SOURCE_DIR}/src/viewer/tessary_view_dialog_commands.cpp
)
target_link_libraries(tessary_view PUBLIC tessary_gl tessary_framework_qt Qt6::OpenGLWidgets Qt6::OpenGL
                                   PRIVATE tessary_warnings)
if(TARGET tessary_dialogs)
  target_link_libraries(tessary_view PUBLIC tessary_dialogs)
endif()

# Application, main frame, About box: a library, so the window tests drive the real thing.
add_library(tessary_app STATIC
  tessary_app.cpp
  main_frame.cpp
  about_dlg.cpp
  toolbar_icons_qt.cpp
)
target_link_libraries(tessary_app PUBLIC tessary_view tessary_help PRIVATE tessary_warnings)
if(TARGET tessary_dialogs)
  target_link_libraries(tessary_app PUBLIC tessary_dialogs)
endif()

add_executable(tessary main.cpp)
target_link_libraries(tessary PRIVATE tessary_app tessary_warnings)
set_target_properties(tessary PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

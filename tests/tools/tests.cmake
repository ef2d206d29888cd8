# Tests of this area; helpers: tessary_core_test() for GoogleTest programs.
tessary_core_test(tessary_tools_test
  SOURCES
    tools/tools_test_support.cpp
    tools/quadric_test.cpp
    tools/decimator_test.cpp
    tools/decimation_depth_test.cpp
    tools/indexed_heap_test.cpp
    tools/tessellation_test.cpp
    tools/vertex_tools_test.cpp
  LIBS tessary_tools tessary_io)

tessary_core_test(tessary_tool_commands_test
  SOURCES
    tools/tools_test_support.cpp
    tools/tools_commands_test.cpp
  LIBS tessary_document)

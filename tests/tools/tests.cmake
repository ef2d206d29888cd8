# Tests of this area; helpers: tessary_core_test() for GoogleTest programs.
tessary_core_test(tessary_tools_test
  SOURCES
    tools/tools_test_support.cpp
    tools/quadric_test.cpp
    tools/decimator_test.cpp
    tools/decimation_equivalence_test.cpp
    tools/tessellation_test.cpp
  LIBS tessary_tools tessary_io)

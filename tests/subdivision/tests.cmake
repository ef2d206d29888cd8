# Tests of this area; helpers: tessary_core_test() for GoogleTest programs.
tessary_core_test(subdivision_test
  SOURCES
    subdivision/subdivision_test_support.cpp
    subdivision/subdivider_test.cpp
    subdivision/triangle_schemes_test.cpp
    subdivision/quad_schemes_test.cpp
  LIBS tessary_subdivision)

tessary_core_test(subdivide_command_test
  SOURCES
    subdivision/subdivision_test_support.cpp
    subdivision/subdivide_command_test.cpp
  LIBS tessary_document)

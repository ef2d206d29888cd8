# Tests of this area; helpers: tessary_core_test() for GoogleTest programs.

# Benchmark programs of this area.
find_package(Qt6 REQUIRED COMPONENTS Widgets OpenGL OpenGLWidgets)

# Display-list compile time and orbit frames per second on a million faces (needs an X
# server: tests/window/run_under_xvfb.sh build/bench/window_bench).
add_executable(window_bench window_bench.cpp)
target_link_libraries(window_bench PRIVATE tessary_app tessary_bench_support Qt6::OpenGL tessary_warnings)

# Benchmark programs of this area.
add_executable(tools_bench tools_bench.cpp)
target_link_libraries(tools_bench PRIVATE tessary_bench_support tessary_tools tessary_warnings)

# Copy benchmark (bench/duplix_bench.sh builds and runs it). Not part of "all" and not a test.
add_executable(duplix_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/duplix_bench.cpp)
add_executable(duplix_bench_copy EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/duplix_bench_copy.cpp)
target_link_libraries(duplix_bench_copy PRIVATE duplix)
add_dependencies(duplix_bench duplix_bench_copy)

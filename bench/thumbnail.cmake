# Thumbnail benchmark (bench/thumbnail_bench.sh builds and runs it). Not part of "all" and not a test.
add_executable(thumbnail_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/thumbnail_bench.cpp)
target_link_libraries(thumbnail_bench PRIVATE imbrelle comlite Qt6::Gui)

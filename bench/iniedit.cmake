# INI editor opening benchmark (bench/iniedit.sh builds and runs it). Not part of "all" and not a test.
add_executable(iniedit_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/iniedit_bench.cpp)
target_link_libraries(iniedit_bench PRIVATE inieditor_gui)

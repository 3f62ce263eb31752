# Profile-string benchmark (bench/profileapi.sh builds and runs it). Not part of "all" and not a test.
add_executable(profileapi_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/profileapi_bench.cpp)
target_link_libraries(profileapi_bench PRIVATE profileapi)
set_target_properties(profileapi_bench PROPERTIES AUTOMOC OFF)

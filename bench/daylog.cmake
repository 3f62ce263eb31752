# Day-log benchmark (bench/daylog.sh builds and runs it). Not part of "all" and not a test.
if(TARGET orvex_platform_fakes AND TARGET orvex_core_config)
    add_executable(daylog_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/daylog_bench.cpp)
    target_link_libraries(daylog_bench PRIVATE orvex_core_config orvex_platform_fakes)
endif()

orvex_add_test(config_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/config/settingsfile_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/config/daylog_test.cpp
    LIBS orvex_core_config
)

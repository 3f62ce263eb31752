orvex_add_test(base_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/base/pathhelpers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/base/datafolder_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/base/runlog_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/base/files_test.cpp
)
orvex_add_test(startup_blackbox_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/base/startup_blackbox_test.cpp)
add_dependencies(startup_blackbox_tests Orvex)

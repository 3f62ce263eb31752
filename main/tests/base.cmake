orvex_add_test(base_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/base/pathhelpers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/base/datafolder_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/base/runlog_test.cpp
)
orvex_add_test(startup_blackbox_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/base/startup_blackbox_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/base/datafolder_blackbox_test.cpp
)
add_dependencies(startup_blackbox_tests Orvex)

# The core links Qt Core only: a core source that includes a widget header does not build.
add_library(core_widget_probe OBJECT EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/base/core_widget_probe.cpp)
target_link_libraries(core_widget_probe PRIVATE orvex_core)
add_test(NAME core_includes_no_widgets
    COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target core_widget_probe)
set_tests_properties(core_includes_no_widgets PROPERTIES PASS_REGULAR_EXPRESSION "QWidget: No such file or directory")

# The history viewer and the about box.
orvex_add_test(history_tests GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/history/historyviewer_test.cpp
    LIBS orvex_gui_history Qt6::Test)
orvex_add_test(about_tests GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/about/frmabout_test.cpp
    LIBS orvex_gui_about Qt6::Test)

# The history-log benchmark (bench/history.sh builds and runs it); not part of the default build.
add_executable(history_bench EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/history_bench.cpp)
target_link_libraries(history_bench PRIVATE orvex_gui_history orvex_platform_fakes)

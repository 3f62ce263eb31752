# The history viewer.
orvex_add_test(history_tests GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/history/historyviewer_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/history/logtext_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/history/biglog_test.cpp
    LIBS orvex_gui_history Qt6::Test)

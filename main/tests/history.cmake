# The history viewer.
orvex_add_test(history_tests GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/history/historyviewer_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/history/logtext_test.cpp
    LIBS orvex_gui_history Qt6::Test)

# Big logs: how long the window thread is held up while one loads is measured, so these run alone and the
# machine's other tests do not stand in the measurement.
orvex_add_test(history_biglog_tests GUI ALONE
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/history/biglog_test.cpp
    LIBS orvex_gui_history Qt6::Test)

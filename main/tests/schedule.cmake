orvex_add_test(schedule_tests GUI SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/schedule/schedule_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/schedule/weeklydelete_test.cpp
    LIBS orvex_core_schedule
)
orvex_add_test(schedule_window_tests GUI SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/schedule/frmweeklydelete_test.cpp
    LIBS orvex_gui Qt6::Test
)
orvex_add_test(schedule_blackbox_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/schedule/weeklydelete_blackbox_test.cpp
)
add_dependencies(schedule_blackbox_tests Orvex)

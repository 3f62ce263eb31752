# The about box.
orvex_add_test(about_tests GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/about/frmabout_test.cpp
    LIBS orvex_gui_about Qt6::Test)

# The real message boxes: wide enough for their titles, lines broken only where they must be.
orvex_add_test(boxes_tests GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/boxes/messagebox_test.cpp LIBS orvex_platform_gui)

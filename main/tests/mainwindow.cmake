orvex_add_test(mainwindow_tests GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/mainwindow/frmmain_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/mainwindow/commands_test.cpp
    LIBS orvex_gui)
orvex_add_test(mainwindow_blackbox_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/mainwindow/orvex_blackbox_test.cpp)
add_dependencies(mainwindow_blackbox_tests Orvex)
orvex_add_test(files_blackbox_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/mainwindow/files_blackbox_test.cpp)
add_dependencies(files_blackbox_tests Orvex)
orvex_add_test(instance_blackbox_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/mainwindow/instance_blackbox_test.cpp)
add_dependencies(instance_blackbox_tests Orvex)

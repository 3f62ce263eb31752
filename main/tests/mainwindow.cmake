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

# What becomes of listed files under writers, other users and folders swapped during a pass. The slowed
# lease is preloaded into the program by one of them.
enable_language(C)
add_library(orvex_slow_lease MODULE ${CMAKE_CURRENT_LIST_DIR}/support/slowlease.c)
target_link_libraries(orvex_slow_lease PRIVATE ${CMAKE_DL_LIBS})
orvex_add_test(scan_blackbox_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/mainwindow/scan_blackbox_test.cpp)
target_compile_definitions(scan_blackbox_tests PRIVATE ORVEX_SLOW_LEASE="$<TARGET_FILE:orvex_slow_lease>")
add_dependencies(scan_blackbox_tests Orvex orvex_slow_lease)

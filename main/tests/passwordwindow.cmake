# The password editor window, its menu commands and the lookup through it.
orvex_add_test(passwordwindow_tests GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/passwordwindow/passwordwindow_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/passwords/passworddb.cpp
            ${CMAKE_CURRENT_LIST_DIR}/passwords/passworddb.h
            ${CMAKE_CURRENT_LIST_DIR}/passwords/sqlitesession.cpp
            ${CMAKE_CURRENT_LIST_DIR}/passwords/sqlitesession.h
    LIBS orvex_gui_passwords Qt6::Test
)

orvex_add_test(scan_tests GUI SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/scan/fakemainview.h
    ${CMAKE_CURRENT_LIST_DIR}/scan/scanfixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scan/scanfixture.h
    ${CMAKE_CURRENT_LIST_DIR}/scan/scanpass_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scan/scantimer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scan/lognames_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scan/passwordlist_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scan/workingfolders_test.cpp
    LIBS orvex_core_scan orvex_core_schedule
)

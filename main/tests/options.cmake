# Option commands, start at login, backups and restores, utility procedures.
add_library(orvex_options_test_fixture STATIC
    ${CMAKE_CURRENT_LIST_DIR}/options/optionsfixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/options/optionsfixture.h
)
target_link_libraries(orvex_options_test_fixture PUBLIC orvex_test_support orvex_core_options GTest::gtest)

orvex_add_test(options_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/options/options_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/options/backups_test.cpp
    LIBS orvex_options_test_fixture orvex_core_passwords
)
orvex_add_test(options_utilities_tests GUI SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/options/utilities_test.cpp
    LIBS orvex_options_test_fixture
)

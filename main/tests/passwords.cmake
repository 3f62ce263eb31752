find_package(Threads REQUIRED)
orvex_add_test(passwords_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/passwords/passworddb.cpp
    ${CMAKE_CURRENT_LIST_DIR}/passwords/passworddb.h
    ${CMAKE_CURRENT_LIST_DIR}/passwords/sqlitesession.cpp
    ${CMAKE_CURRENT_LIST_DIR}/passwords/sqlitesession.h
    ${CMAKE_CURRENT_LIST_DIR}/passwords/passwordstore_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/passwords/failures_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/passwords/createdb_test.cpp
    LIBS orvex_core_passwords Threads::Threads
)

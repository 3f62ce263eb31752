orvex_add_test(files_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/files/toolbox_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/files/aesfileencryptor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/files/keypool_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/files/encryptstep_test.cpp
    LIBS orvex_core_files
)

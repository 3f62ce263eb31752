orvex_add_test(files_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/files/toolbox_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/files/aesfileencryptor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/files/encryptstep_test.cpp
    LIBS orvex_core_files
)

# The encryption benchmark (bench/encrypt_bench.sh builds and runs it); not part of the default build.
add_executable(encrypt_bench EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/encrypt_bench.cpp)
target_link_libraries(encrypt_bench PRIVATE orvex_core_files)

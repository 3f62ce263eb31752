orvex_add_test(folders_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/folders/folderchoice_test.cpp
    LIBS orvex_core_folders
)
orvex_add_test(folder_picker_tests GUI SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/folders/folderpicker_test.cpp
    LIBS orvex_gui
)

# Tests of the window-system core, the clipboard and shared memory, all
# against the headless backend.
add_executable(vorlix_platform_core_tests
    ${CMAKE_CURRENT_LIST_DIR}/clipboard_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/controls_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialog_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/queue_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shared_memory_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_fixture.cpp)
target_link_libraries(vorlix_platform_core_tests PRIVATE vorlix_platform_headless GTest::gtest_main)
gtest_discover_tests(vorlix_platform_core_tests)

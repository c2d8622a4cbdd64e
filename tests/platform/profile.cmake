# Tests of the profile facility, and its fuzz target when the compiler is clang.
set(VORLIX_PROFILE_CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/corpus)

add_executable(platform_profile_tests
    ${CMAKE_CURRENT_LIST_DIR}/profile_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile_format_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile_hostile_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fuzz/profile_check.cpp
)
target_link_libraries(platform_profile_tests PRIVATE vorlix_platform GTest::gtest_main)
target_compile_definitions(platform_profile_tests PRIVATE
    VORLIX_PROFILE_CORPUS="${VORLIX_PROFILE_CORPUS}")
# Bounded, so that a fault that blocks (say, on a FIFO) fails instead of hanging.
gtest_discover_tests(platform_profile_tests PROPERTIES TIMEOUT 120)

# libFuzzer comes with clang. The target builds the reader and writer from
# source so that they carry the fuzzer's coverage instrumentation. Run it as
#   profile_fuzz -dict=tests/platform/fuzz/profile.dict NEW_DIR tests/platform/fuzz/corpus
# (new inputs go to NEW_DIR, the first folder named).
if(CMAKE_CXX_COMPILER_ID MATCHES Clang)
    add_executable(profile_fuzz
        ${CMAKE_CURRENT_LIST_DIR}/fuzz/profile_fuzz.cpp
        ${CMAKE_CURRENT_LIST_DIR}/fuzz/profile_check.cpp
        ${VORLIX_SOURCE_ROOT}/platform/profile_format.cpp
    )
    target_include_directories(profile_fuzz PRIVATE ${VORLIX_SOURCE_ROOT})
    target_compile_options(profile_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(profile_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)

    # Each seed once, as a regression run: no new inputs are made.
    file(GLOB profile_seeds CONFIGURE_DEPENDS ${VORLIX_PROFILE_CORPUS}/*)
    add_test(NAME profile_fuzz_seeds COMMAND profile_fuzz ${profile_seeds})
endif()

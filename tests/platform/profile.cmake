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
# (new inputs go to NEW_DIR, the first folder named). When the project is
# built with another compiler, clang builds the fuzzer on the side.
set(profile_fuzz_sources
    ${CMAKE_CURRENT_LIST_DIR}/fuzz/profile_fuzz.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fuzz/profile_check.cpp
    ${VORLIX_SOURCE_ROOT}/platform/profile_format.cpp
)
set(profile_fuzz_flags -fsanitize=fuzzer,address,undefined)
file(GLOB profile_seeds CONFIGURE_DEPENDS ${VORLIX_PROFILE_CORPUS}/*)
if(CMAKE_CXX_COMPILER_ID MATCHES Clang)
    add_executable(profile_fuzz ${profile_fuzz_sources})
    target_include_directories(profile_fuzz PRIVATE ${VORLIX_SOURCE_ROOT})
    target_compile_options(profile_fuzz PRIVATE ${profile_fuzz_flags})
    target_link_options(profile_fuzz PRIVATE ${profile_fuzz_flags})
    set(profile_fuzz_program $<TARGET_FILE:profile_fuzz>)
else()
    find_program(VORLIX_CLANGXX NAMES clang++ clang++-14)
    if(VORLIX_CLANGXX)
        set(profile_fuzz_program ${CMAKE_CURRENT_BINARY_DIR}/profile_fuzz)
        file(GLOB profile_fuzz_headers CONFIGURE_DEPENDS
            ${CMAKE_CURRENT_LIST_DIR}/fuzz/*.h ${VORLIX_SOURCE_ROOT}/platform/*.h)
        add_custom_command(OUTPUT ${profile_fuzz_program}
            COMMAND ${VORLIX_CLANGXX} -std=c++20 -O1 -g ${profile_fuzz_flags}
                    -I${VORLIX_SOURCE_ROOT} ${profile_fuzz_sources} -o ${profile_fuzz_program}
            DEPENDS ${profile_fuzz_sources} ${profile_fuzz_headers}
            COMMENT "Building the profile fuzzer with clang"
            VERBATIM)
        add_custom_target(profile_fuzz ALL DEPENDS ${profile_fuzz_program})
    endif()
endif()
if(DEFINED profile_fuzz_program)
    # Each seed once, as a regression run: no new inputs are made.
    add_test(NAME profile_fuzz_seeds COMMAND ${profile_fuzz_program} ${profile_seeds})
endif()

# The application shell: the two dialog procedures and their helpers. main
# lives in main.cpp, which goes into each executable (see
# vorlix_add_program), so that the library links without it.
add_library(vorlix_app STATIC
    ${CMAKE_CURRENT_LIST_DIR}/about_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_dialog.cpp
)
target_include_directories(vorlix_app PUBLIC ${VORLIX_SOURCE_ROOT})
target_link_libraries(vorlix_app PUBLIC
    vorlix_engine
    vorlix_settings
    vorlix_resources
    vorlix_platform
    vorlix_globals
)

# vorlix_add_program(<target> <backend library>): the program, main and
# all, on one display backend.
set(VORLIX_MAIN_SOURCE ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
function(vorlix_add_program target backend)
    add_executable(${target} ${VORLIX_MAIN_SOURCE})
    target_link_libraries(${target} PRIVATE vorlix_app ${backend})
endfunction()

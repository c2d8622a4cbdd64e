# The application shell: the two dialog procedures and their helpers. main
# lives in main.cpp, which goes into each executable (see
# vorlix_add_program), so that the library links without it.
add_library(vorlix_app STATIC
    ${CMAKE_CURRENT_LIST_DIR}/about_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_dialog.cpp
)
target_include_directories(vorlix_app PUBLIC ${VORLIX_SOURCE_ROOT})
# Only the platform refers to programResources, and it comes later on the
# link line than the resources; taken whole, they always reach the program.
target_link_libraries(vorlix_app PUBLIC
    vorlix_engine
    vorlix_settings
    $<LINK_LIBRARY:WHOLE_ARCHIVE,vorlix_resources>
    vorlix_platform
    vorlix_globals
)

# vorlix_add_program(<target> <backend library>): the program, main and
# all, on one display backend.
function(vorlix_add_program target backend)
    add_executable(${target} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/main.cpp)
    target_link_libraries(${target} PRIVATE vorlix_app ${backend})
endfunction()

# The profile facility (Prf*): profile files read whole, written back atomically.
target_sources(vorlix_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/profile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile_format.cpp
)

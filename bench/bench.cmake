# The step of each digest against OpenSSL's low-level API doing the same
# work; libcrypto is linked here and nowhere else.
add_executable(vorlix_bench_digest bench_digest.cpp)
target_link_libraries(vorlix_bench_digest PRIVATE vorlix_digest benchmark::benchmark OpenSSL::Crypto)
# MD4_Init and friends are deprecated in OpenSSL 3 but are the reference here.
target_compile_options(vorlix_bench_digest PRIVATE -Wno-deprecated-declarations)

// libFuzzer target for the profile reader and writer.
#include "profile_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Passes the raw bytes with their length, so zero bytes stay in the text, and aborts on a failure
// because libFuzzer reports inputs that crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string failure =
        profile_check::check_profile_text({reinterpret_cast<const char *>(data), size});
    if (!failure.empty()) {
        std::fprintf(stderr, "profile check failed: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}

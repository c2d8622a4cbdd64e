#include "base/secure_wipe.h"

#include <cstring>

namespace base {

void secure_wipe(void *bytes, std::size_t count) {
    if (count == 0) {
        return;
    }
    std::memset(bytes, 0, count);
    // The asm claims to read the memory, so the stores before it stay.
    __asm__ __volatile__("" : : "r"(bytes) : "memory");
}

void secure_wipe(std::string &text) {
    text.resize(text.capacity());
    secure_wipe(text.data(), text.size());
    text.clear();
}

} // namespace base

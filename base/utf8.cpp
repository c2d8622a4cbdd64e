#include "base/utf8.h"

namespace base {

std::size_t utf8_next(std::string_view text, std::size_t at) {
    ++at;
    while (at < text.size() && utf8_is_continuation(text[at])) {
        ++at;
    }
    return at;
}

std::size_t utf8_previous(std::string_view text, std::size_t at) {
    --at;
    while (at > 0 && utf8_is_continuation(text[at])) {
        --at;
    }
    return at;
}

std::size_t utf8_count(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    // The first byte starts a character even when it continues none.
    std::size_t count = 1;
    for (std::size_t at = 1; at < text.size(); ++at) {
        count += utf8_is_continuation(text[at]) ? 0 : 1;
    }
    return count;
}

std::size_t utf8_fit(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    // Find the first byte of the last character kept; drop that character
    // too when its sequence runs past the limit.
    for (std::size_t back = 1; back <= 3 && back <= limit; ++back) {
        const auto byte = static_cast<unsigned char>(text[limit - back]);
        if ((byte & 0xC0) == 0x80) {
            continue;
        }
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? limit - back : limit;
    }
    return limit;
}

} // namespace base

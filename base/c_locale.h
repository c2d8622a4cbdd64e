// Character classes as the C locale defines them, whatever locale the
// process runs in: what the scans of the program's texts skip and read.
#pragma once

#include <cstddef>
#include <string_view>

namespace base {

// ' ', '\t', '\n', '\v', '\f', '\r': what isspace gives in the C locale.
inline bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// 'A' to 'Z' and 'a' to 'z'.
inline bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// 'A' to 'Z' become 'a' to 'z'; every other byte stays.
inline char to_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether one and other hold the same bytes, 'A' to 'Z' taken for 'a' to
// 'z': how names, seeds and keywords compare.
inline bool same_letters(std::string_view one, std::string_view other) {
    if (one.size() != other.size()) {
        return false;
    }
    for (std::size_t i = 0; i < one.size(); ++i) {
        if (to_lower(one[i]) != to_lower(other[i])) {
            return false;
        }
    }
    return true;
}

// Whether text begins with prefix, compared as same_letters compares.
inline bool starts_with_letters(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && same_letters(text.substr(0, prefix.size()), prefix);
}

inline const char *skip_space(const char *text) {
    while (is_space(*text)) {
        ++text;
    }
    return text;
}

} // namespace base

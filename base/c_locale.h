// Character classes as the C locale defines them, whatever locale the
// process runs in: what the scans of the program's texts skip and read.
#pragma once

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

inline const char *skip_space(const char *text) {
    while (is_space(*text)) {
        ++text;
    }
    return text;
}

} // namespace base

// Character boundaries in UTF-8 text, for the fields that count their
// limit in bytes but edit, cut and show whole characters. Every byte that
// is not a continuation byte (10xxxxxx) starts a character, so a text that
// is not UTF-8 still moves one byte at a time and never stalls.
#pragma once

#include <cstddef>
#include <string_view>

namespace base {

inline bool utf8_is_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The start of the character after the one at `at`; text.size() at the
// end. at must be below text.size().
std::size_t utf8_next(std::string_view text, std::size_t at);

// The start of the character before `at`; 0 at the start. at must be at
// most text.size() and above 0.
std::size_t utf8_previous(std::string_view text, std::size_t at);

// The number of characters of text: the first byte and every other byte
// that is not a continuation byte start one.
std::size_t utf8_count(std::string_view text);

// How many bytes of text fit in limit bytes without cutting a character:
// text's own length when it fits, else limit stepped back to the start of
// the character that the limit cuts. A text whose bytes before the limit
// are not well-formed UTF-8 (RFC 3629) is cut at limit exactly, as bytes.
std::size_t utf8_fit(std::string_view text, std::size_t limit);

// One character's bytes of UTF-8, up to four.
struct Utf8Character {
    char bytes[4];
    std::size_t size;
    std::string_view view() const { return {bytes, size}; }
};

// code, at most U+10FFFF and no surrogate, as UTF-8. A caller that
// encodes a secret's character wipes the result after use.
Utf8Character utf8_encode(char32_t code);

// Whether text is well-formed UTF-8 (RFC 3629: no overlong forms, no
// surrogates, nothing past U+10FFFF, no character cut short).
bool utf8_well_formed(std::string_view text);

} // namespace base

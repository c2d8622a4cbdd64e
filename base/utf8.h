// Cutting texts of UTF-8 bytes to a byte limit without splitting a
// character.
#pragma once

#include <cstddef>
#include <string_view>

namespace base {

// The length of the longest prefix of text that has at most limit bytes
// and ends at the end of a character: text's own length when it fits,
// else limit stepped back to the start of the character that the limit
// cuts. A text whose bytes before the limit are not well-formed UTF-8 is
// cut at limit exactly, as bytes.
std::size_t utf8_prefix_length(std::string_view text, std::size_t limit);

} // namespace base

// What must hold for the profile reader and writer on any input at all;
// shared by the fuzz target and the hostile-input test.
#pragma once

#include <string>
#include <string_view>

#include <cstddef>

namespace profile_check {

// The first limit bytes in hex, for failure messages.
std::string hex(std::string_view bytes, std::size_t limit = 48);

// Reads text as a profile file and checks that the reader's result comes
// back unchanged through the writer and the reader, that the writer's
// output is its own fixed point and as long as the profile says, and that
// the text stored as one value (under names cut from it) comes back byte
// for byte. Returns what failed first, or an empty string.
std::string checkProfileText(std::string_view text);

} // namespace profile_check

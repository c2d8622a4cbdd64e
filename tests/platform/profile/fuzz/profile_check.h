// What must hold for the profile reader and writer on any input at all;
// shared by the fuzz target and the hostile-input test.
#pragma once

#include <string>
#include <string_view>

#include <cstddef>

namespace profile_check {

// The first limit bytes in hex, for failure messages.
std::string hex(std::string_view bytes, std::size_t limit = 48);

// Reads text as a profile file and checks that
// - the writer gives the text back byte for byte, as long as the profile
//   says, and find() reaches every key that was read;
// - with every value set to another, the file keeps its lines in number and
//   order, each as read up to its first '=' and from its line end on, and
//   reads back as the profile;
// - with a new key in every application and a new application, the file
//   is the text with only their lines added (and a line end after a last
//   line without one), and reads back as the profile;
// - the text stored as one value (under names cut from it) comes back byte
//   for byte.
// Returns what failed first, or an empty string.
std::string check_profile_text(std::string_view text);

} // namespace profile_check

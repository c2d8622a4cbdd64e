// Reading decimal numbers with their range checked, where a formatted scan
// would overflow silently.
#pragma once

#include <cstdint>

namespace base {

// Reads the run of decimal digits at text as a number. Gives the first
// character after the digits and the number in value; null, with value
// unchanged, when text does not begin with a digit or the number is
// larger than max. Leading zeros count for nothing.
const char *scan_decimal(const char *text, std::uint64_t max, std::uint64_t &value);

} // namespace base

/*
 * Reads a run of leading digits, storing the value only when it stays within max.
 */
#include "base/decimal.h"

#include "base/c_locale.h"

namespace base {

const char *scan_decimal(const char *text, std::uint64_t max, std::uint64_t &value) {
    if (!is_digit(*text)) {
        return nullptr;
    }
    std::uint64_t number = 0;
    for (; is_digit(*text); ++text) {
        const auto digit = static_cast<std::uint64_t>(*text - '0');
        // Tested before multiplying, so nothing wraps: with max 499, 49 then 9 passes, 50 then 0
        // fails.
        if (digit > max || number > (max - digit) / 10) {
            return nullptr;
        }
        number = number * 10 + digit;
    }
    value = number;
    return text;
}

} // namespace base

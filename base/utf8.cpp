/*
 * Works at two levels of strictness. Moving and counting look only at whether a byte is a
 * continuation byte, so they cope with any bytes, while cutting and checking go through
 * character_length, which accepts just well-formed characters. Nothing here allocates or keeps
 * state, and positions are byte offsets.
 */
#include "base/utf8.h"

namespace base {
namespace {

// The length of the well-formed character at text[at] (RFC 3629: no
// overlong forms, no surrogates, nothing past U+10FFFF), or 0.
std::size_t character_length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // Narrowing the second byte is enough to rule out the bad forms: E0 needs A0 or more and F0
    // needs 90 or more (else overlong), ED stops at 9F (surrogates) and F4 at 8F (past U+10FFFF).
    // C0 and C1 are refused as leads, being overlong whatever follows.
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length is tested first, so that byte(1) is not read past the end.
    if (text.size() - at < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!utf8_is_continuation(text[at + i])) {
            return 0;
        }
    }
    return length;
}

} // namespace

std::size_t utf8_next(std::string_view text, std::size_t at) {
    ++at;
    while (at < text.size() && utf8_is_continuation(text[at])) {
        ++at;
    }
    return at;
}

std::size_t utf8_previous(std::string_view text, std::size_t at) {
    --at;
    // Stops at 0 even on a continuation byte, so stray bytes at the start count as one character.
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
    std::size_t at = 0;
    while (at < limit) {
        const std::size_t length = character_length(text, at);
        // Tested before the limit, so a malformed character that straddles it is also cut at
        // limit.
        if (length == 0) {
            return limit;
        }
        // For "a" and a two-byte character with limit 2, at is 1 and 1 + 2 > 2, so 1 byte fits.
        if (at + length > limit) {
            return at;
        }
        at += length;
    }
    return limit;
}

Utf8Character utf8_encode(char32_t code) {
    Utf8Character out{};
    if (code < 0x80) {
        out.bytes[0] = static_cast<char>(code);
        out.size = 1;
    } else if (code < 0x800) {
        out.bytes[0] = static_cast<char>(0xC0 | (code >> 6));
        out.bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
        out.size = 2;
    } else if (code < 0x10000) {
        // The lead byte takes the top bits and each further byte six more: U+20AC gives E2 82 AC.
        out.bytes[0] = static_cast<char>(0xE0 | (code >> 12));
        out.bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out.bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
        out.size = 3;
    } else {
        out.bytes[0] = static_cast<char>(0xF0 | (code >> 18));
        out.bytes[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out.bytes[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out.bytes[3] = static_cast<char>(0x80 | (code & 0x3F));
        out.size = 4;
    }
    return out;
}

// An empty text passes.
bool utf8_well_formed(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = character_length(text, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

} // namespace base

#include "engine/otp_put.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The encoder's work area: the value, the checksum byte, and two zero bytes
// so that a field read near the end can always take three bytes.
constexpr int workAreaSize = 11;

// A failed check of extract_bits. These checks hold in every build, NDEBUG
// or not, so they are not assert(). The message keeps the fixed form and
// line numbers (2284 to 2287, one per check, in the order the checks run)
// that the module's reports have always carried, so that a report from
// this build reads like every earlier one and names the same check.
[[noreturn]] void check_failed(const char *text, unsigned line) {
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %u\n", text, "otp_put", line);
    std::abort();
}

// Appends the word in slot index, at most 4 characters, and returns the end.
char *append_word(char *out, unsigned index) {
    const char *word = otp_dictionary[index];
    for (int i = 0; i < 4 && word[i] != '\0'; ++i) {
        *out++ = word[i];
    }
    return out;
}

} // namespace

unsigned extract_bits(const unsigned char *bytes, int start, int length) {
    if (!(length <= 11)) {
        check_failed("length <= 11", 2284);
    }
    if (!(start >= 0)) {
        check_failed("start >= 0", 2285);
    }
    if (!(length >= 0)) {
        check_failed("length >= 0", 2286);
    }
    if (!(start + length <= 66)) {
        check_failed("start +length <= 66", 2287);
    }

    const int b = start / 8;
    const unsigned window =
        (unsigned{bytes[b]} << 16) | (unsigned{bytes[b + 1]} << 8) | unsigned{bytes[b + 2]};
    return (window >> (24 - ((start - 8 * b) + length))) & (0xFFFFu >> (16 - length));
}

char *otp_words(char *output, const OtpValue &value) {
    unsigned char area[workAreaSize] = {};
    for (int i = 0; i < 8; ++i) {
        area[i] = value.bytes[i];
    }

    unsigned sum = 0;
    for (int i = 0; i < 64; i += 2) {
        sum += extract_bits(area, i, 2);
    }
    area[8] = static_cast<unsigned char>(sum << 6);

    char *out = output;
    for (int k = 0; k < 6; ++k) {
        if (k != 0) {
            *out++ = ' ';
        }
        out = append_word(out, extract_bits(area, 11 * k, 11));
    }
    *out = '\0';
    return output;
}

char *otp_hex(char *output, const OtpValue &value) {
    const unsigned char *b = value.bytes;
    std::snprintf(output, 20, "%02X%02X %02X%02X %02X%02X %02X%02X", b[0], b[1], b[2], b[3], b[4],
                  b[5], b[6], b[7]);
    return output;
}

// The 64-bit one-time value and the character routine that every seed hash
// applies to its joined seed and secret.
#pragma once

// Eight bytes, byte 0 first; the text forms read byte 0 as the most
// significant.
struct OtpValue {
    unsigned char bytes[8];
};

// Clears bit 7 of every byte of a NUL-terminated text in place, up to, not
// including, the terminator.
inline void strip_high_bit(char *text) {
    for (; *text != '\0'; ++text) {
        *text = static_cast<char>(static_cast<unsigned char>(*text) & 0x7F);
    }
}

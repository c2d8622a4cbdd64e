// The two text forms of a one-time value: six words of the RFC 2289
// dictionary, or sixteen hexadecimal digits in four groups.
#pragma once

#include "digest/otp_value.h"

// The standard dictionary in index order: the 571 words of 1 to 3 letters,
// then the 1477 words of 4 letters. A shorter word is padded with zero
// bytes; a 4-letter word fills its slot and has no terminator.
extern const char otp_dictionary[2048][4];

// Writes the six words of value, separated by single blanks, into output
// and returns output. The last word carries the 2-bit checksum. At most 29
// characters and the terminator.
char *otp_words(char *output, const OtpValue &value);

// Writes value as "%02X%02X %02X%02X %02X%02X %02X%02X", byte 0 first, into
// output and returns output: always 19 characters and the terminator.
char *otp_hex(char *output, const OtpValue &value);

// The length bits of bytes from bit start on, bit 0 being the most
// significant bit of bytes[0], read with the first bit as the most
// significant; 0 for a length of 0. Reads the three bytes from the one
// holding bit start, so bytes must have 11 of them. length must lie in
// 0..11, start be 0 or more and start + length at most 66; otherwise the
// check that failed is written to standard error and the program aborts.
unsigned extract_bits(const unsigned char *bytes, int start, int length);

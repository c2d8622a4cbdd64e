// The one shape of the three digests over bytes: begin, any number of
// absorbs, one finish. md4.h, md5.h and sha1.h give the digests that it takes,
// DigestStream<md4>, DigestStream<md5> (also named Md5Accumulator) and
// DigestStream<sha1>; each is instantiated in its digest's .cpp.
#pragma once

#include <cstdint>

// The running state of one digest of a message of whole bytes, up to 2^64 - 1
// bits long: begin, any number of absorb, one finish. After finish it is all
// zero and must be begun again.
template <class Digest> struct DigestStream {
    std::uint32_t state[Digest::wordCount];  // the chaining words, word 0 first
    std::uint32_t count[2];                  // message bits absorbed, modulo 2^64, low word first
    unsigned char buffer[64]; // absorbed bytes not yet compressed: (count[0] >> 3) % 64 of them

    // Sets the bit count to 0 and the chaining words to the digest's initial
    // words.
    void begin();

    // Adds length bytes to the message; any length, 0 included (bytes may
    // then be null).
    void absorb(const unsigned char *bytes, std::uint32_t length);

    // Pads the message (the byte 0x80, zeros, and the 64-bit bit count in the
    // digest's byte order, ending a block), writes the digest, the chaining
    // words each in the digest's byte order (4 * Digest::wordCount bytes),
    // into digest and sets every byte of the stream to zero.
    void finish(unsigned char *digest);
};

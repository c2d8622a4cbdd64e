// The digest shape, written once for the three digests. Internal to the
// digests: each digest's .cpp includes this and instantiates DigestStream of
// its digest once. The digest provides
//   wordCount           its chaining words;
//   byteOrder           the byte order of each digest word and of the bit count;
//   initialState        its initial chaining words;
//   compress(state, b)  its block function over the 64 bytes at b.
#pragma once

#include "base/secure_wipe.h"
#include "digest/byte_order.h"
#include "digest/digest_stream.h"

#include <bit>
#include <cstddef>
#include <cstring>

template <class Digest> void DigestStream<Digest>::begin() {
    std::memcpy(state, Digest::initialState, sizeof state);
    count[0] = 0;
    count[1] = 0;
}

template <class Digest>
void DigestStream<Digest>::absorb(const unsigned char *bytes, std::uint32_t length) {
    std::uint32_t index = (count[0] >> 3) & 0x3F;
    const std::uint32_t bits = length << 3;
    count[0] += bits;
    if (count[0] < bits) {
        ++count[1];
    }
    count[1] += length >> 29;

    const std::uint32_t room = 64 - index;
    std::uint32_t position = 0;
    if (length >= room) {
        std::memcpy(buffer + index, bytes, room);
        Digest::compress(state, buffer);
        // length - position, not position + 63, which wraps when length is
        // close to 2^32 and would read past the bytes.
        for (position = room; length - position >= 64; position += 64) {
            Digest::compress(state, bytes + position);
        }
        index = 0;
    }
    if (length > position) {
        std::memcpy(buffer + index, bytes + position, length - position);
    }
}

namespace digest_detail {

// The words in the digest's byte order, 4 bytes each.
template <class Digest> void store_digest_words(unsigned char *out, const std::uint32_t *words) {
    for (std::size_t k = 0; k < Digest::wordCount; ++k) {
        if constexpr (Digest::byteOrder == std::endian::little) {
            store32_le(out + 4 * k, words[k]);
        } else {
            store32_be(out + 4 * k, words[k]);
        }
    }
}

// Absorbs pad_byte (0x80, or a last partial byte of the message carrying its
// pad bit), zeros up to 56 bytes modulo 64, then the 8 bytes of length; the
// chaining words then hold the digest.
template <class Digest>
void absorb_padding(DigestStream<Digest> &stream, unsigned char pad_byte,
                    const unsigned char length[8]) {
    unsigned char padding[64] = {pad_byte};
    const std::uint32_t index = (stream.count[0] >> 3) & 0x3F;
    stream.absorb(padding, index <= 55 ? 56 - index : 120 - index);
    stream.absorb(length, 8);
    base::secure_wipe(padding, sizeof padding);
}

// Pads the message with its own bit count; the chaining words then hold the
// digest.
template <class Digest> void absorb_message_padding(DigestStream<Digest> &stream) {
    unsigned char length[8];
    if constexpr (Digest::byteOrder == std::endian::little) {
        store32_le(length, stream.count[0]);
        store32_le(length + 4, stream.count[1]);
    } else {
        store32_be(length, stream.count[1]);
        store32_be(length + 4, stream.count[0]);
    }
    absorb_padding(stream, 0x80, length);
}

// The chaining words of the digest of the length bytes at bytes; length is a
// size_t, as a working text may pass 4 GiB.
template <class Digest>
void digest_words(std::uint32_t words[], const unsigned char *bytes, std::size_t length) {
    constexpr std::size_t piece = std::size_t{1} << 30;
    DigestStream<Digest> stream;
    stream.begin();
    for (; length > piece; length -= piece, bytes += piece) {
        stream.absorb(bytes, piece);
    }
    stream.absorb(bytes, static_cast<std::uint32_t>(length));
    absorb_message_padding(stream);
    std::memcpy(words, stream.state, sizeof stream.state);
    base::secure_wipe(&stream, sizeof stream);
}

} // namespace digest_detail

template <class Digest> void DigestStream<Digest>::finish(unsigned char *digest) {
    digest_detail::absorb_message_padding(*this);
    digest_detail::store_digest_words<Digest>(digest, state);
    base::secure_wipe(this, sizeof *this);
}

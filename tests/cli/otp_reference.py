"""RFC 2289 one-time passwords written again from the RFC, for checking the
program's output: MD4 by hand (RFC 1320), MD5 and SHA-1 from hashlib; and
RFC 2243's extended and renewal responses."""

import hashlib
import pathlib
import struct

DICTIONARY = (pathlib.Path(__file__).resolve().parents[2] / "engine" /
              "otp_dictionary.txt").read_text(encoding="ascii").split()


def _rotl(x, n):
    x &= 0xFFFFFFFF
    return ((x << n) | (x >> (32 - n))) & 0xFFFFFFFF


def md4(message):
    length = len(message) * 8
    message += b"\x80" + b"\0" * ((55 - len(message)) % 64) + struct.pack("<Q", length)
    h = [0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476]
    for block in range(0, len(message), 64):
        x = struct.unpack("<16I", message[block:block + 64])
        a, b, c, d = h

        def f(x_, y, z):
            return (x_ & y) | (~x_ & z)

        def g(x_, y, z):
            return (x_ & y) | (x_ & z) | (y & z)

        for i in range(16):
            k, s = i, (3, 7, 11, 19)[i % 4]
            a, b, c, d = d, _rotl(a + f(b, c, d) + x[k], s), b, c
        for i in range(16):
            k, s = (i % 4) * 4 + i // 4, (3, 5, 9, 13)[i % 4]
            a, b, c, d = d, _rotl(a + g(b, c, d) + x[k] + 0x5A827999, s), b, c
        for i in range(16):
            k = (0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15)[i]
            s = (3, 9, 11, 15)[i % 4]
            a, b, c, d = d, _rotl(a + (b ^ c ^ d) + x[k] + 0x6ED9EBA1, s), b, c
        h = [(v + w) & 0xFFFFFFFF for v, w in zip(h, (a, b, c, d))]
    return struct.pack("<4I", *h)


def _fold(algorithm, data):
    if algorithm == "SHA1":
        w = struct.unpack(">5I", hashlib.sha1(data).digest())
        return struct.pack("<2I", w[0] ^ w[2] ^ w[4], w[1] ^ w[3])
    digest = md4(data) if algorithm == "MD4" else hashlib.md5(data).digest()
    return bytes(digest[i] ^ digest[i + 8] for i in range(8))


def value(algorithm, seed, secret, sequence, raw=False):
    """The 8-byte value of seed and secret (bytes) after sequence steps.
    Every byte loses its eighth bit first, as S/KEY-style servers do, unless
    raw: then the bytes are hashed as given, as Cyrus SASL does."""
    data = seed + secret
    v = _fold(algorithm, data if raw else bytes(b & 0x7F for b in data))
    for _ in range(sequence):
        v = _fold(algorithm, v)
    return v


def words(v):
    bits = int.from_bytes(v, "big")
    checksum = sum((bits >> (2 * i)) & 3 for i in range(32)) & 3
    bits = (bits << 2) | checksum
    return " ".join(DICTIONARY[(bits >> (55 - 11 * k)) & 0x7FF] for k in range(6))


def hex_form(v):
    text = v.hex().upper()
    return " ".join(text[i:i + 4] for i in range(0, 16, 4))


def form(kind, v):
    """v as six words (kind "word") or hex (kind "hex")."""
    return words(v) if kind == "word" else hex_form(v)


def extended(kind, v):
    """RFC 2243's extended response: "word:SIX WORDS" or "hex:HEX"."""
    return f"{kind}:{form(kind, v)}"


def init_response(kind, current, parameters, new):
    """RFC 2243's renewal: the response to the current challenge, the new
    sequence's "ALGORITHM COUNT SEED" and the new secret's value for it."""
    return f"init-{kind}:{form(kind, current)}:{parameters}:{form(kind, new)}"

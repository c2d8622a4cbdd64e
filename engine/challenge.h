// Challenges as the user types them ("499 ke1234") and as servers print
// them ("otp-md5 499 ke1234 ext"): one reading for the computation, the
// decrement and the command line.
#pragma once

#include "settings/choices.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// Why a text is not a challenge.
enum class ChallengeError {
    none,
    form,      // no sequence number and seed where they belong
    range,     // a sequence number outside 0..2147483647
    algorithm, // an otp- word that names no Algorithm
};

struct Challenge {
    static constexpr std::size_t seedSize = 128; // 127 characters and the terminator

    // The algorithm that the text names; none when it names none.
    std::optional<Algorithm> algorithm;
    std::int32_t sequence = 0;
    // The seed as it is digested: its first 127 characters, lower-cased
    // when the text names the algorithm.
    char seed[seedSize] = "";
    // Where the sequence number lies in the text, its sign and leading
    // zeros included.
    std::size_t numberOffset = 0;
    std::size_t numberLength = 0;
};

// Reads text, which has one of two forms:
//   <sequence> <seed> ...            the seed is digested as typed
//   otp-<algorithm> <sequence> <seed> ...
// In the second, "otp-" and the algorithm (md4, md5, sha1) are read in any
// case and followed by white space; the seed ends at white space or a
// comma ("ke1234, Response:") and is lower-cased, as RFC 2289 asks of a
// challenge's seed. In both, white space may lead; the sequence number is
// an optional sign and decimal digits within 0..2147483647 ("-0" is 0);
// white space between it and the seed may be missing; what follows the
// seed is ignored. Fills challenge and gives ChallengeError::none, or
// gives the first fault found, leaving challenge as it was.
ChallengeError parse_challenge(const char *text, Challenge &challenge);

// The algorithm whose name (md4, md5, sha1) equals the length characters
// at word without regard to case; none when no algorithm has that name.
std::optional<Algorithm> algorithm_named(const char *word, std::size_t length);

// Whether seed is what RFC 2289 asks of a challenge's seed: 1 to 16
// characters, letters (ASCII) and digits only. A seed that is not can
// still be computed; a server that follows the RFC never sends one.
bool seed_follows_rfc2289(const char *seed);

// One sentence that tells the user what was wrong and what is wanted; an
// empty text for ChallengeError::none.
const char *challenge_error_text(ChallengeError error);

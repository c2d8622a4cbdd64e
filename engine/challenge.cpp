/*
 * Reads a challenge in one pass from left to right: an optional otp- word, the sequence number,
 * then the seed. The otp- word comes first because it decides how the seed is read, both where it
 * ends and whether it is lower-cased. Results gather in a local Challenge that is copied out only
 * at the end, so each early return leaves the caller's object alone.
 */
#include "engine/challenge.h"

#include "base/c_locale.h"
#include "base/decimal.h"

namespace {

bool ends_seed(char c, bool named) {
    return c == '\0' || base::is_space(c) || (named && c == ',');
}

} // namespace

std::optional<Algorithm> algorithm_named(const char *word, std::size_t length) {
    for (const AlgorithmRow &row : algorithmRows) {
        if (base::same_letters(std::string_view(word, length), row.name)) {
            return row.choice;
        }
    }
    return std::nullopt;
}

ChallengeError parse_challenge(const char *text, Challenge &challenge) {
    Challenge read;
    const char *at = base::skip_space(text);

    if (base::starts_with_letters(at, "otp-")) {
        const char *name = at + 4;
        at = name;
        while (*at != '\0' && !base::is_space(*at)) {
            ++at;
        }
        read.algorithm = algorithm_named(name, static_cast<std::size_t>(at - name));
        if (!read.algorithm) {
            return ChallengeError::algorithm;
        }
        at = base::skip_space(at);
    }

    const char *number = at;
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+') {
        ++at;
    }
    if (!base::is_digit(*at)) {
        return ChallengeError::form;
    }
    std::uint64_t sequence = 0;
    at = base::scan_decimal(at, INT32_MAX, sequence);
    // The sign was stepped over before the scan, so only the digits count here: "-0" scans as 0
    // and passes, "-5" scans as 5 and is refused.
    if (at == nullptr || (negative && sequence != 0)) {
        return ChallengeError::range;
    }
    read.sequence = static_cast<std::int32_t>(sequence);
    // Measured from the sign: "otp-md5 +499 ke1234" gives offset 8 and length 4.
    read.numberOffset = static_cast<std::size_t>(number - text);
    read.numberLength = static_cast<std::size_t>(at - number);

    const bool named = read.algorithm.has_value();
    at = base::skip_space(at);
    std::size_t length = 0;
    for (; !ends_seed(*at, named); ++at) {
        // Characters past the 127th are dropped, not refused, which keeps a place for the
        // terminator.
        if (length < Challenge::seedSize - 1) {
            read.seed[length++] = named ? base::to_lower(*at) : *at;
        }
    }
    if (length == 0) {
        return ChallengeError::form;
    }
    read.seed[length] = '\0';
    challenge = read;
    return ChallengeError::none;
}

bool seed_follows_rfc2289(const char *seed) {
    std::size_t length = 0;
    for (; seed[length] != '\0'; ++length) {
        // Reached with length 16 only when a 17th character exists, so 16 pass.
        if (length == 16 || !(base::is_letter(seed[length]) || base::is_digit(seed[length]))) {
            return false;
        }
    }
    return length > 0;
}

const char *challenge_error_text(ChallengeError error) {
    switch (error) {
    case ChallengeError::none:
        break;
    case ChallengeError::form:
        return "Enter parameters like 499 ke1234 or otp-md5 499 ke1234.";
    case ChallengeError::range:
        return "The sequence number must be 0 to 2147483647.";
    case ChallengeError::algorithm:
        return "Unknown algorithm: use otp-md4, otp-md5 or otp-sha1.";
    }
    return "";
}

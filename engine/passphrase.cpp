/*
 * Turns a seed and a secret into one-time values by hashing them once and stepping the result
 * along a chain. OtpChain holds the moving value and its counters, and begin must succeed before
 * advance does any work. compute_passphrase runs a chain to its end and writes text, while
 * otp_values collects the last values on the way. Algorithms and forms are picked from two tables
 * checked at compile time.
 */
#include "engine/passphrase.h"

#include "base/secure_wipe.h"
#include "base/utf8.h"
#include "digest/md4.h"
#include "digest/md5.h"
#include "digest/sha1.h"
#include "engine/algorithm_table.h"
#include "engine/otp_put.h"

#include <algorithm>

namespace {

// RFC 2289 recommends secrets of at least this many characters.
constexpr std::size_t shortSecret = 10;

using OtpForm = char *(*)(char *output, const OtpValue &value);

// What the computation runs of each algorithm: its seed hashes, with bit 7
// cleared and kept, and the multi-step path that runs a chain without a
// call through a table per step. In the order of the enumerators.
struct ChainOperations {
    Algorithm choice;
    HashSeed hash_seed;
    HashSeed hash_seed_8bit;
    HashSteps hash_steps;
};
constexpr ChainOperations chainOperations[] = {
    {Algorithm::md4, md4::hash_seed, md4::hash_seed_8bit, md4::hash_steps},
    {Algorithm::md5, md5::hash_seed, md5::hash_seed_8bit, md5::hash_steps},
    {Algorithm::sha1, sha1::hash_seed, sha1::hash_seed_8bit, sha1::hash_steps},
};
static_assert(in_enumerator_order(chainOperations));

struct FormOperation {
    Form choice;
    OtpForm write;
};
constexpr FormOperation formOperations[] = {
    {Form::words, otp_words},
    {Form::hex, otp_hex},
};
static_assert(in_enumerator_order(formOperations));

} // namespace

bool has_eighth_bit(std::string_view text) {
    // Where char is signed, the byte 0xC3 reads as -61 and would not exceed 127 without the cast.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) > 127; });
}

bool is_short_secret(std::string_view secret) {
    return base::utf8_count(secret) < shortSecret;
}

const char *passphrase_error_text(PassphraseError error) {
    switch (error) {
    case PassphraseError::none:
        break;
    case PassphraseError::algorithm:
        return "Unknown stored algorithm: click MD4, MD5 or SHA1.";
    case PassphraseError::sequence:
        return challenge_error_text(ChallengeError::range);
    case PassphraseError::memory:
        return "Not enough memory to compute the passphrase.";
    }
    return "";
}

OtpChain::~OtpChain() {
    base::secure_wipe(&current_, sizeof current_);
}

PassphraseError OtpChain::begin(Algorithm algorithm, const char *seed, const char *secret,
                                std::uint32_t steps, EighthBit eighth_bit) {
    const ChainOperations &operations = row_of(chainOperations, algorithm);
    const HashSeed hash_seed =
        eighth_bit == EighthBit::kept ? operations.hash_seed_8bit : operations.hash_seed;
    // Hashed into a local, so that a failure leaves the chain's value, counters and step function
    // untouched.
    OtpValue seeded;
    if (hash_seed(seeded, seed, secret) != 0) {
        return PassphraseError::memory;
    }
    hashSteps_ = operations.hash_steps;
    current_ = seeded;
    // The destructor wipes current_ but not this copy on the stack.
    base::secure_wipe(&seeded, sizeof seeded);
    done_ = 0;
    left_ = steps;
    return PassphraseError::none;
}

std::uint32_t OtpChain::advance(std::uint32_t count) {
    if (hashSteps_ == nullptr) {
        return 0;
    }
    // Clamped so that left_ cannot wrap below 0: with 3 steps left, advance(10) runs 3.
    const std::uint32_t run = count < left_ ? count : left_;
    hashSteps_(current_, run);
    done_ += run;
    left_ -= run;
    return run;
}

void OtpChain::lastValues(OtpValue *values, std::uint32_t count) {
    // With 5 steps left and a count of 3, this runs 5 - 2 = 3 steps and the loop the other 2,
    // filling values[2], values[1], values[0]. The slots fill backwards because the chain only
    // moves up from sequence 0.
    advance(left_ - (count - 1));
    values[count - 1] = current_;
    for (std::uint32_t i = count - 1; i > 0; --i) {
        advance(1);
        values[i - 1] = current_;
    }
}

char *OtpChain::finish(Form form, char *output) const {
    return otp_text(form, current_, output);
}

PassphraseError compute_passphrase(const Challenge &challenge, std::optional<Algorithm> chosen,
                                   Form form, const char *secret, char *output) {
    const std::optional<Algorithm> algorithm = challenge.algorithm ? challenge.algorithm : chosen;
    if (!algorithm) {
        return PassphraseError::algorithm;
    }
    // As a std::uint32_t, -1 would become 4294967295 steps.
    if (challenge.sequence < 0) {
        return PassphraseError::sequence; // never run as a count
    }
    OtpChain chain;
    const PassphraseError error = chain.begin(*algorithm, challenge.seed, secret,
                                              static_cast<std::uint32_t>(challenge.sequence));
    if (error != PassphraseError::none) {
        return error;
    }
    chain.advance(chain.stepsLeft());
    chain.finish(form, output);
    return PassphraseError::none;
}

int otp_values(Algorithm algorithm, const char *seed, const char *secret, std::int32_t sequence,
               OtpValue *values, std::int32_t count) {
    if (seed == nullptr || secret == nullptr || values == nullptr || sequence < 0 || count < 1) {
        return -1;
    }
    // Sequence 2 has only the values 2, 1 and 0, so a count of 5 writes 3. sequence + 1 is
    // computed only when sequence is below count, so it cannot overflow, and the result keeps
    // within lastValues' limit.
    const std::int32_t written = count <= sequence ? count : sequence + 1;
    OtpChain chain;
    if (chain.begin(algorithm, seed, secret, static_cast<std::uint32_t>(sequence)) !=
        PassphraseError::none) {
        return -1;
    }
    chain.lastValues(values, static_cast<std::uint32_t>(written));
    return written;
}

char *otp_text(Form form, const OtpValue &value, char *output) {
    // The 30 bytes are the most that six words take: 24 letters, 5 blanks and the terminator. Hex
    // takes 20.
    return row_of(formOperations, form).write(output, value);
}

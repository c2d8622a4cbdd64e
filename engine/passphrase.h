// The one computation of a one-time passphrase, which the window, the
// terminal and otp_compute share, and the chain of steps under it.
#pragma once

#include "digest/otp_value.h"
#include "engine/challenge.h"
#include "settings/choices.h"

#include <cstdint>
#include <optional>
#include <string_view>

// An algorithm's multi-step path: the step count times over, as that many
// calls of its hash_step give (digest/table_operations.h).
using HashSteps = void (*)(OtpValue &value, std::uint32_t count);

// What the seed hash does with bit 7 of each byte of the seed and the
// secret: clears it, as RFC 2289's S/KEY-style servers expect (the window
// and the command line by default), or keeps it, for servers that digest
// the bytes unchanged (the command line's --8bit).
enum class EighthBit { cleared, kept };

// Whether text has a byte above 127, whose eighth bit the seed hash clears
// unless it is kept.
bool has_eighth_bit(std::string_view text);

// Whether secret is shorter than RFC 2289's least, 10 characters (a UTF-8
// character counts once). It still computes; a server may refuse it.
bool is_short_secret(std::string_view secret);

// Why a challenge gave no passphrase.
enum class PassphraseError {
    none,
    algorithm, // neither the challenge nor the choice beside it names an algorithm
    sequence,  // a sequence number below 0
    memory,    // the seed hash could not get its working memory
};

// One sentence that tells the user what was wrong and what to do; an empty
// text for PassphraseError::none.
const char *passphrase_error_text(PassphraseError error);

// A one-time value on its way: begun with the seed hash, moved along its
// chain a bounded number of steps at a time (so that a long chain can run
// in slices between other work), then written as text. The value is wiped
// when the chain goes.
class OtpChain {
  public:
    OtpChain() = default;
    ~OtpChain();
    OtpChain(const OtpChain &) = delete;
    OtpChain &operator=(const OtpChain &) = delete;

    // Starts over with the seed hash of seed and secret under algorithm
    // (the value of sequence 0), bit 7 of their bytes as eighth_bit says,
    // with steps steps to run. Gives PassphraseError::memory, leaving the
    // chain as it was, when the seed hash cannot get its working memory or
    // a text is null.
    PassphraseError begin(Algorithm algorithm, const char *seed, const char *secret,
                          std::uint32_t steps, EighthBit eighth_bit = EighthBit::cleared);

    // Runs at most count of the steps left, through the algorithm's
    // multi-step path; gives how many ran (none before a begin).
    std::uint32_t advance(std::uint32_t count);

    // The chain's last count values, its end first: runs on to count - 1
    // steps before the end, then one step at a time, so that values[i]
    // becomes the value i steps before the end and the chain ends. count
    // is at least 1 and at most stepsLeft() + 1.
    void lastValues(OtpValue *values, std::uint32_t count);

    std::uint32_t stepsLeft() const { return left_; }
    // The value is that of sequence stepsDone().
    std::uint32_t stepsDone() const { return done_; }
    const OtpValue &value() const { return current_; }

    // Writes the value as it stands in form into output (at least 30
    // bytes) and gives output; the passphrase once no step is left.
    char *finish(Form form, char *output) const;

  private:
    HashSteps hashSteps_ = nullptr;
    OtpValue current_{};
    std::uint32_t done_ = 0;
    std::uint32_t left_ = 0;
};

// The passphrase of challenge and secret in form, written into output (at
// least 30 bytes). The algorithm is the one that the challenge names, else
// chosen (the settings' or an option's). Gives PassphraseError::none, or
// the reason, leaving output as it was. secret and output are not null.
PassphraseError compute_passphrase(const Challenge &challenge, std::optional<Algorithm> chosen,
                                   Form form, const char *secret, char *output);

// The one-time values of seed and secret under algorithm for sequence,
// sequence - 1, ...: values[i] becomes the value of sequence - i. One seed
// hash and one chain of steps give them all; count values are written, but
// none below sequence 0. Gives the number written, or -1, writing nothing,
// when sequence is negative, count is below 1, a pointer is null, or the
// seed hash cannot get its memory.
int otp_values(Algorithm algorithm, const char *seed, const char *secret, std::int32_t sequence,
               OtpValue *values, std::int32_t count);

// value in form, six words (otp_words) or hex (otp_hex), written into
// output (at least 30 bytes); gives output.
char *otp_text(Form form, const OtpValue &value, char *output);

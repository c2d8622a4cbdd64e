// The steps of a command-line run, each a function that a run calls in
// turn: standard streams made safe to use, the secret read and checked,
// the warnings on the seed and the secret, the values computed with a
// progress line, the passphrases written. A step that ends the run gives
// its exit status; messages go to standard error, each beginning
// "vorlix: ". From the secret's reading on, the steps call the C library,
// which the program binds at its start, and of the C++ library only what
// the run has called before (operator new): the C++ library's calls into
// the C library are bound when first made, and the dynamic linker's
// resolver then saves the vector registers, with what they held of the
// secret, on the stack (tests/cli/memory_after_output_test.py looks).
#pragma once

#include "base/secret_buffer.h"
#include "digest/otp_value.h"
#include "engine/challenge.h"
#include "engine/passphrase.h"
#include "settings/choices.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace cli {

// The exit status of a run that ends at one of its steps; none while it
// goes on.
using Ended = std::optional<int>;

// "vorlix: MESSAGE" on standard error; gives 1, the status of a challenge,
// secret, output or copy that failed.
int failure(std::string_view message);

// "vorlix: warning: MESSAGE" on standard error; the run goes on.
void warning(std::string_view message);

// Each of standard input, output and error that is closed gets /dev/null
// opened the other way round in its place: it keeps failing as a closed
// one does (a write to standard output then fails with EBADF and is
// reported), and no file that the run opens later (the terminal) takes
// its number.
void reserve_standard_streams();

// Reads a secret pass phrase with read_secret (cli/secret_input.h), asking
// with prompt, into secret. Ends the run, with its reason, when there is
// none (end of input), it is empty, holds a NUL byte, is longer than 127
// bytes, or cannot be read or kept; the reason calls it by name ("no new
// secret pass phrase given").
Ended read_secret_checked(std::string_view prompt, base::SecretBuffer &secret,
                          const char *name = "secret pass phrase");

// What a secret pass phrase and the seed it goes with are warned of: a
// secret shorter than RFC 2289's least, bytes above 127 that lose their
// eighth bit (unless eighth_bit keeps it).
void warn_about_secret(const char *seed, const base::SecretBuffer &secret, EighthBit eighth_bit);

// A new secret pass phrase (a renewal's) with bytes above 127 that lose
// their eighth bit, unless eighth_bit keeps it.
void warn_about_new_secret(const base::SecretBuffer &secret, EighthBit eighth_bit);

// A challenge in the otp- form whose seed is not what RFC 2289 asks: the
// run goes on with a warning.
void warn_about_seed(const Challenge &challenge);

// One-time values, wiped when they go.
struct OtpValues {
    OtpValues() = default;
    ~OtpValues() { wipe(); }
    OtpValues(const OtpValues &) = delete;
    OtpValues &operator=(const OtpValues &) = delete;

    // Overwrites every value and leaves none.
    void wipe();

    std::vector<OtpValue> values; // values[i]: the value of sequence - i
};

// The values of seed and secret under algorithm for sequence and the
// count - 1 sequence numbers below it (none below 0), from one chain run
// in slices with a progress line on standard error (cli/progress.h),
// erased before this returns. The secret is cleared as soon as the seed
// hash has it. Ends the run when the seed hash gets no memory.
Ended compute_values(Algorithm algorithm, const char *seed, base::SecretBuffer &secret,
                     std::int32_t sequence, std::int32_t count, EighthBit eighth_bit,
                     OtpValues &out);

// How a passphrase is written: six words or hex, with RFC 2243's "word:"
// or "hex:" before it when extended.
struct PassphraseForm {
    Form form;
    bool extended;
};

// value as the form says, terminated, in output; gives output.
char *passphrase_text(const PassphraseForm &form, const OtpValue &value, char (&output)[40]);

// Writes the passphrases to standard output: the one value alone on its
// line, or (list) one line "N: PASSPHRASE" per value from sequence down.
// Ends the run, with "write error: REASON", when the output fails.
Ended write_passphrases(const OtpValues &values, std::int32_t sequence, bool list,
                        const PassphraseForm &form);

// Writes text to standard output; ends the run as write_passphrases does.
Ended write_text(std::string_view text);

// Puts text on the desktop clipboard with copy_in_background
// (cli/background_copy.h), offered for seconds; ends the run, with the
// reason, when the copy fails. Wipe every other secret first: the
// offering process starts with a copy of this one's memory.
Ended copy_text(base::SecretBuffer &text, int seconds);

} // namespace cli

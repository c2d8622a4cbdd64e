/*
 * Turns a typed secret and a seed into one-time passphrases, and puts text on standard output or
 * the clipboard. A step that can stop the run prints its reason and gives 1, or gives an empty
 * optional when the next step may follow. The secret stays in the caller's SecretBuffer:
 * read_secret_checked fills it, the warnings look at it and compute_values empties it, so the
 * warnings belong between those two. The values then wait in OtpValues, highest sequence first,
 * until write_passphrases formats them one by one.
 */
#include "cli/run_steps.h"

#include "base/secure_wipe.h"
#include "base/write_all.h"
#include "cli/background_copy.h"
#include "cli/progress.h"
#include "cli/secret_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace cli {
namespace {

// The secret's line, as the dialog's field takes it.
constexpr std::size_t secretLimit = 127;

// Standard output through a locked buffer, for what goes there may be a
// passphrase: written out when full and at flush, wiped after each write,
// so that no copy stays in a stream's buffer. The first failure is kept.
class Output {
  public:
    void add(std::string_view text) {
        // Text that does not fit is refused, so what is held goes out first and the insert is
        // tried again on the emptied buffer, which keeps the output in order.
        if (!held_.insert(held_.size(), text)) {
            flush();
            if (!held_.insert(held_.size(), text)) {
                write(text); // larger than the buffer, or no buffer at all
            }
        }
    }
    // Writes what is held; false when this or an earlier write failed,
    // with the reason in error().
    bool flush() {
        write(held_.view());
        // Cleared after a failed write too: the text is dropped, not held for another try.
        held_.clear();
        return error_ == 0;
    }
    int error() const { return error_; }

  private:
    void write(std::string_view text) {
        // After one failure nothing more is written, so the output never resumes behind a gap and
        // error_ keeps the first reason.
        if (error_ == 0 && !text.empty() && !base::write_all(STDOUT_FILENO, text)) {
            error_ = errno;
        }
    }

    base::SecretBuffer held_;
    int error_ = 0;
};

Ended write_error(int error) {
    std::fprintf(stderr, "vorlix: write error: %s\n", std::strerror(error));
    return 1;
}

void warn_of_eighth_bit(const char *which) {
    std::fprintf(stderr,
                 "vorlix: warning: %s characters beyond ASCII, which lose their eighth bit, "
                 "as S/KEY servers expect; --8bit hashes them unchanged, for servers that do "
                 "(Cyrus SASL, Heimdal)\n",
                 which);
}

// Why a secret's line will not do: the words before its name and after;
// none while before is null.
struct SecretProblem {
    const char *before;
    const char *after;
};

} // namespace

int failure(std::string_view message) {
    // The precision bounds the print, as a string_view need not end in a NUL.
    std::fprintf(stderr, "vorlix: %.*s\n", static_cast<int>(message.size()), message.data());
    return 1;
}

void warning(std::string_view message) {
    std::fprintf(stderr, "vorlix: warning: %.*s\n", static_cast<int>(message.size()),
                 message.data());
}

void reserve_standard_streams() {
    // Lowest number first, because open gives the lowest free descriptor: with 0 and 2 closed, the
    // first open gives 0 and the second gives 2.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        // When open gave fd itself the work is done, and closing it would free the number again.
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

Ended read_secret_checked(std::string_view prompt, base::SecretBuffer &secret, const char *name) {
    char line[secretLimit + 1];
    std::size_t length = 0;
    const SecretRead read = read_secret(prompt, line, sizeof line, length);
    // length stays 0 unless a line was read, so the view is then empty. It points into line and
    // must not be used after the wipe below.
    const std::string_view text(line, length);
    SecretProblem problem{nullptr, ""};
    switch (read) {
    case SecretRead::read:
        if (text.empty()) {
            problem = {"the ", " is empty"};
        } else if (text.find('\0') != std::string_view::npos) {
            // compute_values passes the secret on as a C string, which would end at the NUL and
            // leave the rest out of the hash.
            problem = {"the ", " holds a NUL byte, which no server can take"};
        } else if (!secret.assign(text)) {
            problem = {"cannot keep the ", " in memory"};
        }
        break;
    case SecretRead::tooLong:
        problem = {"the ", " is longer than 127 bytes"};
        break;
    case SecretRead::noInput:
        problem = {"no ", " given"};
        break;
    case SecretRead::failed:
        problem = {"cannot read the ", ""};
        break;
    }
    // Wiped on every outcome before anything is printed; problem points only to literals, so it
    // outlives the line.
    base::secure_wipe(line, sizeof line);
    if (problem.before != nullptr) {
        secret.clear();
        std::fprintf(stderr, "vorlix: %s%s%s\n", problem.before, name, problem.after);
        return 1;
    }
    return std::nullopt;
}

void warn_about_secret(const char *seed, const base::SecretBuffer &secret, EighthBit eighth_bit) {
    if (is_short_secret(secret.view())) {
        warning("the secret pass phrase is shorter than 10 characters, the least RFC 2289 "
                "recommends");
    }
    // The length warning above holds in both modes; with the eighth bit kept there is no loss to
    // warn of.
    if (eighth_bit == EighthBit::kept) {
        return;
    }
    const bool in_seed = has_eighth_bit(seed);
    const bool in_secret = has_eighth_bit(secret.view());
    if (in_seed || in_secret) {
        warn_of_eighth_bit(!in_secret ? "the seed has"
                           : !in_seed ? "the secret pass phrase has"
                                      : "the seed and the secret pass phrase have");
    }
}

void warn_about_new_secret(const base::SecretBuffer &secret, EighthBit eighth_bit) {
    if (eighth_bit == EighthBit::cleared && has_eighth_bit(secret.view())) {
        warn_of_eighth_bit("the new secret pass phrase has");
    }
}

void warn_about_seed(const Challenge &challenge) {
    if (challenge.algorithm && !seed_follows_rfc2289(challenge.seed)) {
        warning("the challenge's seed is not 1 to 16 letters and digits, as RFC 2289 asks; "
                "it is used as it stands");
    }
}

void OtpValues::wipe() {
    // Overwritten before clear, which sets the size to 0 but leaves the bytes in the vector's
    // storage.
    base::secure_wipe(values.data(), values.size() * sizeof(OtpValue));
    values.clear();
}

Ended compute_values(Algorithm algorithm, const char *seed, base::SecretBuffer &secret,
                     std::int32_t sequence, std::int32_t count, EighthBit eighth_bit,
                     OtpValues &out) {
    // At least one value, and none below sequence 0: sequence 5 with count 10 gives 6 values, for
    // 5 down to 0.
    const std::int32_t written = std::min(std::max(count, 1), sequence + 1);
    OtpChain chain;
    const PassphraseError error = chain.begin(algorithm, seed, secret.c_str(),
                                              static_cast<std::uint32_t>(sequence), eighth_bit);
    // Comes before the error test, so that a failed begin leaves no secret behind either.
    secret.clear();
    if (error != PassphraseError::none) {
        return failure("cannot compute the passphrase: not enough memory");
    }
    // Sized before any value exists: lastValues fills this storage in place, and no later growth
    // leaves a stray copy of a value.
    out.values.resize(static_cast<std::size_t>(written));
    // Up the chain to the lowest sequence asked for, the long part, then
    // one step per value.
    {
        ProgressLine progress(STDERR_FILENO);
        // For sequence 99 and 3 values the chain advances to 97, and lastValues then gives those
        // of 99, 98 and 97.
        advance_with_progress(chain, static_cast<std::uint32_t>(sequence - written + 1), progress);
    }
    chain.lastValues(out.values.data(), static_cast<std::uint32_t>(written));
    return std::nullopt;
}

char *passphrase_text(const PassphraseForm &form, const OtpValue &value, char (&output)[40]) {
    // The length without the literal's terminator: 5 for "word:", 4 for "hex:", and 0 when not
    // extended, so that the copy below moves nothing.
    const std::size_t prefix = !form.extended             ? 0
                               : form.form == Form::words ? sizeof "word:" - 1
                                                          : sizeof "hex:" - 1;
    std::memcpy(output, form.form == Form::words ? "word:" : "hex:", prefix);
    otp_text(form.form, value, output + prefix);
    return output;
}

Ended write_passphrases(const OtpValues &values, std::int32_t sequence, bool list,
                        const PassphraseForm &form) {
    Output output;
    char text[40];
    char number[16];
    // values[0] belongs to sequence itself, so the number falls by one per line: 99, 98, 97.
    std::int32_t at = sequence;
    for (const OtpValue &value : values.values) {
        if (list) {
            std::snprintf(number, sizeof number, "%d: ", at--);
            output.add(number);
        }
        output.add(passphrase_text(form, value, text));
        output.add("\n");
    }
    // Each value overwrites the text of the one before, but a shorter one leaves a tail, so the
    // whole array is wiped.
    base::secure_wipe(text, sizeof text);
    // add reports nothing; a write that failed during the loop shows up here, as does one of the
    // final write.
    if (!output.flush()) {
        return write_error(output.error());
    }
    return std::nullopt;
}

Ended write_text(std::string_view text) {
    if (!base::write_all(STDOUT_FILENO, text)) {
        return write_error(errno);
    }
    return std::nullopt;
}

Ended copy_text(base::SecretBuffer &text, int seconds) {
    const char *problem = nullptr;
    if (!copy_in_background(text, seconds, problem)) {
        // Needs problem set whenever the copy fails, since a string_view cannot be made from a
        // null pointer.
        return failure(problem);
    }
    return std::nullopt;
}

} // namespace cli

#include "cli/command_line.h"

#include "base/secret_buffer.h"
#include "base/secure_wipe.h"
#include "cli/options.h"
#include "cli/renewal.h"
#include "cli/run_steps.h"
#include "engine/challenge.h"
#include "engine/passphrase.h"
#include "globals/session.h"
#include "settings/choices.h"
#include "settings/otp_settings.h"

#include <cstdio>
#include <optional>
#include <string>

namespace cli {
namespace {

constexpr char secretPrompt[] = "Secret pass phrase: ";

// Why a text is not a challenge, in the terminal's words.
const char *challenge_refusal(ChallengeError error) {
    switch (error) {
    case ChallengeError::form:
        return "not a challenge: give it as a server prints it (vorlix otp-md5 499 ke1234) or "
               "as a sequence number and a seed (vorlix 499 ke1234)";
    case ChallengeError::range:
        return "the sequence number must be 0 to 2147483647";
    case ChallengeError::algorithm:
        return "unknown algorithm: a challenge begins otp-md4, otp-md5 or otp-sha1";
    case ChallengeError::none:
        break;
    }
    return "";
}

// The options, and the runs that end with them: usage errors, --help,
// --version.
Ended read_command(int argc, char **argv, Options &options) {
    std::string message;
    switch (read_options(argc, argv, options, message)) {
    case OptionsRead::run:
        return std::nullopt;
    case OptionsRead::help:
        return write_text(usageText).value_or(0);
    case OptionsRead::version:
        return write_text("vorlix " VORLIX_VERSION "\n").value_or(0);
    case OptionsRead::usageError:
        break;
    }
    return usage_error(message);
}

Ended read_challenge(const Options &options, Challenge &challenge) {
    if (const ChallengeError fault = parse_challenge(options.challenge.c_str(), challenge);
        fault != ChallengeError::none) {
        return failure(challenge_refusal(fault));
    }
    if (options.algorithm && challenge.algorithm && *options.algorithm != *challenge.algorithm) {
        return usage_error(std::string("the challenge is for ") +
                           algorithm_name(*challenge.algorithm) + ", not " +
                           algorithm_name(*options.algorithm));
    }
    warn_about_seed(challenge);
    return std::nullopt;
}

// The option's algorithm, else the challenge's, else the window's last
// choice; none when the profile holds a number of no algorithm.
std::optional<Algorithm> run_algorithm(const Options &options, const Challenge &challenge,
                                       const OtpSettings &settings) {
    if (options.algorithm) {
        return options.algorithm;
    }
    return challenge.algorithm ? challenge.algorithm : settings.algorithm();
}

// A profile that could not be read, and the defaults taken in its place.
void warn_if_profile_unread(const OtpSettings &settings) {
    if (!settings.profileFailure().empty()) {
        std::fprintf(stderr, "vorlix: settings not read from %s; using the defaults (%s, %s)\n",
                     settings.profileFailure().c_str(), settings.algorithmName(),
                     settings.form() == Form::words ? "six words" : "hex");
    }
}

// Puts the passphrase, as printed, on the clipboard. The values are wiped
// first: the offering process starts with a copy of this one's memory.
Ended copy(OtpValues &values, const PassphraseForm &form, int seconds) {
    char text[40];
    base::SecretBuffer passphrase;
    const bool held = passphrase.assign(passphrase_text(form, values.values.back(), text));
    base::secure_wipe(text, sizeof text);
    values.wipe();
    if (!held) {
        return failure("cannot copy to the clipboard: cannot keep the passphrase in memory");
    }
    return copy_text(passphrase, seconds);
}

} // namespace

int run_command_line(int argc, char **argv) {
    reserve_standard_streams();
    Options options;
    if (const Ended status = read_command(argc, argv, options)) {
        return *status;
    }
    Challenge challenge;
    if (const Ended status = read_challenge(options, challenge)) {
        return *status;
    }
    // The window's last choices; the profile is read, never written.
    const Session session(Session::Kind::terminal);
    warn_if_profile_unread(session.settings());
    const std::optional<Algorithm> algorithm =
        run_algorithm(options, challenge, session.settings());
    if (!algorithm) {
        return failure("Unknown stored algorithm: give --md4, --md5 or --sha1.");
    }
    const PassphraseForm form{options.form.value_or(session.settings().form()), options.extended};
    if (options.init) {
        return run_renewal(options, challenge, *algorithm, form.form);
    }

    base::SecretBuffer secret;
    if (const Ended status = read_secret_checked(secretPrompt, secret)) {
        return *status;
    }
    warn_about_secret(challenge.seed, secret, options.eighthBit);

    OtpValues values;
    if (const Ended status = compute_values(*algorithm, challenge.seed, secret, challenge.sequence,
                                            options.count, options.eighthBit, values)) {
        return *status;
    }
    if (const Ended status =
            write_passphrases(values, challenge.sequence, options.count > 0, form)) {
        return *status;
    }
    if (options.copy) {
        if (const Ended status = copy(values, form, options.offerSeconds)) {
            return *status;
        }
    }
    return 0;
}

} // namespace cli

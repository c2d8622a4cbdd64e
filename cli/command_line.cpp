#include "cli/command_line.h"

#include "base/decimal.h"
#include "base/secret_buffer.h"
#include "base/secure_wipe.h"
#include "base/utf8.h"
#include "cli/background_copy.h"
#include "cli/secret_input.h"
#include "engine/challenge.h"
#include "engine/passphrase.h"
#include "globals/session.h"
#include "settings/choices.h"
#include "settings/otp_settings.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {
namespace {

constexpr char usage[] =
    "Usage: vorlix [--md4 | --md5 | --sha1] [--hex | --words] [-n COUNT] [--copy] CHALLENGE...\n"
    "       vorlix --help\n"
    "       vorlix --version\n"
    "\n"
    "Prints the RFC 2289 one-time passphrase for CHALLENGE, as a server prints it\n"
    "(otp-md5 497 lo2763 ext) or as a sequence number and a seed (499 ke1234), and\n"
    "the secret pass phrase, asked for on the terminal, or read from the first line\n"
    "of standard input when there is no terminal. Without arguments, opens the window.\n"
    "\n"
    "  --md4, --md5, --sha1  the hash algorithm; a challenge's otp- word names its own\n"
    "  --hex, --words        sixteen hexadecimal digits or six words\n"
    "                        (both default to the window's last choice, else MD4, words)\n"
    "  -n COUNT              COUNT lines \"N: PASSPHRASE\" for N and the numbers below it\n"
    "  --copy                also put the passphrase on the desktop clipboard\n"
    "  --help, --version     this text; the version\n"
    "\n"
    "Exit status: 0 passphrase printed, 1 challenge, secret or copy failed, 2 usage error.\n";

// The largest list: far more logins than anyone takes along, and a bound on
// the memory the values take.
constexpr std::uint64_t maxCount = 10000;

// RFC 2289 recommends secrets of at least this many characters.
constexpr std::size_t shortSecret = 10;

// The secret's line, as the dialog's field takes it.
constexpr std::size_t secretLimit = 127;

struct Options {
    std::optional<Algorithm> algorithm; // none: the challenge's, else the window's last choice
    std::optional<Form> form;           // none: the window's last choice
    std::int32_t count = 0;             // 0: one passphrase alone
    bool copy = false;
    bool help = false;
    bool version = false;
    std::string challenge; // the words, joined with single blanks
};

// An option that names one of a choice's values.
template <typename Choice> struct ChoiceOption {
    const char *name;
    Choice choice;
};

constexpr ChoiceOption<Algorithm> algorithmOptions[] = {
    {"--md4", Algorithm::md4},
    {"--md5", Algorithm::md5},
    {"--sha1", Algorithm::sha1},
};
constexpr ChoiceOption<Form> formOptions[] = {
    {"--words", Form::words},
    {"--hex", Form::hex},
};

template <typename Choice, std::size_t count>
const ChoiceOption<Choice> *find_option(const ChoiceOption<Choice> (&options)[count],
                                        const std::string &arg) {
    for (const ChoiceOption<Choice> &option : options) {
        if (arg == option.name) {
            return &option;
        }
    }
    return nullptr;
}

// A usage error: its line, then the usage, on standard error; status 2.
int usage_error(const std::string &message) {
    std::fprintf(stderr, "vorlix: %s\n%s", message.c_str(), usage);
    return 2;
}

// A challenge or secret that cannot be used: status 1.
int failure(const char *message) {
    std::fprintf(stderr, "vorlix: %s\n", message);
    return 1;
}

// Why the computation gave no passphrase, in the terminal's words: its
// options where the window names its buttons.
const char *refusal(PassphraseError error) {
    switch (error) {
    case PassphraseError::algorithm:
        return "Unknown stored algorithm: give --md4, --md5 or --sha1.";
    case PassphraseError::memory:
        return "cannot compute the passphrase: not enough memory";
    case PassphraseError::none:
    case PassphraseError::sequence:
        break;
    }
    return passphrase_error_text(error);
}

template <typename Choice>
bool set_once(std::optional<Choice> &field, Choice value, const std::string &option,
              std::string &error) {
    if (field && *field != value) {
        error = option + " contradicts the option before it";
        return false;
    }
    field = value;
    return true;
}

bool read_count(const char *text, Options &options, std::string &error) {
    std::uint64_t count = 0;
    const char *end = base::scan_decimal(text, maxCount, count);
    if (end == nullptr || *end != '\0' || count == 0) {
        error =
            "COUNT must be a number from 1 to " + std::to_string(maxCount) + ", not '" + text + "'";
        return false;
    }
    options.count = static_cast<std::int32_t>(count);
    return true;
}

// Options anywhere before "--", the challenge's words everywhere else.
bool parse_options(int argc, char **argv, Options &options, std::string &error) {
    bool words_only = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (words_only || arg.size() < 2 || arg[0] != '-') {
            options.challenge += options.challenge.empty() ? arg : " " + arg;
            continue;
        }
        if (arg == "--") {
            words_only = true;
        } else if (const auto *named = find_option(algorithmOptions, arg)) {
            if (!set_once(options.algorithm, named->choice, arg, error)) {
                return false;
            }
        } else if (const auto *named = find_option(formOptions, arg)) {
            if (!set_once(options.form, named->choice, arg, error)) {
                return false;
            }
        } else if (arg == "-n") {
            if (i + 1 == argc) {
                error = "-n needs a COUNT";
                return false;
            }
            if (!read_count(argv[++i], options, error)) {
                return false;
            }
        } else if (arg.starts_with("-n")) {
            if (!read_count(argv[i] + 2, options, error)) {
                return false;
            }
        } else if (arg == "--copy") {
            options.copy = true;
        } else if (arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else {
            error = "unknown option " + arg + " (a challenge that begins with '-' goes after --)";
            return false;
        }
    }
    return true;
}

// The exit status of a run that ends at one of its steps; none while it
// goes on.
using Ended = std::optional<int>;

// The options, and the runs that end with them: usage errors, --help,
// --version.
Ended read_options(int argc, char **argv, Options &options) {
    std::string error;
    if (!parse_options(argc, argv, options, error)) {
        return usage_error(error);
    }
    if (options.help) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (options.version) {
        std::puts("vorlix " VORLIX_VERSION);
        return 0;
    }
    if (options.challenge.empty()) {
        return usage_error("no challenge given");
    }
    if (options.copy && options.count > 1) {
        return usage_error("--copy takes one passphrase, not a list of " +
                           std::to_string(options.count));
    }
    return std::nullopt;
}

Ended read_challenge(const Options &options, Challenge &challenge) {
    if (const ChallengeError fault = parse_challenge(options.challenge.c_str(), challenge);
        fault != ChallengeError::none) {
        return failure(challenge_error_text(fault));
    }
    if (options.algorithm && challenge.algorithm && *options.algorithm != *challenge.algorithm) {
        return usage_error(std::string("the challenge is for ") +
                           algorithm_name(*challenge.algorithm) + ", not " +
                           algorithm_name(*options.algorithm));
    }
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

// The secret, read as read_secret reads it, into a locked buffer. Gives
// null, or what went wrong.
const char *read_secret_into(base::SecretBuffer &secret) {
    char line[secretLimit + 1];
    std::size_t length = 0;
    const SecretRead read = read_secret(line, sizeof line, length);
    const bool stored = read == SecretRead::read && secret.assign(std::string_view(line, length));
    base::secure_wipe(line, sizeof line);
    switch (read) {
    case SecretRead::read:
        return stored ? nullptr : "cannot keep the secret pass phrase in memory";
    case SecretRead::tooLong:
        return "the secret pass phrase is longer than 127 bytes";
    case SecretRead::noInput:
        return "no secret pass phrase: standard input is empty";
    case SecretRead::failed:
        break;
    }
    return "cannot read the secret pass phrase";
}

// A profile that could not be read, and the defaults taken in its place.
void warn_if_profile_unread(const OtpSettings &settings) {
    if (!settings.profileFailure().empty()) {
        std::fprintf(stderr, "vorlix: settings not read from %s; using the defaults (%s, %s)\n",
                     settings.profileFailure().c_str(), settings.algorithmName(),
                     settings.form() == Form::words ? "six words" : "hex");
    }
}

void warn_if_short(const base::SecretBuffer &secret) {
    if (base::utf8_count(secret.view()) < shortSecret) {
        std::fputs("vorlix: warning: the secret pass phrase is shorter than 10 characters, "
                   "the least RFC 2289 recommends\n",
                   stderr);
    }
}

// What a run prints, the challenge's sequence number first; the texts are
// wiped when they go.
struct Passphrases {
    using Text = std::array<char, 32>;

    ~Passphrases() { base::secure_wipe(texts.data(), texts.size() * sizeof(Text)); }

    bool list = false; // lines "N: PASSPHRASE"
    std::vector<Text> texts;
};

// The passphrase, or with a COUNT the list of one chain; the secret is
// cleared as soon as they are made.
PassphraseError compute(const Challenge &challenge, Algorithm algorithm, Form form,
                        std::int32_t count, base::SecretBuffer &secret, Passphrases &out) {
    PassphraseError error = PassphraseError::none;
    out.list = count > 0;
    if (!out.list) {
        out.texts.resize(1);
        error = compute_passphrase(challenge, algorithm, form, secret.c_str(), out.texts[0].data());
    } else {
        std::vector<OtpValue> values(static_cast<std::size_t>(count));
        const int made = otp_values(algorithm, challenge.seed, secret.c_str(), challenge.sequence,
                                    values.data(), count);
        if (made < 1) {
            error = PassphraseError::memory;
        } else {
            out.texts.resize(static_cast<std::size_t>(made));
            for (std::size_t i = 0; i < out.texts.size(); ++i) {
                otp_text(form, values[i], out.texts[i].data());
            }
        }
        base::secure_wipe(values.data(), values.size() * sizeof(OtpValue));
    }
    secret.clear();
    if (error != PassphraseError::none) {
        out.texts.clear();
    }
    return error;
}

// Prints the passphrases and, with --copy, copies the last one.
int print(const Passphrases &passphrases, std::int32_t sequence, bool copy) {
    std::int32_t number = sequence;
    for (const Passphrases::Text &text : passphrases.texts) {
        if (passphrases.list) {
            std::printf("%d: %s\n", number--, text.data());
        } else {
            std::printf("%s\n", text.data());
        }
    }
    std::fflush(stdout);
    const char *problem = nullptr;
    if (copy && !copy_in_background(passphrases.texts.back().data(), problem)) {
        return failure(problem);
    }
    return 0;
}

} // namespace

int run_command_line(int argc, char **argv) {
    Options options;
    if (const Ended status = read_options(argc, argv, options)) {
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
        return failure(refusal(PassphraseError::algorithm));
    }
    const Form form = options.form.value_or(session.settings().form());

    base::SecretBuffer secret;
    if (const char *problem = read_secret_into(secret)) {
        return failure(problem);
    }
    warn_if_short(secret);

    Passphrases passphrases;
    if (const PassphraseError error =
            compute(challenge, *algorithm, form, options.count, secret, passphrases);
        error != PassphraseError::none) {
        return failure(refusal(error));
    }
    return print(passphrases, challenge.sequence, options.copy);
}

} // namespace cli

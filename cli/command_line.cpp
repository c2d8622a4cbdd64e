#include "cli/command_line.h"

#include "base/c_locale.h"
#include "base/decimal.h"
#include "base/secret_buffer.h"
#include "base/secure_wipe.h"
#include "base/utf8.h"
#include "cli/background_copy.h"
#include "cli/secret_input.h"
#include "engine/challenge.h"
#include "engine/otp_compute.h"
#include "engine/otp_put.h"
#include "globals/globals.h"
#include "platform/api/pmwin.h"
#include "settings/otp_settings.h"

#include <cstdio>
#include <cstring>
#include <memory>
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
    const char *algorithm = nullptr; // "MD4", "MD5", "SHA1", or null for the default
    int words = -1;                  // 1 words, 0 hex, -1 the default
    std::int32_t count = 0;          // 0: one passphrase alone
    bool copy = false;
    bool help = false;
    bool version = false;
    std::string challenge; // the words, joined with single blanks
};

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

bool set_once(const char *&field, const char *value, const std::string &option,
              std::string &error) {
    if (field != nullptr && std::strcmp(field, value) != 0) {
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
        } else if (arg == "--md4" || arg == "--md5" || arg == "--sha1") {
            const char *name = arg == "--md4" ? "MD4" : arg == "--md5" ? "MD5" : "SHA1";
            if (!set_once(options.algorithm, name, arg, error)) {
                return false;
            }
        } else if (arg == "--hex" || arg == "--words") {
            const int words = arg == "--words" ? 1 : 0;
            if (options.words != -1 && options.words != words) {
                error = arg + " contradicts the option before it";
                return false;
            }
            options.words = words;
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

// The secret, read as read_secret reads it, into a locked buffer.
bool read_secret_into(base::SecretBuffer &secret, const char *&problem) {
    char line[secretLimit + 1];
    std::size_t length = 0;
    const SecretRead read = read_secret(line, sizeof line, length);
    const bool stored = read == SecretRead::read && secret.assign(std::string_view(line, length));
    base::secure_wipe(line, sizeof line);
    switch (read) {
    case SecretRead::read:
        problem = stored ? nullptr : "cannot keep the secret pass phrase in memory";
        return stored;
    case SecretRead::tooLong:
        problem = "the secret pass phrase is longer than 127 bytes";
        return false;
    case SecretRead::noInput:
        problem = "no secret pass phrase: standard input is empty";
        return false;
    case SecretRead::failed:
        break;
    }
    problem = "cannot read the secret pass phrase";
    return false;
}

} // namespace

int run_command_line(int argc, char **argv) {
    Options options;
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

    Challenge challenge;
    if (const ChallengeError fault = parse_challenge(options.challenge.c_str(), challenge);
        fault != ChallengeError::none) {
        return failure(challenge_error_text(fault));
    }
    if (options.algorithm != nullptr && challenge.algorithm != nullptr &&
        std::strcmp(options.algorithm, challenge.algorithm) != 0) {
        return usage_error(std::string("the challenge is for ") + challenge.algorithm + ", not " +
                           options.algorithm);
    }

    // The window's last choices; the profile is read, never written.
    appAnchor = WinInitialize(0);
    auto settings = std::make_unique<OtpSettings>(OtpSettings::ProfileAccess::readOnly);
    appSettings = settings.get();
    const char *stored = settings->algorithmName();
    const char *algorithm = options.algorithm != nullptr     ? options.algorithm
                            : challenge.algorithm != nullptr ? challenge.algorithm
                            : stored != nullptr              ? stored
                                                             : "MD4";
    const bool words = options.words != -1 ? options.words == 1 : settings->getDispWord() != 0;

    int status = 0;
    const char *problem = nullptr;
    {
        base::SecretBuffer secret;
        if (!read_secret_into(secret, problem)) {
            status = failure(problem);
        } else {
            if (base::utf8_count(secret.view()) < shortSecret) {
                std::fputs("vorlix: warning: the secret pass phrase is shorter than 10 characters, "
                           "the least RFC 2289 recommends\n",
                           stderr);
            }
            const std::int32_t wanted = options.count == 0 ? 1 : options.count;
            std::vector<OtpValue> values(static_cast<std::size_t>(wanted));
            const int made = otp_values(algorithm, challenge.seed, secret.c_str(),
                                        challenge.sequence, values.data(), wanted);
            secret.clear();
            if (made < 1) {
                status = failure("cannot compute the passphrase: not enough memory");
            } else {
                char passphrase[32];
                for (int i = 0; i < made; ++i) {
                    words ? otp_words(passphrase, values[static_cast<std::size_t>(i)])
                          : otp_hex(passphrase, values[static_cast<std::size_t>(i)]);
                    if (options.count == 0) {
                        std::printf("%s\n", passphrase);
                    } else {
                        std::printf("%d: %s\n", challenge.sequence - i, passphrase);
                    }
                }
                std::fflush(stdout);
                if (options.copy && !copy_in_background(passphrase, problem)) {
                    status = failure(problem);
                }
                base::secure_wipe(passphrase, sizeof passphrase);
            }
            base::secure_wipe(values.data(), values.size() * sizeof(OtpValue));
        }
    }

    appSettings = nullptr;
    settings.reset();
    WinTerminate(appAnchor);
    appAnchor = NULLHANDLE;
    return status;
}

} // namespace cli

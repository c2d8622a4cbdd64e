#include "cli/renewal.h"

#include "base/c_locale.h"
#include "base/secret_buffer.h"
#include "base/secure_wipe.h"
#include "cli/run_steps.h"
#include "engine/passphrase.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <sys/random.h>

namespace cli {
namespace {

constexpr char currentPrompt[] = "Secret pass phrase: ";
constexpr char newPrompt[] = "New secret pass phrase: ";
constexpr char againPrompt[] = "New secret pass phrase again: ";
constexpr char newName[] = "new secret pass phrase";

// The new sequence, as the response gives it to the server.
struct Renewal {
    Algorithm algorithm = Algorithm::md4;
    std::int32_t count = renewalCount;
    char seed[17] = ""; // 1 to 16 lower-case letters and digits
};

// A number below range from the system's random source, each as likely:
// a byte at or above the largest multiple of range is drawn again. False,
// with errno, when the source fails.
bool random_below(unsigned range, unsigned &number) {
    const unsigned limit = 256 - 256 % range;
    for (;;) {
        unsigned char byte = 0;
        const ssize_t got = ::getrandom(&byte, 1, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 1 && byte < limit) {
            number = byte % range;
            return true;
        }
    }
}

// A seed of the shape servers make: two lower-case letters, four digits.
bool random_seed(char (&seed)[17]) {
    unsigned number = 0;
    for (std::size_t at = 0; at < 6; ++at) {
        const bool letter = at < 2;
        if (!random_below(letter ? 26 : 10, number)) {
            return false;
        }
        seed[at] = static_cast<char>((letter ? 'a' : '0') + number);
    }
    seed[6] = '\0';
    return true;
}

// Whether two secrets are the same to the seed hash: byte for byte, or
// with the eighth bit of every byte ignored when it is cleared.
bool same_secret(std::string_view one, std::string_view other, EighthBit eighth_bit) {
    if (one.size() != other.size()) {
        return false;
    }
    const unsigned mask = eighth_bit == EighthBit::cleared ? 0x7F : 0xFF;
    for (std::size_t i = 0; i < one.size(); ++i) {
        if (((static_cast<unsigned char>(one[i]) ^ static_cast<unsigned char>(other[i])) & mask) !=
            0) {
            return false;
        }
    }
    return true;
}

// The new parameters, decided before any secret is asked for.
Ended choose_renewal(const Options &options, const Challenge &challenge, Algorithm algorithm,
                     Renewal &renewal) {
    renewal.algorithm = options.initAlgorithm.value_or(algorithm);
    renewal.count = options.initCount.value_or(renewalCount);
    if (!options.initSeed.empty()) {
        if (base::same_letters(options.initSeed, challenge.seed)) {
            return usage_error("the new seed '" + options.initSeed +
                               "' is the challenge's seed, letter case aside: servers refuse it");
        }
        std::snprintf(renewal.seed, sizeof renewal.seed, "%s", options.initSeed.c_str());
    } else {
        do {
            if (!random_seed(renewal.seed)) {
                return failure(std::string("cannot make a random seed: ") + std::strerror(errno) +
                               "; give one with --init-seed");
            }
        } while (base::same_letters(renewal.seed, challenge.seed));
    }
    // RFC 2289 lets a server ask sequence 0 once more; Cyrus SASL refuses a
    // login at a stored count of 1 as expired, and then asks nothing.
    if (renewal.count == 1) {
        warning("with --init-count 1 the next challenge is sequence 0, which servers such as "
                "Cyrus SASL refuse as expired, and the account then needs an administrator");
    }
    return std::nullopt;
}

// The current secret, then the new one twice; a new one that will not do
// is refused as soon as it is given.
Ended read_secrets(const Challenge &challenge, EighthBit eighth_bit, base::SecretBuffer &current,
                   base::SecretBuffer &fresh) {
    if (const Ended status = read_secret_checked(currentPrompt, current)) {
        return status;
    }
    warn_about_secret(challenge.seed, current, eighth_bit);
    if (const Ended status = read_secret_checked(newPrompt, fresh, newName)) {
        return status;
    }
    if (is_short_secret(fresh.view())) {
        return failure("the new secret pass phrase is shorter than 10 characters, the least "
                       "RFC 2289 recommends");
    }
    if (same_secret(current.view(), fresh.view(), eighth_bit)) {
        return failure("the new secret pass phrase is the current one");
    }
    base::SecretBuffer again;
    if (const Ended status = read_secret_checked(againPrompt, again, newName)) {
        return status;
    }
    if (again.view() != fresh.view()) {
        return failure("the new secret pass phrases differ");
    }
    warn_about_new_secret(fresh, eighth_bit);
    return std::nullopt;
}

// The response, "init-word:CURRENT:md5 499 ab1234:NEW" and its line end,
// in line; false when the buffer does not hold it.
bool compose(Form form, const OtpValue &current, const Renewal &renewal, const OtpValue &fresh,
             base::SecretBuffer &line) {
    char name[8] = "";
    const char *upper = algorithm_name(renewal.algorithm);
    for (std::size_t i = 0; upper[i] != '\0' && i + 1 < sizeof name; ++i) {
        name[i] = base::to_lower(upper[i]);
    }
    char parameters[40];
    std::snprintf(parameters, sizeof parameters, ":%s %d %s:", name, renewal.count, renewal.seed);
    char text[40];
    const bool held = line.assign(form == Form::words ? "init-word:" : "init-hex:") &&
                      line.insert(line.size(), otp_text(form, current, text)) &&
                      line.insert(line.size(), parameters) &&
                      line.insert(line.size(), otp_text(form, fresh, text)) &&
                      line.insert(line.size(), "\n");
    base::secure_wipe(text, sizeof text);
    return held;
}

} // namespace

int run_renewal(const Options &options, const Challenge &challenge, Algorithm algorithm,
                Form form) {
    Renewal renewal;
    if (const Ended status = choose_renewal(options, challenge, algorithm, renewal)) {
        return *status;
    }
    base::SecretBuffer current;
    base::SecretBuffer fresh;
    if (const Ended status = read_secrets(challenge, options.eighthBit, current, fresh)) {
        return *status;
    }
    OtpValues current_value;
    if (const Ended status = compute_values(algorithm, challenge.seed, current, challenge.sequence,
                                            0, options.eighthBit, current_value)) {
        return *status;
    }
    OtpValues new_value;
    if (const Ended status = compute_values(renewal.algorithm, renewal.seed, fresh, renewal.count,
                                            0, options.eighthBit, new_value)) {
        return *status;
    }
    base::SecretBuffer line;
    const bool held =
        compose(form, current_value.values.back(), renewal, new_value.values.back(), line);
    current_value.wipe();
    new_value.wipe();
    if (!held) {
        return failure("cannot keep the response in memory");
    }
    if (const Ended status = write_text(line.view())) {
        return *status;
    }
    if (options.copy) {
        line.erase(line.size() - 1, 1); // the copy takes the line end of the window's choice
        return copy_text(line, options.offerSeconds).value_or(0);
    }
    return 0;
}

} // namespace cli

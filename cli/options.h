// The command line's options, read with getopt_long from one table
// (options.cpp): long options may be abbreviated and take their value as
// --name=VALUE or as the next word; short options may be grouped (-xe);
// options and the challenge's words may come in any order, and "--" ends
// the options. Of options that contradict each other the last one wins.
#pragma once

#include "engine/passphrase.h"
#include "settings/choices.h"

#include <cstdint>
#include <optional>
#include <string>

namespace cli {

// The largest list: far more logins than anyone takes along, and a bound
// on the memory the values take.
inline constexpr std::int32_t maxCount = 10000;

// How long a --copy offer lasts, in seconds.
inline constexpr int copyOfferSeconds = 45;

// A renewal's count when --init-count gives none, and the largest that
// servers take.
inline constexpr std::int32_t renewalCount = 499;
inline constexpr std::int32_t maxRenewalCount = 9999;

// What the options ask for. An option not given leaves its field at none
// (the challenge's or the profile's choice then).
struct Options {
    std::optional<Algorithm> algorithm;
    std::optional<Form> form;
    std::int32_t count = 0;                   // 0: one passphrase alone; else -n COUNT
    bool extended = false;                    // RFC 2243's "word:" or "hex:" before each
    EighthBit eighthBit = EighthBit::cleared; // --8bit: kept
    bool copy = false;
    bool init = false;                      // --init: RFC 2243's renewal of the sequence
    std::optional<Algorithm> initAlgorithm; // the new sequence's; none: the current one
    std::optional<std::int32_t> initCount;  // none: renewalCount
    std::string initSeed;                   // lower-cased; empty: a random one
    int offerSeconds = copyOfferSeconds;    // shortened by the hidden --offer-seconds, for tests
    std::string challenge;                  // the challenge's words, joined with single blanks
};

// How reading the options ended.
enum class OptionsRead {
    run,        // options holds the run
    help,       // --help, -h: the usage is wanted
    version,    // --version, -V
    usageError, // the message holds the one line that says why
};

// Reads the options and the challenge's words of argv (argv[0] is the
// program). --help and --version end the reading where they stand, as the
// options before them were read; the first usage error ends it too. A run
// needs the challenge's words, and --copy one passphrase; --init takes no
// -n, and the --init-... options need --init.
OptionsRead read_options(int argc, char **argv, Options &options, std::string &message);

// The text of --help.
extern const char usageText[];

// Writes "vorlix: MESSAGE" and the line that points to --help on standard
// error; gives the status of a usage error, 2.
int usage_error(const std::string &message);

} // namespace cli

/*
 * Turns argv into an Options record, or into one message that says why it cannot. A single table
 * of rows feeds every stage: getopt_long's long and short tables are generated from it, the codes
 * getopt_long returns are mapped back to its rows, and messages take their names from it.
 * read_options drives the loop, handing values to apply and getopt_long's errors to refusal, and
 * checks combinations of options only after the last argument, since options may come in any
 * order. The parsing state lives in getopt's globals (optind, optopt, optarg, opterr), so two
 * readings must not run at the same time.
 */
#include "cli/options.h"

#include "base/c_locale.h"
#include "base/decimal.h"
#include "engine/challenge.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include <getopt.h>

namespace cli {

// Written by hand, not built from the constants: the 45 seconds, the default 499 and the limit
// 9999 repeat copyOfferSeconds, renewalCount and maxRenewalCount and must change with them. The
// extern declaration in the header gives this const array external linkage.
const char usageText[] =
    "Usage: vorlix [--md4 | --md5 | --sha1] [-x | --words] [-n COUNT] [-e] [--8bit]\n"
    "              [--copy] CHALLENGE...\n"
    "       vorlix --init [--init-algorithm=ALGORITHM] [--init-count=COUNT]\n"
    "              [--init-seed=SEED] [--md4 | --md5 | --sha1] [-x | --words]\n"
    "              [--8bit] [--copy] CHALLENGE...\n"
    "       vorlix --help | --version\n"
    "\n"
    "Prints the RFC 2289 one-time passphrase for CHALLENGE, given as a server\n"
    "prints it (otp-md5 497 lo2763 ext) or as a sequence number and a seed\n"
    "(499 ke1234), and for the secret pass phrase: asked for on the terminal with\n"
    "echo off, or the first line of standard input when that is not a terminal.\n"
    "Without arguments, opens the window.\n"
    "\n"
    "  --md4, --md5, --sha1  the hash algorithm; a challenge's otp- word names its\n"
    "                        own\n"
    "  -x, --hex             sixteen hexadecimal digits\n"
    "      --words           six words (by default the form and the algorithm are\n"
    "                        the window's last choice, else words and MD4)\n"
    "  -n, --count=COUNT     COUNT lines \"N: PASSPHRASE\", for N and the numbers\n"
    "                        below it\n"
    "  -e, --extended        each passphrase with RFC 2243's prefix, word: or hex:\n"
    "      --8bit            characters beyond ASCII hashed unchanged, as Cyrus SASL\n"
    "                        and Heimdal want them; without it they lose their\n"
    "                        eighth bit, as S/KEY servers expect\n"
    "      --copy            also the passphrase on the desktop clipboard, for 45\n"
    "                        seconds or until another program copies\n"
    "  -h, --help            this text\n"
    "  -V, --version         the version\n"
    "\n"
    "Renewal (RFC 2243), --init: asks for the current secret pass phrase, then\n"
    "twice for a new one of 10 characters or more (three lines of standard input\n"
    "when that is not a terminal), and prints the response that moves the server\n"
    "to the new secret without the secret crossing the network: init-word:, or\n"
    "init-hex: with --hex. -e changes nothing; -n does not go with --init.\n"
    "      --init-algorithm=ALGORITHM\n"
    "                        the new sequence's: md4, md5 or sha1 (by default the\n"
    "                        challenge's)\n"
    "      --init-count=COUNT\n"
    "                        1 to 9999 (by default 499); its first challenge is\n"
    "                        one below\n"
    "      --init-seed=SEED  1 to 16 letters and digits, not the challenge's seed\n"
    "                        (by default two random letters and four digits)\n"
    "\n"
    "  $ vorlix --init otp-md5 12 lo2763 ext\n"
    "  Secret pass phrase:\n"
    "  New secret pass phrase:\n"
    "  New secret pass phrase again:\n"
    "  init-word:ROD SALK YES CARD BUY SAP:md5 499 xe9146:YET COG TUB REB LEN SUNG\n"
    "Paste the line at the server's prompt: the next login asks otp-md5 498 xe9146\n"
    "and takes the new secret. Write down the new seed and count (xe9146, 499),\n"
    "never the secret.\n"
    "\n"
    "Long options may be abbreviated; of options that contradict each other the\n"
    "last one counts. A challenge that begins with '-' goes after --.\n"
    "\n"
    "Exit status: 0 passphrase printed; 1 challenge, secret, output or copy failed;\n"
    "2 usage error.\n";

namespace {

// What each option does; read_options holds the one switch over them.
enum class OptionId {
    md4,
    md5,
    sha1,
    hex,
    words,
    count,
    extended,
    eightBit,
    copy,
    init,
    initAlgorithm,
    initCount,
    initSeed,
    help,
    version,
    offerSeconds,
};

// One option: its long name, its short one (0: none) and, for one that
// takes a value, the value's name in messages (null: none).
struct OptionRow {
    OptionId id;
    const char *name;
    char letter;
    // Besides naming the value, a non-null entry makes getopt_tables demand one. Its first letter,
    // a capital, picks "a" or "an" in refusal.
    const char *value;
};

// The one table of options. --offer-seconds=SECONDS shortens the --copy
// offer for the tests that wait for its end; it is not in --help.
constexpr OptionRow optionRows[] = {
    {OptionId::md4, "md4", 0, nullptr},
    {OptionId::md5, "md5", 0, nullptr},
    {OptionId::sha1, "sha1", 0, nullptr},
    {OptionId::hex, "hex", 'x', nullptr},
    {OptionId::words, "words", 0, nullptr},
    {OptionId::count, "count", 'n', "COUNT"},
    {OptionId::extended, "extended", 'e', nullptr},
    {OptionId::eightBit, "8bit", 0, nullptr},
    {OptionId::copy, "copy", 0, nullptr},
    {OptionId::init, "init", 0, nullptr},
    {OptionId::initAlgorithm, "init-algorithm", 0, "ALGORITHM"},
    {OptionId::initCount, "init-count", 0, "COUNT"},
    {OptionId::initSeed, "init-seed", 0, "SEED"},
    {OptionId::help, "help", 'h', nullptr},
    {OptionId::version, "version", 'V', nullptr},
    {OptionId::offerSeconds, "offer-seconds", 0, "SECONDS"},
};
constexpr std::size_t optionCount = std::size(optionRows);

// What getopt_long gives for a row: its letter, else a number past every
// character.
constexpr int code_of(std::size_t row) {
    // For example hex gives 'x', while 8bit, at index 7 and without a letter, gives 263. Starting
    // at 256 keeps a long-only option from being mistaken for a typed character. A letter must not
    // be '?' or ':', which getopt_long returns for errors.
    return optionRows[row].letter != 0 ? optionRows[row].letter : 256 + static_cast<int>(row);
}

// The inverse of code_of, by linear search. Null means that no row has the code; refusal relies on
// that for unknown letters and for the code 0.
const OptionRow *row_of_code(int code) {
    for (std::size_t i = 0; i < optionCount; ++i) {
        if (code_of(i) == code) {
            return &optionRows[i];
        }
    }
    return nullptr;
}

// getopt_long's tables, made from optionRows: the long options, and the
// letters after ':' (which keeps getopt's own messages back and tells a
// missing value apart).
struct GetoptTables {
    // The extra element stays zero-initialised: getopt_long finds the end of the array by such an
    // entry.
    std::array<option, optionCount + 1> longOptions{};
    // Room for the leading ':', a letter and a ':' for each row, and the terminating zero left by
    // the initialiser.
    std::array<char, 2 + 2 * optionCount + 1> letters{};
};

// With the present rows the letters come out as ":xn:ehV", where the colon after n marks its
// required value.
GetoptTables getopt_tables() {
    GetoptTables tables;
    std::size_t at = 0;
    tables.letters[at++] = ':';
    for (std::size_t i = 0; i < optionCount; ++i) {
        const OptionRow &row = optionRows[i];
        // The null flag pointer makes getopt_long return code_of(i) itself instead of storing it
        // through a pointer and returning 0.
        tables.longOptions[i] = {row.name, row.value != nullptr ? required_argument : no_argument,
                                 nullptr, code_of(i)};
        if (row.letter != 0) {
            tables.letters[at++] = row.letter;
            if (row.value != nullptr) {
                tables.letters[at++] = ':';
            }
        }
    }
    return tables;
}

// The long options whose names begin with the word's name ("--co" of
// "--co=5"), as "--copy, --count".
std::string long_options_beginning(std::string_view word) {
    // The word must begin with "--", as refusal has checked. For "--co=5" the '=' is at 4, so two
    // characters are taken, "co"; without an '=' the huge length is cut to the rest of the word.
    const std::string_view name = word.substr(2, word.find('=') - 2);
    std::string found;
    for (const OptionRow &row : optionRows) {
        if (std::string_view(row.name).starts_with(name) && row.id != OptionId::offerSeconds) {
            found += (found.empty() ? "--" : ", --") + std::string(row.name);
        }
    }
    return found;
}

// The option as the user wrote it: "--count" (of any abbreviation) or
// "-n".
std::string spelled(const OptionRow &row, bool long_form) {
    // The short form makes sense only for a row that has a letter; the --init-... rows have none
    // and are spelled long.
    return long_form ? std::string("--") + row.name : std::string("-") + row.letter;
}

// Why getopt_long stopped at the word (the argument it was reading, or
// for a short option within a group, its letter alone).
std::string refusal(int code, int letter, const char *word) {
    // The cases are told apart by elimination, so their order matters: a missing value, then a
    // known long option given a value it does not take, then a long word that matched no single
    // option, and last an unknown letter.
    const std::string_view text = word != nullptr ? word : "";
    const bool long_form = text.starts_with("--");
    const OptionRow *row = row_of_code(letter);
    // Only rows with a value can lead here with ':', so row->value is not null. "-n" at the end
    // gives "option '-n' needs a COUNT".
    if (code == ':' && row != nullptr) {
        const bool vowel = std::strchr("AEIOU", row->value[0]) != nullptr;
        return "option '" + spelled(*row, long_form) + "' needs " + (vowel ? "an " : "a ") +
               row->value;
    }
    // The option was recognised and no value is missing, so the complaint is about a surplus one,
    // as in "--copy=5".
    if (row != nullptr && long_form) {
        return "option '" + spelled(*row, true) + "' takes no value";
    }
    // A long word that getopt_long could not resolve leaves optopt at 0, so the name has to be
    // taken from the word itself.
    if (letter == 0 && long_form) {
        const std::string candidates = long_options_beginning(text);
        const std::string_view given = text.substr(0, text.find('='));
        // A comma means at least two names fit: "--co" fits both count and copy. Without one the
        // word is reported as unknown.
        if (candidates.find(',') != std::string::npos) {
            return "option '" + std::string(given) + "' is ambiguous: " + candidates;
        }
        return "unknown option '" + std::string(given) + "'";
    }
    std::string message = "unknown option '-" + std::string(1, static_cast<char>(letter)) + "'";
    // A digit after '-' suggests a challenge word that was taken for an option, hence the hint
    // about "--".
    if (letter >= '0' && letter <= '9') {
        message += " (a challenge that begins with '-' goes after --)";
    }
    return message;
}

// Reads the whole of text as a number from low to high. On failure message is set and number must
// not be used; the message names the row's value, as in "COUNT must be a number from 1 to 10000,
// not '0'".
bool read_number(const OptionRow &row, const char *text, std::uint64_t low, std::uint64_t high,
                 std::uint64_t &number, std::string &message) {
    const char *end = base::scan_decimal(text, high, number);
    // The null test has to come first, since the later ones use end. An end still at text means
    // nothing was read, and a character left at end means the number is followed by something
    // else.
    if (end == nullptr || end == text || *end != '\0' || number < low) {
        message = std::string(row.value) + " must be a number from " + std::to_string(low) +
                  " to " + std::to_string(high) + ", not '" + text + "'";
        return false;
    }
    return true;
}

// Sets what the option asks for; false, with the message, for a value
// that will not do. help and version are read_options' own.
bool apply(const OptionRow &row, const char *value, Options &options, std::string &message) {
    // value may be used only in the cases whose rows name a value; for the others optarg is null.
    // Each case overwrites its field, which is how the last of contradicting options wins.
    std::uint64_t number = 0;
    switch (row.id) {
    case OptionId::md4:
        options.algorithm = Algorithm::md4;
        break;
    case OptionId::md5:
        options.algorithm = Algorithm::md5;
        break;
    case OptionId::sha1:
        options.algorithm = Algorithm::sha1;
        break;
    case OptionId::hex:
        options.form = Form::hex;
        break;
    case OptionId::words:
        options.form = Form::words;
        break;
    case OptionId::count:
        if (!read_number(row, value, 1, maxCount, number, message)) {
            return false;
        }
        // The range just checked, 1 to maxCount, makes the narrowing lossless and keeps 0 free to
        // mean that -n was not given.
        options.count = static_cast<std::int32_t>(number);
        break;
    case OptionId::extended:
        options.extended = true;
        break;
    case OptionId::eightBit:
        options.eighthBit = EighthBit::kept;
        break;
    case OptionId::copy:
        options.copy = true;
        break;
    case OptionId::init:
        options.init = true;
        break;
    case OptionId::initAlgorithm:
        options.initAlgorithm = algorithm_named(value, std::strlen(value));
        // An empty result means the name is unknown. It cannot pass for an option not given,
        // because the reading ends here.
        if (!options.initAlgorithm) {
            message = std::string(row.value) + " must be md4, md5 or sha1, not '" + value + "'";
            return false;
        }
        break;
    case OptionId::initCount:
        if (!read_number(row, value, 1, maxRenewalCount, number, message)) {
            return false;
        }
        // A count of 1 is accepted here; choose_renewal warns about it later.
        options.initCount = static_cast<std::int32_t>(number);
        break;
    case OptionId::initSeed:
        // Servers cut a longer seed, or refuse other characters: a seed
        // that they keep otherwise than given would lock the user out.
        if (!seed_follows_rfc2289(value)) {
            message =
                std::string(row.value) + " must be 1 to 16 letters and digits, not '" + value + "'";
            return false;
        }
        // The limit of 16 characters also matters to choose_renewal, which copies the seed into a
        // 17-byte array. Lowering the case here, "KE1234" to "ke1234", means the response and the
        // computation of the new value use the same spelling.
        options.initSeed = value;
        for (char &c : options.initSeed) {
            c = base::to_lower(c);
        }
        break;
    case OptionId::offerSeconds:
        // Shorter only: a test's offer, never a longer one.
        if (!read_number(row, value, 1, copyOfferSeconds, number, message)) {
            return false;
        }
        options.offerSeconds = static_cast<int>(number);
        break;
    case OptionId::help:
    case OptionId::version:
        break;
    }
    return true;
}

} // namespace

OptionsRead read_options(int argc, char **argv, Options &options, std::string &message) {
    // Must outlive the loop, as each getopt_long call is given pointers into it.
    const GetoptTables tables = getopt_tables();
    const OptionRow *renewal_only = nullptr; // the last --init-... option
    // Keeps getopt from printing to standard error; the caller gets the reason in message instead.
    opterr = 0;
    optind = 0; // a reading from the start, whatever ran before
    for (;;) {
        // At optind 0 getopt_long starts over and reads from argv[1], so 1 is the position to
        // compare with. In "-qx" as the first argument, the unknown q leaves optind at 1 because x
        // is still unread, and the word is argv[1].
        const int before = optind == 0 ? 1 : optind;
        const int code =
            getopt_long(argc, argv, tables.letters.data(), tables.longOptions.data(), nullptr);
        if (code == -1) {
            break;
        }
        if (code == '?' || code == ':') {
            // A long option's word is the one just passed; a short option's
            // may still be the one being read.
            const int at = optind > before ? optind - 1 : before;
            message = refusal(code, optopt, at < argc ? argv[at] : nullptr);
            return OptionsRead::usageError;
        }
        // Cannot be null: the error codes and -1 are handled above, and the remaining codes come
        // from the tables built from these rows.
        const OptionRow *row = row_of_code(code);
        // Returning from inside the loop lets "--help" work without a challenge and hides errors
        // in later arguments, but not in earlier ones.
        if (row->id == OptionId::help) {
            return OptionsRead::help;
        }
        if (row->id == OptionId::version) {
            return OptionsRead::version;
        }
        if (!apply(*row, optarg, options, message)) {
            return OptionsRead::usageError;
        }
        // Only remembered for now, because --init may still follow, as in "--init-count=5 --init".
        if (row->id == OptionId::initAlgorithm || row->id == OptionId::initCount ||
            row->id == OptionId::initSeed) {
            renewal_only = row;
        }
    }
    // By default getopt_long has moved the words that are not options to the end, so they start at
    // optind. Separate words "499" and "ke1234" give the same "499 ke1234" as one quoted argument.
    // The text is appended, so options.challenge must come in empty.
    for (int i = optind; i < argc; ++i) {
        options.challenge += i == optind ? argv[i] : std::string(" ") + argv[i];
    }
    if (optind == argc) {
        message = "no challenge given";
        return OptionsRead::usageError;
    }
    // "-n 1" passes, as it still yields a single passphrase.
    if (options.copy && options.count > 1) {
        message = "--copy takes one passphrase, not a list of " + std::to_string(options.count);
        return OptionsRead::usageError;
    }
    if (!options.init && renewal_only != nullptr) {
        message = spelled(*renewal_only, true) + " goes with --init";
        return OptionsRead::usageError;
    }
    // Since -n accepts nothing below 1, a count above 0 shows that it was given, so even "-n 1" is
    // refused here.
    if (options.init && options.count > 0) {
        message = "-n does not go with --init, which prints one response";
        return OptionsRead::usageError;
    }
    // Only this result means that options has passed the combination checks; the other ends may
    // leave it partly filled.
    return OptionsRead::run;
}

// message carries no line end of its own. Returning the status lets a caller report and leave in
// one statement, as choose_renewal does.
int usage_error(const std::string &message) {
    std::fprintf(stderr, "vorlix: %s\nTry 'vorlix --help'.\n", message.c_str());
    return 2;
}

} // namespace cli

/*
 * Searches text line by line for a challenge or a one-time passphrase and reports its kind,
 * offset, length and line number. The first pass looks only for a challenge with its otp- word,
 * anywhere in a line, so one on a late line wins over a passphrase or bare challenge above it. The
 * second pass judges whole trimmed lines. Both work on views into the caller's text, from which
 * the offsets are computed.
 */
#include "engine/clipboard_text.h"

#include "base/c_locale.h"
#include "engine/challenge.h"
#include "engine/otp_put.h"

#include <algorithm>
#include <string>

namespace {

bool is_alphanumeric(char c) {
    return base::is_letter(c) || base::is_digit(c);
}

bool is_hex_digit(char c) {
    return base::is_digit(c) || (base::to_lower(c) >= 'a' && base::to_lower(c) <= 'f');
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && base::is_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && base::is_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool in_dictionary(std::string_view word) {
    if (word.empty() || word.size() > 4) {
        return false;
    }
    return std::any_of(std::begin(otp_dictionary), std::end(otp_dictionary),
                       [word](const char(&entry)[4]) {
                           // All four places are compared, a shorter word as if filled up with
                           // zeros, so "AB" matches only an entry of exactly those two letters and
                           // not the start of a longer one.
                           for (std::size_t i = 0; i < 4; ++i) {
                               const char wanted = i < word.size() ? base::to_lower(word[i]) : '\0';
                               if (base::to_lower(entry[i]) != wanted) {
                                   return false;
                               }
                           }
                           return true;
                       });
}

bool is_hex_passphrase(std::string_view text) {
    std::size_t digits = 0;
    for (const char c : text) {
        if (is_hex_digit(c)) {
            ++digits;
        } else if (!base::is_space(c)) {
            return false;
        }
    }
    return digits == 16;
}

// Expects trimmed text: a leading blank would make the first word empty, which in_dictionary
// refuses.
bool is_word_passphrase(std::string_view text) {
    int words = 0;
    while (!text.empty()) {
        // npos is the largest value, so min gives the nearer blank, and npos only when neither
        // occurs and the rest is the last word.
        const std::size_t end = std::min(text.find(' '), text.find('\t'));
        if (!in_dictionary(text.substr(0, end)) || ++words > 6) {
            return false;
        }
        text = trimmed(end == std::string_view::npos ? std::string_view() : text.substr(end));
    }
    return words == 6;
}

bool parses(std::string_view text) {
    // parse_challenge reads up to a terminator, which a view need not have, hence the copy.
    const std::string terminated(text);
    Challenge challenge;
    return parse_challenge(terminated.c_str(), challenge) == ChallengeError::none;
}

// Where in line a challenge in a server's form begins: an "otp-" that no
// letter or digit runs into and from which the rest of the line parses.
std::string_view::size_type server_challenge(std::string_view line) {
    for (std::size_t at = 0; at < line.size(); ++at) {
        // The cheap tests come first, so the copy in parses is made only where an otp- begins.
        if ((at == 0 || !is_alphanumeric(line[at - 1])) &&
            base::starts_with_letters(line.substr(at), "otp-") && parses(line.substr(at))) {
            return at;
        }
    }
    return std::string_view::npos;
}

// Calls visit(line, offset, number) for each line of text until it gives
// true; a line ends before its LF, CR LF or CR.
template <typename Visit> void for_each_line(std::string_view text, Visit visit) {
    std::size_t number = 1;
    for (std::size_t start = 0; start <= text.size(); ++number) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        if (visit(text.substr(start, end - start), start, number)) {
            return;
        }
        if (end == text.size()) {
            return;
        }
        // Steps over CR LF as one line end: in "a\r\nb" the second line starts at 3 and is number
        // 2.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

} // namespace

bool is_passphrase(std::string_view line) {
    std::string_view text = trimmed(line);
    if (base::starts_with_letters(text, "hex:") || base::starts_with_letters(text, "word:")) {
        text = trimmed(text.substr(text.find(':') + 1));
    }
    return is_hex_passphrase(text) || is_word_passphrase(text);
}

FoundChallenge find_challenge(std::string_view text) {
    FoundChallenge found;
    for_each_line(text, [&](std::string_view line, std::size_t offset, std::size_t number) {
        const std::size_t at = server_challenge(line);
        if (at == std::string_view::npos) {
            return false;
        }
        const std::string_view challenge = trimmed(line.substr(at));
        found = {FoundChallenge::Kind::challenge, offset + at, challenge.size(), number};
        return true;
    });
    if (found.kind != FoundChallenge::Kind::none) {
        return found;
    }
    for_each_line(text, [&](std::string_view line, std::size_t offset, std::size_t number) {
        const std::string_view content = trimmed(line);
        // trimmed only narrows the view, so the distance between the two starts is the number of
        // leading blanks.
        const std::size_t at = offset + static_cast<std::size_t>(content.data() - line.data());
        // Tested before the challenge because a passphrase can parse as one: "1234 5678 9ABC DEF0"
        // would read as sequence 1234 with seed 5678.
        if (is_passphrase(content)) {
            found = {FoundChallenge::Kind::passphrase, at, content.size(), number};
        } else if (!content.empty() && parses(content)) {
            found = {FoundChallenge::Kind::challenge, at, content.size(), number};
        }
        return found.kind != FoundChallenge::Kind::none;
    });
    return found;
}

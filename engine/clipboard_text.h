// What another program's text (the clipboard's) holds for the window's
// Fetch: the challenge to take from it, a passphrase that is no
// challenge, or neither.
#pragma once

#include <cstddef>
#include <string_view>

// Whether line is a one-time passphrase as generators write them: six
// words of the dictionary in any case, or sixteen hexadecimal digits
// however white space groups them, either after RFC 2243's "word:" or
// "hex:" or not. White space around it is allowed.
bool is_passphrase(std::string_view line);

// Where the challenge of a text lies.
struct FoundChallenge {
    enum class Kind {
        challenge,  // offset and length give it
        passphrase, // the line that decides holds a passphrase
        none,       // no line holds a challenge
    };
    Kind kind = Kind::none;
    std::size_t offset = 0; // the challenge: length bytes of the text from here
    std::size_t length = 0;
    std::size_t line = 0; // the line that decides, from 1; 0 for none
};

// The challenge of text, whose lines end in LF, CR LF or CR: the first
// line that holds one in a server's form ("... otp-md5 499 ke1234 ext"),
// from its "otp-" to the line's end; else the first line that is a
// passphrase or a challenge in the plain form ("499 ke1234"), the whole
// line. Either without the white space around it. Whether a challenge
// parses is parse_challenge's to say.
FoundChallenge find_challenge(std::string_view text);

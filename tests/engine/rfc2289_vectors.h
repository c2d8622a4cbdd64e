// The 27 values of RFC 2289 Appendix C, read from the project's test data.
#pragma once

#include "digest/otp_value.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// text with its letters in lower case: a seed as the RFC hashes it, an
// algorithm as a challenge names it.
inline std::string lower(std::string text) {
    for (char &c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

struct Rfc2289Vector {
    std::string algorithm; // "MD4", "MD5", "SHA1"
    std::string secret;
    std::string seed; // as the RFC prints it, mixed case
    int count = 0;
    std::string hex;   // "D185 4218 EBBB 0B51"
    std::string words; // "ROME MUG FRED SCAN LIVE LACE"

    std::string label() const {
        return algorithm + " \"" + secret + "\" " + seed + " " + std::to_string(count);
    }

    OtpValue value() const {
        OtpValue v{};
        std::string digits;
        for (char c : hex) {
            if (c != ' ') {
                digits += c;
            }
        }
        for (int i = 0; i < 8; ++i) {
            v.bytes[i] =
                static_cast<unsigned char>(std::stoul(digits.substr(2 * i, 2), nullptr, 16));
        }
        return v;
    }
};

// One line per value: algorithm, secret (may hold blanks), seed, count,
// four hex groups, six words. Lines starting with '#' are comments.
inline std::vector<Rfc2289Vector> load_rfc2289_vectors() {
    std::vector<Rfc2289Vector> vectors;
    std::ifstream file(VORLIX_RFC2289_VECTORS);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::vector<std::string> tokens;
        for (std::string token; fields >> token;) {
            tokens.push_back(token);
        }
        if (tokens.size() < 13) {
            continue;
        }
        const std::size_t n = tokens.size();
        Rfc2289Vector v;
        v.algorithm = tokens[0];
        for (std::size_t i = 1; i < n - 12; ++i) {
            v.secret += (i == 1 ? "" : " ") + tokens[i];
        }
        v.seed = tokens[n - 12];
        v.count = std::atoi(tokens[n - 11].c_str());
        v.hex = tokens[n - 10] + " " + tokens[n - 9] + " " + tokens[n - 8] + " " + tokens[n - 7];
        for (std::size_t i = n - 6; i < n; ++i) {
            v.words += (i == n - 6 ? "" : " ") + tokens[i];
        }
        vectors.push_back(v);
    }
    return vectors;
}

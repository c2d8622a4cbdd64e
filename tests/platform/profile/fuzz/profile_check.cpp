/*
 * Checks that a profile parser and writer agree on arbitrary input, and returns an empty string on
 * success or a description of the first failure. The input must first survive a parse and rewrite
 * byte for byte. The parsed profile then goes by value into two editing checks, so each starts
 * from the unedited state and compares its output with the input line by line. Last, the whole
 * input is stored as a single value in a fresh profile and must come back unchanged.
 */
#include "profile_check.h"

#include "platform/profile/profile_format.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace profile_check {
namespace {

using platform::profile::format_profile;
using platform::profile::parse_profile;
using platform::profile::Profile;

// A name taken from the input: its bytes up to the first zero, at most 32,
// or a fixed one when that leaves nothing.
std::string name_from(std::string_view bytes, std::string_view fallback) {
    // Without a zero, find gives npos, so the minimum is 32, and substr shortens that to what is
    // there. "ab\0cd" gives "ab".
    bytes = bytes.substr(0, std::min<std::size_t>(bytes.find('\0'), 32));
    return std::string(bytes.empty() ? fallback : bytes);
}

// A plain name that occurs nowhere in text, so that its lines are known.
std::string name_not_in(std::string_view text, std::string_view stem) {
    std::string name(stem);
    // Tries stem, stem0, stem1 and so on. Finding no occurrence even inside a longer word is what
    // lets a caller recognise its own lines by plain comparison.
    for (int n = 0; text.find(name) != std::string_view::npos; ++n) {
        name = std::string(stem) + std::to_string(n);
    }
    return name;
}

// The lines of a text, each with its line end.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // An unterminated last line makes find return npos, so the end becomes the text's size:
        // "a\nb" splits into "a\n" and "b". The loop condition keeps size() - 1 from wrapping on
        // empty text.
        const std::size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return lines;
}

std::string_view line_end(std::string_view line) {
    // The pair is tested before the single characters, or "\r\n" would count as "\n" alone.
    const std::size_t content = line.ends_with("\r\n")                         ? line.size() - 2
                                : line.ends_with('\n') || line.ends_with('\r') ? line.size() - 1
                                                                               : line.size();
    return line.substr(content);
}

std::string reads_back(const Profile &profile, const std::string &written) {
    if (written.size() != profile.fileSize()) {
        return "fileSize() " + std::to_string(profile.fileSize()) + " but the writer gave " +
               std::to_string(written.size()) + " bytes";
    }
    if (!(parse_profile(written) == profile)) {
        return "the written file reads back differently; written: " + hex(written);
    }
    return {};
}

std::string check_every_value_set(std::string_view text, Profile profile) {
    // Iterates over a copy of the applications, since set() changes the profile during the loop.
    // The appended byte makes each new value differ from the old one.
    for (const auto &application : std::vector(profile.applications())) {
        for (const auto &entry : application.entries) {
            profile.set(application.name, entry.key, entry.value + '\x01');
        }
    }
    const std::string written = format_profile(profile);
    if (std::string failure = reads_back(profile, written); !failure.empty()) {
        return "with every value set: " + failure;
    }
    const std::vector<std::string_view> before = lines_of(text);
    const std::vector<std::string_view> after = lines_of(written);
    if (before.size() != after.size()) {
        return "with every value set, " + std::to_string(before.size()) + " lines became " +
               std::to_string(after.size()) + "; written: " + hex(written);
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Without '=', npos + 1 wraps to 0, and such a line must stay identical. For
        // "k=text:v\r\n" the offset is 2: "k=" and "\r\n" must survive, while the text between
        // them may change.
        const std::size_t key = before[i].find('=') + 1;
        if (before[i] != after[i] &&
            (key == 0 || before[i].substr(0, key) != after[i].substr(0, key) ||
             line_end(before[i]) != line_end(after[i]))) {
            return "with every value set, line " + std::to_string(i) + " " + hex(before[i]) +
                   " became " + hex(after[i]);
        }
    }
    return {};
}

std::string check_keys_added(std::string_view text, Profile profile) {
    const std::string key = name_not_in(text, "added");
    const std::string app = name_not_in(text, "application");
    for (const auto &application : std::vector(profile.applications())) {
        // The explicit length 2 takes in the literal's terminating zero. The value is therefore
        // 'v' and a zero byte, which is expected in the file as text:v.
        profile.set(application.name, key, std::string("v", 2));
    }
    profile.set(app, key, std::string("v", 2));
    const std::string written = format_profile(profile);
    if (std::string failure = reads_back(profile, written); !failure.empty()) {
        return "with keys added: " + failure;
    }
    const std::string key_line = key + "=text:v\n";
    const std::string section_line = '[' + app + "]\n";
    // The byte-order mark stays first, before any line.
    const std::string_view mark = "\xef\xbb\xbf";
    // Taken off before splitting, since a mark glued to the first line would keep it from matching
    // an added section line.
    const std::size_t mark_size = written.starts_with(mark) ? mark.size() : 0;
    std::string rest = written.substr(0, mark_size);
    std::size_t key_lines = 0;
    std::size_t section_lines = 0;
    for (const std::string_view line : lines_of(std::string_view(written).substr(mark_size))) {
        if (line == key_line) {
            ++key_lines;
        } else if (line == section_line) {
            ++section_lines;
        } else {
            rest += line;
        }
    }
    // An unterminated last line must gain "\n" before anything can follow it: "a=b" is expected as
    // "a=b\n". Empty text, or a mark alone, gains nothing.
    const bool last_line_open = text.size() > mark_size && text.back() != '\n';
    const std::string expected = std::string(text) + (last_line_open ? "\n" : "");
    // The count includes the new application: a text with two applications needs three key lines
    // but one new section line. With the added lines removed, the rest must equal the input.
    if (key_lines != profile.applications().size() || section_lines != 1 || rest != expected) {
        return "with keys added, the file is not the text and their lines: " + hex(written);
    }
    return {};
}

} // namespace

std::string hex(std::string_view bytes, std::size_t limit) {
    std::string out;
    char digits[4];
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        // The cast keeps bytes from 0x80 up from being sign-extended where char is signed. Two
        // digits, a blank and the terminator fill the buffer exactly.
        std::snprintf(digits, sizeof digits, "%02x ", static_cast<unsigned char>(bytes[i]));
        out += digits;
    }
    if (bytes.size() > limit) {
        out += "... (" + std::to_string(bytes.size()) + " bytes)";
    }
    return out.empty() ? "(empty)" : out;
}

std::string check_profile_text(std::string_view text) {
    const Profile read = parse_profile(text);
    const std::string written = format_profile(read);
    if (written.size() != read.fileSize()) {
        return "fileSize() " + std::to_string(read.fileSize()) + " but the writer gave " +
               std::to_string(written.size()) + " bytes";
    }
    if (written != text) {
        return "the text read is written back as " + hex(written);
    }
    for (const auto &application : read.applications()) {
        for (const auto &entry : application.entries) {
            // Compares addresses, not contents, so a second entry under the same names fails even
            // if its value is equal.
            if (read.find(application.name, entry.key) != &entry.value) {
                return "find() misses key [" + hex(entry.key) + "] of [" + hex(application.name) +
                       "]";
            }
        }
    }
    if (std::string failure = check_every_value_set(text, read); !failure.empty()) {
        return failure;
    }
    if (std::string failure = check_keys_added(text, read); !failure.empty()) {
        return failure;
    }

    // The whole input as one value, under names made from its two ends.
    Profile single;
    const std::string app = name_from(text, "A");
    // The key starts at the middle: for 10 bytes, at offset 5. Empty input falls back to "A" and
    // "k".
    const std::string key = name_from(text.substr(text.size() / 2), "k");
    if (single.set(app, key, text) != Profile::SetResult::changed) {
        return "set() refused app [" + hex(app) + "] key [" + hex(key) + "]";
    }
    const std::string single_file = format_profile(single);
    const Profile single_read = parse_profile(single_file);
    const auto *value = single_read.find(app, key);
    if (value == nullptr) {
        return "a stored value is lost; file: " + hex(single_file);
    }
    if (*value != text) {
        return "a stored value reads back as " + hex(*value) + " instead of " + hex(text);
    }
    return {};
}

} // namespace profile_check

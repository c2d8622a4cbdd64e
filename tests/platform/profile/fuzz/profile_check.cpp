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
std::string nameFrom(std::string_view bytes, std::string_view fallback) {
    bytes = bytes.substr(0, std::min<std::size_t>(bytes.find('\0'), 32));
    return std::string(bytes.empty() ? fallback : bytes);
}

// A plain name that occurs nowhere in text, so that its lines are known.
std::string nameNotIn(std::string_view text, std::string_view stem) {
    std::string name(stem);
    for (int n = 0; text.find(name) != std::string_view::npos; ++n) {
        name = std::string(stem) + std::to_string(n);
    }
    return name;
}

// The lines of a text, each with its line end.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return lines;
}

std::string_view lineEnd(std::string_view line) {
    const std::size_t content = line.ends_with("\r\n")                         ? line.size() - 2
                                : line.ends_with('\n') || line.ends_with('\r') ? line.size() - 1
                                                                               : line.size();
    return line.substr(content);
}

std::string readsBack(const Profile &profile, const std::string &written) {
    if (written.size() != profile.fileSize()) {
        return "fileSize() " + std::to_string(profile.fileSize()) + " but the writer gave " +
               std::to_string(written.size()) + " bytes";
    }
    if (!(parse_profile(written) == profile)) {
        return "the written file reads back differently; written: " + hex(written);
    }
    return {};
}

std::string checkEveryValueSet(std::string_view text, Profile profile) {
    for (const auto &application : std::vector(profile.applications())) {
        for (const auto &entry : application.entries) {
            profile.set(application.name, entry.key, entry.value + '\x01');
        }
    }
    const std::string written = format_profile(profile);
    if (std::string failure = readsBack(profile, written); !failure.empty()) {
        return "with every value set: " + failure;
    }
    const std::vector<std::string_view> before = linesOf(text);
    const std::vector<std::string_view> after = linesOf(written);
    if (before.size() != after.size()) {
        return "with every value set, " + std::to_string(before.size()) + " lines became " +
               std::to_string(after.size()) + "; written: " + hex(written);
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::size_t key = before[i].find('=') + 1;
        if (before[i] != after[i] &&
            (key == 0 || before[i].substr(0, key) != after[i].substr(0, key) ||
             lineEnd(before[i]) != lineEnd(after[i]))) {
            return "with every value set, line " + std::to_string(i) + " " + hex(before[i]) +
                   " became " + hex(after[i]);
        }
    }
    return {};
}

std::string checkKeysAdded(std::string_view text, Profile profile) {
    const std::string key = nameNotIn(text, "added");
    const std::string app = nameNotIn(text, "application");
    for (const auto &application : std::vector(profile.applications())) {
        profile.set(application.name, key, std::string("v", 2));
    }
    profile.set(app, key, std::string("v", 2));
    const std::string written = format_profile(profile);
    if (std::string failure = readsBack(profile, written); !failure.empty()) {
        return "with keys added: " + failure;
    }
    const std::string keyLine = key + "=text:v\n";
    const std::string sectionLine = '[' + app + "]\n";
    // The byte-order mark stays first, before any line.
    const std::string_view mark = "\xef\xbb\xbf";
    const std::size_t markSize = written.starts_with(mark) ? mark.size() : 0;
    std::string rest = written.substr(0, markSize);
    std::size_t keyLines = 0;
    std::size_t sectionLines = 0;
    for (const std::string_view line : linesOf(std::string_view(written).substr(markSize))) {
        if (line == keyLine) {
            ++keyLines;
        } else if (line == sectionLine) {
            ++sectionLines;
        } else {
            rest += line;
        }
    }
    const bool lastLineOpen = text.size() > markSize && text.back() != '\n';
    const std::string expected = std::string(text) + (lastLineOpen ? "\n" : "");
    if (keyLines != profile.applications().size() || sectionLines != 1 || rest != expected) {
        return "with keys added, the file is not the text and their lines: " + hex(written);
    }
    return {};
}

} // namespace

std::string hex(std::string_view bytes, std::size_t limit) {
    std::string out;
    char digits[4];
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        std::snprintf(digits, sizeof digits, "%02x ", static_cast<unsigned char>(bytes[i]));
        out += digits;
    }
    if (bytes.size() > limit) {
        out += "... (" + std::to_string(bytes.size()) + " bytes)";
    }
    return out.empty() ? "(empty)" : out;
}

std::string checkProfileText(std::string_view text) {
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
            if (read.find(application.name, entry.key) != &entry.value) {
                return "find() misses key [" + hex(entry.key) + "] of [" + hex(application.name) +
                       "]";
            }
        }
    }
    if (std::string failure = checkEveryValueSet(text, read); !failure.empty()) {
        return failure;
    }
    if (std::string failure = checkKeysAdded(text, read); !failure.empty()) {
        return failure;
    }

    // The whole input as one value, under names made from its two ends.
    Profile single;
    const std::string app = nameFrom(text, "A");
    const std::string key = nameFrom(text.substr(text.size() / 2), "k");
    if (single.set(app, key, text) != Profile::SetResult::changed) {
        return "set() refused app [" + hex(app) + "] key [" + hex(key) + "]";
    }
    const std::string singleFile = format_profile(single);
    const Profile singleRead = parse_profile(singleFile);
    const auto *value = singleRead.find(app, key);
    if (value == nullptr) {
        return "a stored value is lost; file: " + hex(singleFile);
    }
    if (*value != text) {
        return "a stored value reads back as " + hex(*value) + " instead of " + hex(text);
    }
    return {};
}

} // namespace profile_check

#include "profile_check.h"

#include "platform/profile/profile_format.h"

#include <algorithm>
#include <cstdio>

namespace profile_check {
namespace {

using platform::profile::Profile;

// A name taken from the input: its bytes up to the first zero, at most 32,
// or a fixed one when that leaves nothing.
std::string nameFrom(std::string_view bytes, std::string_view fallback) {
    bytes = bytes.substr(0, std::min<std::size_t>(bytes.find('\0'), 32));
    return std::string(bytes.empty() ? fallback : bytes);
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
    const Profile read = platform::profile::parseProfile(text);
    const std::string written = platform::profile::formatProfile(read);
    if (written.size() != read.fileSize()) {
        return "fileSize() " + std::to_string(read.fileSize()) + " but the writer gave " +
               std::to_string(written.size()) + " bytes";
    }
    for (const auto &application : read.applications()) {
        for (const auto &entry : application.entries) {
            if (read.find(application.name, entry.key) != &entry.value) {
                return "find() misses key [" + hex(entry.key) + "] of [" + hex(application.name) +
                       "]";
            }
        }
    }
    const Profile reread = platform::profile::parseProfile(written);
    if (!(reread == read)) {
        return "the written file reads back differently; written: " + hex(written);
    }
    if (const std::string rewritten = platform::profile::formatProfile(reread);
        rewritten != written) {
        return "writing again gives other bytes: " + hex(rewritten) + " instead of " + hex(written);
    }

    // The whole input as one value, under names made from its two ends.
    Profile single;
    const std::string app = nameFrom(text, "A");
    const std::string key = nameFrom(text.substr(text.size() / 2), "k");
    if (single.set(app, key, text) != Profile::SetResult::changed) {
        return "set() refused app [" + hex(app) + "] key [" + hex(key) + "]";
    }
    const std::string singleFile = platform::profile::formatProfile(single);
    const Profile singleRead = platform::profile::parseProfile(singleFile);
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

// A profile in memory and its text form on disk.
//
// The file holds one "[application]" line per application, each followed by
// one "key=value" line per key, in the order they were first written. A
// value is a byte string. A terminated text (bytes ending in one zero byte,
// with no zero before it) is written as "text:" and the bytes before the
// terminator; any other value as "data:" and two lowercase hex digits per
// byte. In names and texts a byte other than a printable ASCII character is
// written as \\, \n, \r, \t or \xHH (always two hex digits); names also
// write '[', ']' and '=' as \xHH, so that a key never starts a section and
// the first '=' of a line always ends its key.
//
// The reader is tolerant: it takes a line ending in CR-LF as one ending in
// LF, takes raw bytes in names and texts as themselves (except a backslash,
// which starts an escape, and a zero byte), reads hex digits in either case,
// and skips every line that does not parse, together with the key lines
// under a section line that does not. A later line for the same key
// replaces the value and keeps the key's place; a second section of the
// same name adds to the first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::profile {

// The largest profile file that is read, and so the largest that is written.
inline constexpr std::size_t maxFileSize = 1024 * 1024;

// Byte strings: names (never empty, no zero byte) and values (any bytes).
using Bytes = std::string;

struct Entry {
    Bytes key;
    Bytes value;
    bool operator==(const Entry &) const = default;
};

struct Application {
    Bytes name;
    std::vector<Entry> entries; // in the order the keys were first written
    bool operator==(const Application &) const = default;
};

// True for the bytes of a terminated text: a last byte of 0 and no other.
bool isTerminatedText(std::string_view value);

class Profile {
  public:
    enum class SetResult {
        unchanged, // the key already held exactly that value
        changed,
        refused, // an empty name or one with a zero byte, or the file would outgrow the limit
    };

    // The value of key in app, or null.
    const Bytes *find(std::string_view app, std::string_view key) const;

    // Stores value as key's in app. A new key goes after the others of its
    // application, a new application after the others; a known key keeps
    // its place. Nothing changes unless the result is changed.
    SetResult set(std::string_view app, std::string_view key, std::string_view value,
                  std::size_t sizeLimit = SIZE_MAX);

    // Applications in file order.
    const std::vector<Application> &applications() const { return applications_; }

    // The length of formatProfile(*this), kept up to date by set.
    std::size_t fileSize() const { return fileSize_; }

    bool operator==(const Profile &other) const { return applications_ == other.applications_; }

  private:
    using Index = std::map<Bytes, std::size_t, std::less<>>;

    std::vector<Application> applications_;
    Index applicationIndex_;        // name -> position in applications_
    std::vector<Index> entryIndex_; // per application: key -> position in entries
    std::size_t fileSize_ = 0;
};

Profile parseProfile(std::string_view text);
std::string formatProfile(const Profile &profile);

} // namespace platform::profile

// A profile in memory and its text form on disk. Internal to the profile
// facility: the program sees only pmshapi.h.
//
// The file holds one "[application]" line per application, each followed by
// one "key=value" line per key, in the order they were first written. A
// value is a byte string. A terminated text (bytes ending in one zero byte,
// with no zero before it) is written as "text:" and the bytes before the
// terminator; any other value as "data:" and two lowercase hex digits per
// byte. In names and texts a byte other than a printable ASCII character is
// written as \\, \n, \r, \t or \xHH (always two hex digits); names also
// write '[', ']' and '=' as \xHH, so that a key never starts a section and
// the first '=' of a line always ends its key, and a space at either end
// as \x20, so that the blanks the reader skips never belong to a name.
//
// The reader is tolerant: it skips a UTF-8 byte-order mark at the start of
// the file, blanks (spaces and tabs) before and after a section line's
// brackets and name and around a key and its '=', takes a line ending in
// CR-LF as one ending in LF, takes raw bytes in names and texts as
// themselves (except a backslash, which starts an escape, and a zero byte),
// and reads hex digits in either case. A line that does not parse, and
// every line under a section line that does not, holds no value. A later
// line for the same key replaces the value and keeps the key's place; a
// second section of the same name adds to the first. A key line whose value
// does not parse (POINT=data:zz) holds no value either, but it stays the
// key's line: when no line of that key parses, a value set for the key is
// written on the last such line.
//
// The writer gives back the text that was read, byte for byte, but for the
// values set since, each written in the writer's form in place of the old
// one on the line that held it (the line that the reader took it from, or
// the key's line whose value did not parse), and the keys new to the file,
// each on a line of its own after the last line of its application, new
// applications at the end of the file.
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
bool is_terminated_text(std::string_view value);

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
                  std::size_t size_limit = SIZE_MAX);

    // Applications in file order.
    const std::vector<Application> &applications() const { return applications_; }

    // The length of format_profile(*this), kept up to date by set.
    std::size_t fileSize() const { return fileSize_; }

    // Equal values; where the file keeps them does not count.
    bool operator==(const Profile &other) const { return applications_ == other.applications_; }

  private:
    friend Profile parse_profile(std::string_view text);
    friend std::string format_profile(const Profile &profile);

    static constexpr std::size_t none = SIZE_MAX;
    using Index = std::map<Bytes, std::size_t, std::less<>>;

    // Where a key's value lies in the text that was read.
    struct Placement {
        std::size_t begin = none; // none: a key new to the file
        std::size_t end = none;
        bool rewritten = false; // set since: written in the writer's form
    };
    // A line of a key that holds no value, its value not being one the
    // reader takes: where that value lies, and the position in its
    // application's entries that the key takes when it is set.
    struct Unread {
        std::size_t begin;
        std::size_t end;
        std::size_t position;
    };
    // Where an application's lines lie in the text that was read.
    struct Layout {
        std::size_t keysEnd = none;        // the end of its last line; none: new to the file
        std::vector<Placement> placements; // one per entry
        std::map<Bytes, Unread, std::less<>> unread; // keys with such a line and none read
    };

    std::size_t addApplication(std::string_view app, std::size_t keys_end);
    SetResult replaceValue(std::size_t application, std::size_t entry, std::string_view value,
                           std::size_t size_limit);
    SetResult fillUnread(std::size_t application, std::string_view key, std::string_view value,
                         std::size_t size_limit);
    // True when something written at the end of the text needs a line end
    // before it, which the size does not count yet.
    bool needsLastLineEnd(std::size_t at) const;

    std::string text_; // the file as read
    std::vector<Application> applications_;
    std::vector<Layout> layouts_;   // one per application
    Index applicationIndex_;        // name -> position in applications_
    std::vector<Index> entryIndex_; // per application: key -> position in entries
    bool endsInLineEnd_ = true;     // the text is empty or ends in '\n', or the size counts one
    std::size_t fileSize_ = 0;
};

Profile parse_profile(std::string_view text);
std::string format_profile(const Profile &profile);

} // namespace platform::profile

/*
 * Reads "[name]" sections with "key=value" lines, changes values in memory, and writes the text
 * back with its untouched bytes as they were. parse_profile keeps the text and, beside each value,
 * the offsets it was read from; set edits only the entries and those layout records;
 * format_profile then splices rewritten values and new lines into the kept text. The resulting
 * size is worked out before each change and checked against the caller's limit, so every size
 * function must agree byte for byte with its append function. Applications, layouts and key
 * indexes are parallel lists that share positions.
 */
#include "platform/profile/profile_format.h"

#include <algorithm>
#include <optional>

namespace platform::profile {
namespace {

constexpr std::string_view textPrefix = "text:";
constexpr std::string_view dataPrefix = "data:";
constexpr std::string_view byteOrderMark = "\xef\xbb\xbf";
constexpr char hexDigits[] = "0123456789abcdef";

// ------------------------------------------------------------ the writer

// The letter of a byte's short escape (\\, \n, \r, \t), or 0.
char short_escape(unsigned char byte) {
    switch (byte) {
    case '\\':
        return '\\';
    case '\n':
        return 'n';
    case '\r':
        return 'r';
    case '\t':
        return 't';
    default:
        return 0;
    }
}

// A space at either end of a name is escaped: the reader skips blanks there.
bool written_as_itself(unsigned char byte, bool in_name, bool at_name_edge) {
    // Bytes outside printable ASCII are escaped, so a line feed inside a name or value cannot end
    // its line early.
    if (byte < 0x20 || byte > 0x7e || byte == '\\') {
        return false;
    }
    if (!in_name) {
        return true;
    }
    // Brackets and '=' would be taken for line syntax inside a name. The name " a=" is written
    // \x20a\x3d, while the inner space of "a b" stays as it is.
    return byte != '[' && byte != ']' && byte != '=' && !(at_name_edge && byte == ' ');
}

bool at_edge(std::string_view bytes, std::size_t i) {
    return i == 0 || i + 1 == bytes.size();
}

// Must choose between the forms by the same tests as append_escaped: 'a', a line feed and the byte
// 0x01 count 1 + 2 + 4 = 7.
std::size_t escaped_size(std::string_view bytes, bool in_name) {
    std::size_t size = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        size += written_as_itself(byte, in_name, at_edge(bytes, i)) ? 1
                : short_escape(byte) != 0                           ? 2
                                                                    : 4;
    }
    return size;
}

void append_escaped(std::string &out, std::string_view bytes, bool in_name) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (written_as_itself(byte, in_name, at_edge(bytes, i))) {
            out += bytes[i];
        } else if (const char letter = short_escape(byte); letter != 0) {
            out += '\\';
            out += letter;
        } else {
            out += "\\x";
            out += hexDigits[byte >> 4];
            out += hexDigits[byte & 0xf];
        }
    }
}

// A value as the writer writes it after the '=': "text:..." or "data:...".
std::size_t value_size(std::string_view value) {
    // Both prefixes are five bytes long, so one size serves for both. "ab" with its closing zero
    // byte takes 5 + 2 = 7; the two bytes 01 ff take 5 + 4 = 9.
    return textPrefix.size() + (is_terminated_text(value)
                                    ? escaped_size(value.substr(0, value.size() - 1), false)
                                    : 2 * value.size());
}

void append_value(std::string &out, std::string_view value) {
    // The closing zero byte is not written, because parse_value puts it back. A value without one,
    // with an earlier zero byte, or with no bytes at all goes out as hex instead.
    if (is_terminated_text(value)) {
        out += textPrefix;
        append_escaped(out, value.substr(0, value.size() - 1), false);
        return;
    }
    out += dataPrefix;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        out += hexDigits[byte >> 4];
        out += hexDigits[byte & 0xf];
    }
}

// The lines "[name]\n" and "key=value\n" as the writer writes them.
std::size_t section_line_size(std::string_view name) {
    // The three extra bytes are the two brackets and the line feed.
    return escaped_size(name, true) + 3;
}

void append_section_line(std::string &out, std::string_view name) {
    out += '[';
    append_escaped(out, name, true);
    out += "]\n";
}

std::size_t entry_line_size(std::string_view key, std::string_view value) {
    return escaped_size(key, true) + 1 + value_size(value) + 1;
}

void append_entry_line(std::string &out, const Entry &entry) {
    append_escaped(out, entry.key, true);
    out += '=';
    append_value(out, entry.value);
    out += '\n';
}

// Refuses the names that the reader would not accept back: the empty name and one holding a zero
// byte.
bool valid_name(std::string_view name) {
    return !name.empty() && name.find('\0') == std::string_view::npos;
}

// ------------------------------------------------------------ the reader

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim_front(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

std::string_view trim_back(std::string_view text) {
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The byte that two hex digits stand for, or -1.
int hex_byte(std::string_view digits) {
    // The caller must pass at least two characters, since both are read unchecked.
    const int high = hex_value(digits[0]);
    const int low = hex_value(digits[1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// The bytes of an escaped name or text, which never holds a zero byte.
std::optional<Bytes> unescape(std::string_view escaped) {
    Bytes bytes;
    bytes.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c == '\0') {
            return std::nullopt;
        }
        if (c != '\\') {
            bytes += c;
            continue;
        }
        if (++i == escaped.size()) {
            return std::nullopt;
        }
        switch (escaped[i]) {
        case '\\':
            bytes += '\\';
            break;
        case 'n':
            bytes += '\n';
            break;
        case 'r':
            bytes += '\r';
            break;
        case 't':
            bytes += '\t';
            break;
        case 'x': {
            // Here i stands on the 'x', so the x and its two digits need three bytes. For \x41 the
            // size is 4 and i is 1, which leaves exactly 3.
            if (escaped.size() - i < 3) {
                return std::nullopt;
            }
            const int byte = hex_byte(escaped.substr(i + 1, 2));
            // Turns down \x00 together with bad digits, which give -1.
            if (byte <= 0) {
                return std::nullopt;
            }
            bytes += static_cast<char>(byte);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return bytes;
}

std::optional<Bytes> parse_value(std::string_view written) {
    if (written.starts_with(textPrefix)) {
        std::optional<Bytes> text = unescape(written.substr(textPrefix.size()));
        // Restores the zero byte that the writer dropped, so "text:" alone gives a value of one
        // zero byte, not an empty value.
        if (text) {
            *text += '\0';
        }
        return text;
    }
    if (!written.starts_with(dataPrefix)) {
        return std::nullopt;
    }
    const std::string_view hex = written.substr(dataPrefix.size());
    // The loop below takes digits in pairs, and an odd one would leave hex_byte reading past the
    // end. No digits at all is valid and gives an empty value.
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    Bytes data;
    data.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int byte = hex_byte(hex.substr(i, 2));
        if (byte < 0) {
            return std::nullopt;
        }
        data += static_cast<char>(byte);
    }
    return data;
}

// The name of a "[name]" line, given without its leading blanks; null when
// the line does not parse.
std::optional<Bytes> parse_section_line(std::string_view line) {
    line = trim_back(line);
    if (line.size() < 2 || line.back() != ']') {
        return std::nullopt;
    }
    // Blanks are trimmed before unescaping, so an escaped space survives: "[ \x20a ]" names " a".
    std::optional<Bytes> name = unescape(trim_back(trim_front(line.substr(1, line.size() - 2))));
    return name && !name->empty() ? name : std::nullopt;
}

// The text of a file after its byte-order mark.
std::size_t body_start(std::string_view text) {
    return text.starts_with(byteOrderMark) ? byteOrderMark.size() : 0;
}

} // namespace

// Holds when the first zero byte is also the last byte, so "a\0b\0" fails. The empty check is
// needed: for an empty value find gives npos, and size() - 1 wraps round to that same number.
bool is_terminated_text(std::string_view value) {
    return !value.empty() && value.find('\0') == value.size() - 1;
}

// Gives null also for a key whose line was found but whose value did not parse, as such keys are
// only in the unread map. The pointer leads into a vector of entries, so a later set can
// invalidate it.
const Bytes *Profile::find(std::string_view app, std::string_view key) const {
    const auto application = applicationIndex_.find(app);
    if (application == applicationIndex_.end()) {
        return nullptr;
    }
    const Index &entries = entryIndex_[application->second];
    const auto entry = entries.find(key);
    if (entry == entries.end()) {
        return nullptr;
    }
    return &applications_[application->second].entries[entry->second].value;
}

// Extends the three parallel lists together, so that one position is valid in all of them.
std::size_t Profile::addApplication(std::string_view app, std::size_t keys_end) {
    const std::size_t position = applications_.size();
    applicationIndex_.emplace(app, position);
    applications_.push_back({Bytes(app), {}});
    layouts_.push_back({keys_end, {}, {}});
    entryIndex_.emplace_back();
    return position;
}

// True when new lines would go at the end of a text whose last line has no line feed; none also
// means the end. Once set has counted that byte, endsInLineEnd_ is true and it is not counted
// again.
bool Profile::needsLastLineEnd(std::size_t at) const {
    return !endsInLineEnd_ && (at == none || at == text_.size());
}

// Tries the places for a key in order: an entry that exists, a line whose value could not be read,
// then a new line. A refusal comes before any member is altered, so the profile stays as it was.
Profile::SetResult Profile::set(std::string_view app, std::string_view key, std::string_view value,
                                std::size_t size_limit) {
    if (!valid_name(app) || !valid_name(key)) {
        return SetResult::refused;
    }
    const auto application = applicationIndex_.find(app);
    const std::size_t position =
        application == applicationIndex_.end() ? none : application->second;
    if (position != none) {
        if (const auto entry = entryIndex_[position].find(key);
            entry != entryIndex_[position].end()) {
            return replaceValue(position, entry->second, value, size_limit);
        }
        if (layouts_[position].unread.contains(key)) {
            return fillUnread(position, key, value, size_limit);
        }
    }

    // A new key: after the last line of its application, or with its new
    // application at the end of the file.
    const std::size_t at = position == none ? none : layouts_[position].keysEnd;
    const bool line_end = needsLastLineEnd(at);
    // For the 12 bytes "[a]\nk=text:v" with no final line feed, adding n with the text "w" costs 1
    // for the missing line feed and 9 for "n=text:w\n", giving 22.
    const std::size_t grown = fileSize_ + (line_end ? 1 : 0) +
                              (position == none ? section_line_size(app) : 0) +
                              entry_line_size(key, value);
    if (grown > size_limit) {
        return SetResult::refused;
    }
    const std::size_t owner = position == none ? addApplication(app, none) : position;
    std::vector<Entry> &entries = applications_[owner].entries;
    entryIndex_[owner].emplace(key, entries.size());
    entries.push_back({Bytes(key), Bytes(value)});
    // Placements run parallel to entries. format_profile recognises a new key by a placement whose
    // begin is none.
    layouts_[owner].placements.emplace_back();
    endsInLineEnd_ = endsInLineEnd_ || line_end;
    fileSize_ = grown;
    return SetResult::changed;
}

Profile::SetResult Profile::replaceValue(std::size_t application, std::size_t entry,
                                         std::string_view value, std::size_t size_limit) {
    Bytes &stored = applications_[application].entries[entry].value;
    // An equal value keeps the spelling it has in the text, and is reported as unchanged without a
    // look at the limit.
    if (stored == value) {
        return SetResult::unchanged;
    }
    Placement &placement = layouts_[application].placements[entry];
    // The bytes to give back are those the value takes in the output now. A new or rewritten value
    // is in the writer's form, but one still as read may be spelled longer: text:\x41 spans 9
    // bytes where the writer needs 6.
    const std::size_t written = placement.begin == none || placement.rewritten
                                    ? value_size(stored)
                                    : placement.end - placement.begin;
    const std::size_t resized = fileSize_ - written + value_size(value);
    if (resized > size_limit) {
        return SetResult::refused;
    }
    stored = value;
    placement.rewritten = placement.begin != none;
    fileSize_ = resized;
    return SetResult::changed;
}

// The key must be in the unread map, since the lookup result is used unchecked; set tests for it
// first.
Profile::SetResult Profile::fillUnread(std::size_t application, std::string_view key,
                                       std::string_view value, std::size_t size_limit) {
    Layout &layout = layouts_[application];
    const auto found = layout.unread.find(key);
    // A copy, because the map element is erased below while its offsets are still needed.
    const Unread line = found->second;
    const std::size_t resized = fileSize_ - (line.end - line.begin) + value_size(value);
    if (resized > size_limit) {
        return SetResult::refused;
    }
    // The key takes its line's place among the entries, so that the
    // entries stay in the order of the file.
    std::vector<Entry> &entries = applications_[application].entries;
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(line.position),
                   {Bytes(key), Bytes(value)});
    // Marked as rewritten from the start, so that format_profile replaces the unreadable span with
    // the new value.
    layout.placements.insert(layout.placements.begin() + static_cast<std::ptrdiff_t>(line.position),
                             {line.begin, line.end, true});
    // Entries from the insertion point on have moved up by one: with a and b at 0 and 1, filling a
    // line at position 1 moves b to 2. The new key is added after this loop, or it would be
    // shifted as well.
    for (auto &[name, index] : entryIndex_[application]) {
        index += index >= line.position ? 1 : 0;
    }
    entryIndex_[application].emplace(key, line.position);
    layout.unread.erase(found);
    // Several unread lines can share a position when no entry was read between them; their offsets
    // then decide which ones come after the new entry.
    for (auto &[name, other] : layout.unread) {
        const bool after = other.position > line.position ||
                           (other.position == line.position && other.begin > line.begin);
        other.position += after ? 1 : 0;
    }
    fileSize_ = resized;
    return SetResult::changed;
}

Profile parse_profile(std::string_view text) {
    Profile profile;
    profile.text_ = text;
    profile.fileSize_ = text.size();
    std::size_t start = body_start(text);
    // The first test also covers an empty text, on which back() must not be called.
    profile.endsInLineEnd_ = start == text.size() || text.back() == '\n';

    std::size_t application = Profile::none; // none before the first good section line
    while (start < text.size()) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t next = newline == std::string_view::npos ? text.size() : newline + 1;
        std::string_view line = text.substr(start, next - start);
        start = next;
        if (line.ends_with('\n')) {
            line.remove_suffix(1);
        }
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        line = trim_front(line);

        if (line.starts_with('[')) {
            const std::optional<Bytes> name = parse_section_line(line);
            if (!name) {
                // Keys below a bad section line are skipped, not credited to the section before
                // it.
                application = Profile::none;
                continue;
            }
            const auto known = profile.applicationIndex_.find(*name);
            // A repeated section adds to the application already known, and its new keys will go
            // after the later section.
            application = known != profile.applicationIndex_.end()
                              ? known->second
                              : profile.addApplication(*name, next);
            profile.layouts_[application].keysEnd = next;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (application == Profile::none || equals == std::string_view::npos) {
            continue;
        }
        const std::optional<Bytes> key = unescape(trim_back(line.substr(0, equals)));
        const std::string_view written = trim_front(line.substr(equals + 1));
        if (!key || key->empty()) {
            continue;
        }
        // The view still points into text, so the difference of the pointers is the value's
        // offset. It starts after the '=' and any blanks.
        const std::size_t begin = static_cast<std::size_t>(written.data() - text.data());
        const std::size_t end = begin + written.size();
        std::vector<Entry> &entries = profile.applications_[application].entries;
        Profile::Layout &layout = profile.layouts_[application];
        const std::optional<Bytes> value = parse_value(written);
        if (!value) {
            // An unreadable line does not displace a value already read for the key. Among several
            // unreadable lines the last is kept, with the number of entries read so far as its
            // position.
            if (!profile.entryIndex_[application].contains(*key)) {
                layout.unread.insert_or_assign(*key, Profile::Unread{begin, end, entries.size()});
            }
            continue;
        }
        const Profile::Placement placement{begin, end, false};
        const auto [found, added] = profile.entryIndex_[application].emplace(*key, entries.size());
        if (added) {
            entries.push_back({*key, *value});
            layout.placements.push_back(placement);
            layout.unread.erase(*key);
        } else {
            // The last readable line for a key wins. Its span replaces the earlier one, so a
            // rewrite changes the line that the next parse will use.
            entries[found->second].value = *value;
            layout.placements[found->second] = placement;
        }
        // Reached only for a readable value, so lines skipped above do not move the place for new
        // keys.
        layout.keysEnd = next;
    }
    return profile;
}

std::string format_profile(const Profile &profile) {
    const std::string &text = profile.text_;
    const std::vector<Application> &applications = profile.applications_;

    const auto has_new_keys = [&](std::size_t application) {
        const auto &placements = profile.layouts_[application].placements;
        return std::any_of(placements.begin(), placements.end(),
                           [](const Profile::Placement &p) { return p.begin == Profile::none; });
    };
    const auto append_new_keys = [&](std::string &out, std::size_t application) {
        const auto &placements = profile.layouts_[application].placements;
        for (std::size_t e = 0; e < placements.size(); ++e) {
            if (placements[e].begin == Profile::none) {
                append_entry_line(out, applications[application].entries[e]);
            }
        }
    };

    // What goes into the text that was read, in text order: a value
    // rewritten in place (entry given), or the new keys of an application
    // after its last line (entry none).
    struct Change {
        std::size_t at;
        std::size_t application;
        std::size_t entry;
    };
    std::vector<Change> changes;
    for (std::size_t a = 0; a < applications.size(); ++a) {
        const Profile::Layout &layout = profile.layouts_[a];
        for (std::size_t e = 0; e < layout.placements.size(); ++e) {
            if (layout.placements[e].rewritten) {
                changes.push_back({layout.placements[e].begin, a, e});
            }
        }
        // Without the check for new keys, a change at the end of the text would add a line feed
        // even when nothing follows it, and the output would no longer match fileSize_.
        if (layout.keysEnd != Profile::none && has_new_keys(a)) {
            changes.push_back({layout.keysEnd, a, Profile::none});
        }
    }
    // Offsets cannot tie, as each belongs to a different line's value or line end, so an unstable
    // sort is enough.
    std::sort(changes.begin(), changes.end(),
              [](const Change &x, const Change &y) { return x.at < y.at; });

    std::string out;
    out.reserve(profile.fileSize());
    // Worked out from the text again, because endsInLineEnd_ may already be true for a line feed
    // that set counted but that is yet to be written.
    bool line_ended = text.size() == body_start(text) || text.back() == '\n';
    const auto end_last_line = [&] {
        if (!line_ended) {
            out += '\n';
            line_ended = true;
        }
    };
    std::size_t copied = 0;
    for (const Change &change : changes) {
        out.append(text, copied, change.at - copied);
        if (change.entry != Profile::none) {
            append_value(out, applications[change.application].entries[change.entry].value);
            // Continues behind the old value, which drops its bytes but keeps the rest of the
            // line, line ending included.
            copied = profile.layouts_[change.application].placements[change.entry].end;
            continue;
        }
        if (change.at == text.size()) {
            end_last_line();
        }
        append_new_keys(out, change.application);
        copied = change.at;
    }
    // With no changes this copies the whole text, byte-order mark and skipped lines included.
    out.append(text, copied);
    // Applications that were not in the text have no keysEnd and follow at the end, in the order
    // they were added.
    for (std::size_t a = 0; a < applications.size(); ++a) {
        if (profile.layouts_[a].keysEnd == Profile::none) {
            end_last_line();
            append_section_line(out, applications[a].name);
            append_new_keys(out, a);
        }
    }
    return out;
}

} // namespace platform::profile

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
char shortEscape(unsigned char byte) {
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
bool writtenAsItself(unsigned char byte, bool inName, bool atNameEdge) {
    if (byte < 0x20 || byte > 0x7e || byte == '\\') {
        return false;
    }
    if (!inName) {
        return true;
    }
    return byte != '[' && byte != ']' && byte != '=' && !(atNameEdge && byte == ' ');
}

bool atEdge(std::string_view bytes, std::size_t i) {
    return i == 0 || i + 1 == bytes.size();
}

std::size_t escapedSize(std::string_view bytes, bool inName) {
    std::size_t size = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        size += writtenAsItself(byte, inName, atEdge(bytes, i)) ? 1
                : shortEscape(byte) != 0                        ? 2
                                                                : 4;
    }
    return size;
}

void appendEscaped(std::string &out, std::string_view bytes, bool inName) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (writtenAsItself(byte, inName, atEdge(bytes, i))) {
            out += bytes[i];
        } else if (const char letter = shortEscape(byte); letter != 0) {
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
std::size_t valueSize(std::string_view value) {
    return textPrefix.size() + (isTerminatedText(value)
                                    ? escapedSize(value.substr(0, value.size() - 1), false)
                                    : 2 * value.size());
}

void appendValue(std::string &out, std::string_view value) {
    if (isTerminatedText(value)) {
        out += textPrefix;
        appendEscaped(out, value.substr(0, value.size() - 1), false);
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
std::size_t sectionLineSize(std::string_view name) {
    return escapedSize(name, true) + 3;
}

void appendSectionLine(std::string &out, std::string_view name) {
    out += '[';
    appendEscaped(out, name, true);
    out += "]\n";
}

std::size_t entryLineSize(std::string_view key, std::string_view value) {
    return escapedSize(key, true) + 1 + valueSize(value) + 1;
}

void appendEntryLine(std::string &out, const Entry &entry) {
    appendEscaped(out, entry.key, true);
    out += '=';
    appendValue(out, entry.value);
    out += '\n';
}

bool validName(std::string_view name) {
    return !name.empty() && name.find('\0') == std::string_view::npos;
}

// ------------------------------------------------------------ the reader

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimFront(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

std::string_view trimBack(std::string_view text) {
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

int hexValue(char c) {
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
int hexByte(std::string_view digits) {
    const int high = hexValue(digits[0]);
    const int low = hexValue(digits[1]);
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
            if (escaped.size() - i < 3) {
                return std::nullopt;
            }
            const int byte = hexByte(escaped.substr(i + 1, 2));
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

std::optional<Bytes> parseValue(std::string_view written) {
    if (written.starts_with(textPrefix)) {
        std::optional<Bytes> text = unescape(written.substr(textPrefix.size()));
        if (text) {
            *text += '\0';
        }
        return text;
    }
    if (!written.starts_with(dataPrefix)) {
        return std::nullopt;
    }
    const std::string_view hex = written.substr(dataPrefix.size());
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    Bytes data;
    data.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int byte = hexByte(hex.substr(i, 2));
        if (byte < 0) {
            return std::nullopt;
        }
        data += static_cast<char>(byte);
    }
    return data;
}

// The name of a "[name]" line, given without its leading blanks; null when
// the line does not parse.
std::optional<Bytes> parseSectionLine(std::string_view line) {
    line = trimBack(line);
    if (line.size() < 2 || line.back() != ']') {
        return std::nullopt;
    }
    std::optional<Bytes> name = unescape(trimBack(trimFront(line.substr(1, line.size() - 2))));
    return name && !name->empty() ? name : std::nullopt;
}

// The text of a file after its byte-order mark.
std::size_t bodyStart(std::string_view text) {
    return text.starts_with(byteOrderMark) ? byteOrderMark.size() : 0;
}

} // namespace

bool isTerminatedText(std::string_view value) {
    return !value.empty() && value.find('\0') == value.size() - 1;
}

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

std::size_t Profile::addApplication(std::string_view app, std::size_t keysEnd) {
    const std::size_t position = applications_.size();
    applicationIndex_.emplace(app, position);
    applications_.push_back({Bytes(app), {}});
    layouts_.push_back({keysEnd, {}});
    entryIndex_.emplace_back();
    return position;
}

bool Profile::needsLastLineEnd(std::size_t at) const {
    return !endsInLineEnd_ && (at == none || at == text_.size());
}

Profile::SetResult Profile::set(std::string_view app, std::string_view key, std::string_view value,
                                std::size_t sizeLimit) {
    if (!validName(app) || !validName(key)) {
        return SetResult::refused;
    }
    const auto application = applicationIndex_.find(app);
    const std::size_t position =
        application == applicationIndex_.end() ? none : application->second;
    if (position != none) {
        if (const auto entry = entryIndex_[position].find(key);
            entry != entryIndex_[position].end()) {
            return replaceValue(position, entry->second, value, sizeLimit);
        }
    }

    // A new key: after the last line of its application, or with its new
    // application at the end of the file.
    const std::size_t at = position == none ? none : layouts_[position].keysEnd;
    const bool lineEnd = needsLastLineEnd(at);
    const std::size_t grown = fileSize_ + (lineEnd ? 1 : 0) +
                              (position == none ? sectionLineSize(app) : 0) +
                              entryLineSize(key, value);
    if (grown > sizeLimit) {
        return SetResult::refused;
    }
    const std::size_t owner = position == none ? addApplication(app, none) : position;
    std::vector<Entry> &entries = applications_[owner].entries;
    entryIndex_[owner].emplace(key, entries.size());
    entries.push_back({Bytes(key), Bytes(value)});
    layouts_[owner].placements.emplace_back();
    endsInLineEnd_ = endsInLineEnd_ || lineEnd;
    fileSize_ = grown;
    return SetResult::changed;
}

Profile::SetResult Profile::replaceValue(std::size_t application, std::size_t entry,
                                         std::string_view value, std::size_t sizeLimit) {
    Bytes &stored = applications_[application].entries[entry].value;
    if (stored == value) {
        return SetResult::unchanged;
    }
    Placement &placement = layouts_[application].placements[entry];
    const std::size_t written = placement.begin == none || placement.rewritten
                                    ? valueSize(stored)
                                    : placement.end - placement.begin;
    const std::size_t resized = fileSize_ - written + valueSize(value);
    if (resized > sizeLimit) {
        return SetResult::refused;
    }
    stored = value;
    placement.rewritten = placement.begin != none;
    fileSize_ = resized;
    return SetResult::changed;
}

Profile parseProfile(std::string_view text) {
    Profile profile;
    profile.text_ = text;
    profile.fileSize_ = text.size();
    std::size_t start = bodyStart(text);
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
        line = trimFront(line);

        if (line.starts_with('[')) {
            const std::optional<Bytes> name = parseSectionLine(line);
            if (!name) {
                application = Profile::none;
                continue;
            }
            const auto known = profile.applicationIndex_.find(*name);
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
        const std::optional<Bytes> key = unescape(trimBack(line.substr(0, equals)));
        const std::string_view written = trimFront(line.substr(equals + 1));
        const std::optional<Bytes> value = parseValue(written);
        if (!key || key->empty() || !value) {
            continue;
        }
        const std::size_t begin = static_cast<std::size_t>(written.data() - text.data());
        const Profile::Placement placement{begin, begin + written.size(), false};
        std::vector<Entry> &entries = profile.applications_[application].entries;
        Profile::Layout &layout = profile.layouts_[application];
        const auto [found, added] = profile.entryIndex_[application].emplace(*key, entries.size());
        if (added) {
            entries.push_back({*key, *value});
            layout.placements.push_back(placement);
        } else {
            entries[found->second].value = *value;
            layout.placements[found->second] = placement;
        }
        layout.keysEnd = next;
    }
    return profile;
}

std::string formatProfile(const Profile &profile) {
    const std::string &text = profile.text_;
    const std::vector<Application> &applications = profile.applications_;

    const auto hasNewKeys = [&](std::size_t application) {
        const auto &placements = profile.layouts_[application].placements;
        return std::any_of(placements.begin(), placements.end(),
                           [](const Profile::Placement &p) { return p.begin == Profile::none; });
    };
    const auto appendNewKeys = [&](std::string &out, std::size_t application) {
        const auto &placements = profile.layouts_[application].placements;
        for (std::size_t e = 0; e < placements.size(); ++e) {
            if (placements[e].begin == Profile::none) {
                appendEntryLine(out, applications[application].entries[e]);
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
        if (layout.keysEnd != Profile::none && hasNewKeys(a)) {
            changes.push_back({layout.keysEnd, a, Profile::none});
        }
    }
    std::sort(changes.begin(), changes.end(),
              [](const Change &x, const Change &y) { return x.at < y.at; });

    std::string out;
    out.reserve(profile.fileSize());
    bool lineEnded = text.size() == bodyStart(text) || text.back() == '\n';
    const auto endLastLine = [&] {
        if (!lineEnded) {
            out += '\n';
            lineEnded = true;
        }
    };
    std::size_t copied = 0;
    for (const Change &change : changes) {
        out.append(text, copied, change.at - copied);
        if (change.entry != Profile::none) {
            appendValue(out, applications[change.application].entries[change.entry].value);
            copied = profile.layouts_[change.application].placements[change.entry].end;
            continue;
        }
        if (change.at == text.size()) {
            endLastLine();
        }
        appendNewKeys(out, change.application);
        copied = change.at;
    }
    out.append(text, copied);
    for (std::size_t a = 0; a < applications.size(); ++a) {
        if (profile.layouts_[a].keysEnd == Profile::none) {
            endLastLine();
            appendSectionLine(out, applications[a].name);
            appendNewKeys(out, a);
        }
    }
    return out;
}

} // namespace platform::profile

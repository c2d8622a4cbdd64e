#include "platform/profile/profile_format.h"

#include <optional>

namespace platform::profile {
namespace {

constexpr std::string_view textPrefix = "text:";
constexpr std::string_view dataPrefix = "data:";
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

bool writtenAsItself(unsigned char byte, bool inName) {
    if (byte < 0x20 || byte > 0x7e || byte == '\\') {
        return false;
    }
    return !inName || (byte != '[' && byte != ']' && byte != '=');
}

std::size_t escapedSize(std::string_view bytes, bool inName) {
    std::size_t size = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        size += writtenAsItself(byte, inName) ? 1 : shortEscape(byte) != 0 ? 2 : 4;
    }
    return size;
}

void appendEscaped(std::string &out, std::string_view bytes, bool inName) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (writtenAsItself(byte, inName)) {
            out += c;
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

void appendHex(std::string &out, std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += hexDigits[byte >> 4];
        out += hexDigits[byte & 0xf];
    }
}

// The bytes of "[name]\n" and "key=value\n" as formatProfile writes them.
std::size_t sectionLineSize(std::string_view name) {
    return escapedSize(name, true) + 3;
}

std::size_t entryLineSize(std::string_view key, std::string_view value) {
    const std::size_t valueSize = isTerminatedText(value)
                                      ? escapedSize(value.substr(0, value.size() - 1), false)
                                      : 2 * value.size();
    return escapedSize(key, true) + 1 + textPrefix.size() + valueSize + 1;
}

bool validName(std::string_view name) {
    return !name.empty() && name.find('\0') == std::string_view::npos;
}

// ------------------------------------------------------------ the reader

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

// The name of a "[name]" line; null when the line does not parse.
std::optional<Bytes> parseSectionLine(std::string_view line) {
    if (line.size() < 2 || line.back() != ']') {
        return std::nullopt;
    }
    std::optional<Bytes> name = unescape(line.substr(1, line.size() - 2));
    return name && !name->empty() ? name : std::nullopt;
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

Profile::SetResult Profile::set(std::string_view app, std::string_view key, std::string_view value,
                                std::size_t sizeLimit) {
    if (!validName(app) || !validName(key)) {
        return SetResult::refused;
    }
    const std::size_t newLine = entryLineSize(key, value);

    const auto application = applicationIndex_.find(app);
    if (application == applicationIndex_.end()) {
        const std::size_t grown = fileSize_ + sectionLineSize(app) + newLine;
        if (grown > sizeLimit) {
            return SetResult::refused;
        }
        applicationIndex_.emplace(app, applications_.size());
        applications_.push_back({Bytes(app), {{Bytes(key), Bytes(value)}}});
        entryIndex_.push_back({{Bytes(key), 0}});
        fileSize_ = grown;
        return SetResult::changed;
    }

    std::vector<Entry> &entries = applications_[application->second].entries;
    Index &index = entryIndex_[application->second];
    const auto entry = index.find(key);
    if (entry == index.end()) {
        const std::size_t grown = fileSize_ + newLine;
        if (grown > sizeLimit) {
            return SetResult::refused;
        }
        index.emplace(key, entries.size());
        entries.push_back({Bytes(key), Bytes(value)});
        fileSize_ = grown;
        return SetResult::changed;
    }

    Bytes &stored = entries[entry->second].value;
    if (stored == value) {
        return SetResult::unchanged;
    }
    const std::size_t resized = fileSize_ - entryLineSize(key, stored) + newLine;
    if (resized > sizeLimit) {
        return SetResult::refused;
    }
    stored = value;
    fileSize_ = resized;
    return SetResult::changed;
}

Profile parseProfile(std::string_view text) {
    Profile profile;
    std::optional<Bytes> application; // none before the first good section line
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }

        if (line.starts_with('[')) {
            application = parseSectionLine(line);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!application || equals == std::string_view::npos) {
            continue;
        }
        const std::optional<Bytes> key = unescape(line.substr(0, equals));
        const std::optional<Bytes> value = parseValue(line.substr(equals + 1));
        if (key && value) {
            profile.set(*application, *key, *value); // refuses an empty key
        }
    }
    return profile;
}

std::string formatProfile(const Profile &profile) {
    std::string out;
    out.reserve(profile.fileSize());
    for (const Application &application : profile.applications()) {
        out += '[';
        appendEscaped(out, application.name, true);
        out += "]\n";
        for (const Entry &entry : application.entries) {
            appendEscaped(out, entry.key, true);
            out += '=';
            if (isTerminatedText(entry.value)) {
                out += textPrefix;
                appendEscaped(out, std::string_view(entry.value).substr(0, entry.value.size() - 1),
                              false);
            } else {
                out += dataPrefix;
                appendHex(out, entry.value);
            }
            out += '\n';
        }
    }
    return out;
}

} // namespace platform::profile

#include "settings/otp_settings.h"

#include "globals/globals.h"
#include "platform/api/pmshapi.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace {

constexpr const char *application = "VORLIX";

// The data keys hold each field's bytes as they lie in memory, which the
// profile format defines as little-endian.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(POINTL) == 8);

// The number of a choice as its field keeps it.
template <typename Row, std::size_t count>
auto stored_number(const Row (&rows)[count], decltype(Row::choice) choice) {
    return row_of(rows, choice).stored;
}

// The choice whose number a field holds; none for a number of no row.
template <typename Row, std::size_t count>
std::optional<decltype(Row::choice)> stored_choice(const Row (&rows)[count], std::uint32_t stored) {
    for (const Row &row : rows) {
        if (row.stored == stored) {
            return row.choice;
        }
    }
    return std::nullopt;
}

// What the fields hold where the profile has nothing for them.
struct Defaults {
    Algorithm algorithm;
    LineEnd lineEnd;
    Form form;
    std::int32_t autoDecrement;
    POINTL position;
    const char *params;
};

// For each key that is missing, its field's value.
constexpr Defaults missingKey = {Algorithm::md4, LineEnd::none, Form::words, 0, {100, 100}, ""};

// For every field when the profile cannot be opened: the same, but with
// automatic decrement on.
constexpr Defaults noProfile = [] {
    Defaults defaults = missingKey;
    defaults.autoDecrement = 1;
    return defaults;
}();

// Opens "VORLIX.ini". The name is formed anew for the open, in an array
// of exactly its 10 characters and the terminator, released at once.
HINI open_profile(OtpSettings::ProfileAccess access) {
    auto file_name = std::make_unique<char[]>(11);
    std::snprintf(file_name.get(), 11, "%s.ini", application);
    const HINI profile = access == OtpSettings::ProfileAccess::readOnly
                             ? PrfOpenProfileForReading(appAnchor, file_name.get())
                             : PrfOpenProfile(appAnchor, file_name.get());
    file_name.reset();
    return profile;
}

// Reads a data key straight into its field. The field is zeroed first, so
// that a stored value shorter than the field reads as its own number; a
// missing key, or a value longer than the field, gives the default.
template <typename Field>
void query_field(HINI profile, const char *key, Field &field, const Field &missing) {
    std::memset(&field, 0, sizeof field);
    ULONG size = sizeof field;
    if (!PrfQueryProfileData(profile, application, key, &field, &size)) {
        field = missing;
    }
}

char *owned_copy(const char *text) {
    if (text == nullptr) {
        text = "";
    }
    const std::size_t size = std::strlen(text) + 1;
    char *copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

} // namespace

OtpSettings::OtpSettings(ProfileAccess access) : access_(access) {
    loadProfile();
}

OtpSettings::~OtpSettings() {
    saveProfile();
    delete[] params;
}

void OtpSettings::loadProfile() {
    delete[] params;
    params = nullptr;
    if (profile_ != NULLHANDLE) { // loaded before: its writes are dropped
        PrfCloseProfile(profile_);
        profile_ = NULLHANDLE;
    }

    const HINI profile = open_profile(access_);
    profileFailure_.clear();
    if (profile == NULLHANDLE) {
        char failure[8192]; // any path the system takes, and its reason
        if (PrfQueryOpenFailure(failure, sizeof failure) > 0) {
            profileFailure_ = failure;
        }
        setAlgorithm(noProfile.algorithm);
        setLineEnd(noProfile.lineEnd);
        setForm(noProfile.form);
        autoDecrement = noProfile.autoDecrement;
        position = noProfile.position;
        params = owned_copy(noProfile.params);
        return;
    }

    query_field(profile, "HashAlg", hashAlg, stored_number(algorithmRows, missingKey.algorithm));
    query_field(profile, "AppendStr", appendStr, stored_number(lineEndRows, missingKey.lineEnd));
    query_field(profile, "DispWord", dispWord, stored_number(formRows, missingKey.form));
    query_field(profile, "AutoDecrement", autoDecrement, missingKey.autoDecrement);
    query_field(profile, "POINT", position, missingKey.position);

    // The stored size counts a text's terminator, but a missing key gives 0
    // and a data value need not end in one: one byte more always leaves
    // room to terminate whatever the profile holds.
    ULONG stored = 0;
    PrfQueryProfileSize(profile, application, "Params", &stored);
    const std::size_t size = std::size_t{stored} + 1;
    params = new char[size];
    PrfQueryProfileString(profile, application, "Params", missingKey.params, params,
                          static_cast<ULONG>(size));
    params[size - 1] = '\0';

    if (access_ == ProfileAccess::readOnly) {
        PrfCloseProfile(profile);
    } else {
        profile_ = profile;
    }
}

void OtpSettings::saveProfile() {
    const HINI profile = std::exchange(profile_, NULLHANDLE);
    if (profile == NULLHANDLE) {
        return;
    }
    PrfWriteProfileData(profile, application, "HashAlg", &hashAlg, sizeof hashAlg);
    PrfWriteProfileData(profile, application, "AppendStr", &appendStr, sizeof appendStr);
    PrfWriteProfileData(profile, application, "DispWord", &dispWord, sizeof dispWord);
    PrfWriteProfileData(profile, application, "AutoDecrement", &autoDecrement,
                        sizeof autoDecrement);
    PrfWriteProfileData(profile, application, "POINT", &position, sizeof position);
    PrfWriteProfileString(profile, application, "Params", params);
    PrfCloseProfile(profile);
}

const char *OtpSettings::setParams(const char *text) {
    char *copy = owned_copy(text);
    delete[] params;
    params = copy;
    return params;
}

const char *OtpSettings::algorithmName() const {
    const std::optional<Algorithm> chosen = algorithm();
    return chosen ? algorithm_name(*chosen) : nullptr;
}

const char *OtpSettings::appendText() const {
    const std::optional<LineEnd> chosen = lineEnd();
    return chosen ? line_end_text(*chosen) : nullptr;
}

std::optional<Algorithm> OtpSettings::algorithm() const {
    return stored_choice(algorithmRows, hashAlg);
}

std::optional<LineEnd> OtpSettings::lineEnd() const {
    return stored_choice(lineEndRows, appendStr);
}

Form OtpSettings::form() const {
    return dispWord != 0 ? Form::words : Form::hex;
}

void OtpSettings::setAlgorithm(Algorithm algorithm) {
    hashAlg = stored_number(algorithmRows, algorithm);
}

void OtpSettings::setLineEnd(LineEnd line_end) {
    appendStr = stored_number(lineEndRows, line_end);
}

void OtpSettings::setForm(Form form) {
    dispWord = stored_number(formRows, form);
}

#include "settings/otp_settings.h"

#include "globals/globals.h"
#include "platform/api/pmshapi.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr const char *application = "VORLIX";

// The data keys hold each field's bytes as they lie in memory, which the
// profile format defines as little-endian.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(POINTL) == 8);

// Opens "VORLIX.ini". The name is formed anew for each open, in an array
// of exactly its 10 characters and the terminator, released at once.
HINI open_profile(OtpSettings::ProfileAccess access) {
    auto fileName = std::make_unique<char[]>(11);
    std::snprintf(fileName.get(), 11, "%s.ini", application);
    const HINI profile = access == OtpSettings::ProfileAccess::readOnly
                             ? PrfOpenProfileForReading(appAnchor, fileName.get())
                             : PrfOpenProfile(appAnchor, fileName.get());
    fileName.reset();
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

OtpSettings::OtpSettings(ProfileAccess access) : access(access) {
    loadProfile();
}

OtpSettings::~OtpSettings() {
    saveProfile();
    delete[] params;
}

void OtpSettings::loadProfile() {
    delete[] params;
    params = nullptr;

    const HINI profile = open_profile(access);
    if (profile == NULLHANDLE) {
        hashAlg = 0;
        appendStr = 0;
        dispWord = 1;
        autoDecrement = 1;
        position = {100, 100};
        params = owned_copy("");
        return;
    }

    query_field(profile, "HashAlg", hashAlg, std::uint32_t{0});
    query_field(profile, "AppendStr", appendStr, std::uint32_t{0});
    query_field(profile, "DispWord", dispWord, std::int32_t{1});
    query_field(profile, "AutoDecrement", autoDecrement, std::int32_t{0});
    query_field(profile, "POINT", position, POINTL{100, 100});

    // The stored size counts a text's terminator, but a missing key gives 0
    // and a data value need not end in one: one byte more always leaves
    // room to terminate whatever the profile holds.
    ULONG stored = 0;
    PrfQueryProfileSize(profile, application, "Params", &stored);
    const std::size_t size = std::size_t{stored} + 1;
    params = new char[size];
    PrfQueryProfileString(profile, application, "Params", "", params, static_cast<ULONG>(size));
    params[size - 1] = '\0';

    PrfCloseProfile(profile);
}

void OtpSettings::saveProfile() {
    if (access == ProfileAccess::readOnly) {
        return;
    }
    const HINI profile = open_profile(access);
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
    switch (hashAlg) {
    case 0:
        return "MD4";
    case 1:
        return "MD5";
    case 2:
        return "SHA1";
    default:
        return nullptr;
    }
}

const char *OtpSettings::appendText() const {
    switch (appendStr) {
    case 0:
        return "";
    case 1:
        return "\r";
    case 2:
        return "\n";
    default:
        return nullptr;
    }
}

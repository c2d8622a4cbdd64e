// The settings object: its defaults, its load and save of the profile, and
// its readers of the two option texts.
#include "settings/otp_settings.h"

#include "globals/globals.h"
#include "platform/api/pmshapi.h"
#include "tests/settings/profile_env.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

std::string hex(const Bytes &bytes) {
    std::string text;
    char digits[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(digits, sizeof digits, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += digits;
    }
    return text.empty() ? "(none)" : text;
}

Bytes bytes_of(const void *data, std::size_t size) {
    const auto *p = static_cast<const unsigned char *>(data);
    return Bytes(p, p + size);
}

// Every file below a folder with its contents, to show that nothing on disk
// changed.
std::map<std::string, std::string> snapshot(const fs::path &root) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::string content = "(folder)";
        if (it->is_regular_file()) {
            std::ifstream in(it->path(), std::ios::binary);
            content.assign(std::istreambuf_iterator<char>(in), {});
        }
        files[it->path().string()] = content;
    }
    return files;
}

// The profile facility works for any anchor block that is not null.
constexpr HAB testAnchor = 1;

// Each test gets a configuration folder of its own, not yet made.
class OtpSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        appAnchor = testAnchor;
        xdg.set(configDir().c_str());
    }
    void TearDown() override { appAnchor = NULLHANDLE; }

    fs::path configDir() const { return temp.path() / "config"; }
    fs::path profilePath() const { return configDir() / "VORLIX.ini"; }

    // Stores a value straight into the profile, as an earlier run would.
    void store(const char *key, const Bytes &bytes) {
        const HINI profile = PrfOpenProfile(testAnchor, "VORLIX.ini");
        ASSERT_NE(profile, NULLHANDLE);
        const void *data = bytes.empty() ? static_cast<const void *>("") : bytes.data();
        ASSERT_TRUE(
            PrfWriteProfileData(profile, "VORLIX", key, data, static_cast<ULONG>(bytes.size())));
        ASSERT_TRUE(PrfCloseProfile(profile));
    }

    // The stored bytes of a key, or nullopt when it is missing.
    std::optional<Bytes> stored(const char *key) {
        const HINI profile = PrfOpenProfile(testAnchor, "VORLIX.ini");
        EXPECT_NE(profile, NULLHANDLE);
        std::optional<Bytes> value;
        ULONG size = 0;
        if (PrfQueryProfileSize(profile, "VORLIX", key, &size)) {
            Bytes bytes(size + 1);
            if (PrfQueryProfileData(profile, "VORLIX", key, bytes.data(), &size)) {
                bytes.resize(size);
                value = bytes;
            }
        }
        PrfCloseProfile(profile);
        return value;
    }

    TempDir temp;
    ScopedEnv xdg{"XDG_CONFIG_HOME", nullptr};
};

void expect_first_run_defaults(const OtpSettings &s, std::int32_t auto_decrement) {
    EXPECT_EQ(s.getHashAlg(), 0u);
    EXPECT_STREQ(s.algorithmName(), "MD4");
    EXPECT_EQ(s.getAppendStr(), 0u);
    EXPECT_STREQ(s.appendText(), "");
    EXPECT_EQ(s.getDispWord(), 1);
    EXPECT_EQ(s.getAutoDecrement(), auto_decrement);
    EXPECT_EQ(s.getPosition().x, 100);
    EXPECT_EQ(s.getPosition().y, 100);
    ASSERT_NE(s.getParams(), nullptr);
    EXPECT_STREQ(s.getParams(), "");
}

TEST_F(OtpSettingsTest, FirstRunGivesTheMissingKeyDefaults) {
    auto *settings = new OtpSettings;
    expect_first_run_defaults(*settings, 0);
    EXPECT_TRUE(settings->profileKept());
    EXPECT_EQ(settings->profileFailure(), "");
    EXPECT_TRUE(fs::is_regular_file(profilePath())) << "the open makes the file";
    delete settings;
    for (const char *key :
         {"HashAlg", "AppendStr", "DispWord", "AutoDecrement", "POINT", "Params"}) {
        EXPECT_TRUE(stored(key).has_value()) << key << " written at the end of the run";
    }
}

struct UnopenableCase {
    const char *name;
    std::function<void(const fs::path &temp, ScopedEnv &xdg, ScopedEnv &home)> prepare;
    const char *file;       // under temp: the profile that the line names
    std::string reason;     // why a window's settings cannot open it
    bool missingForReading; // for settings that only read, no profile and no failure
};

const UnopenableCase unopenableCases[] = {
    {"configuration folder is a file",
     [](const fs::path &temp, ScopedEnv &xdg, ScopedEnv &) {
         std::ofstream(temp / "plain-file") << "x";
         xdg.set((temp / "plain-file").c_str());
     },
     "plain-file/VORLIX.ini", std::strerror(ENOTDIR), false},
    {"profile name taken by a folder",
     [](const fs::path &temp, ScopedEnv &xdg, ScopedEnv &) {
         fs::create_directories(temp / "config" / "VORLIX.ini");
         xdg.set((temp / "config").c_str());
     },
     "config/VORLIX.ini", "it is a folder", false},
    {"no XDG_CONFIG_HOME, and HOME is a file",
     [](const fs::path &temp, ScopedEnv &xdg, ScopedEnv &home) {
         std::ofstream(temp / "home-file") << "x";
         xdg.set(nullptr);
         home.set((temp / "home-file").c_str());
     },
     "home-file/.config/VORLIX.ini", std::strerror(ENOTDIR), false},
    {"profile larger than 1 MiB",
     [](const fs::path &temp, ScopedEnv &xdg, ScopedEnv &) {
         fs::create_directories(temp / "config");
         std::ofstream(temp / "config" / "VORLIX.ini") << std::string(1024 * 1024 + 1, '#');
         xdg.set((temp / "config").c_str());
     },
     "config/VORLIX.ini", "it is larger than 1 MiB", false},
    {"profile is a FIFO",
     [](const fs::path &temp, ScopedEnv &xdg, ScopedEnv &) {
         fs::create_directories(temp / "config");
         ::mkfifo((temp / "config" / "VORLIX.ini").c_str(), 0600);
         xdg.set((temp / "config").c_str());
     },
     "config/VORLIX.ini", "it is not a regular file", false},
    {"a read-only empty folder where the profile must be made",
     [](const fs::path &temp, ScopedEnv &xdg, ScopedEnv &) {
         fs::create_directories(temp / "config");
         fs::permissions(temp / "config", fs::perms::owner_read | fs::perms::owner_exec);
         xdg.set((temp / "config").c_str());
     },
     "config/VORLIX.ini", "it is missing and cannot be made: the folder is read-only", true},
};

// A profile that cannot be opened: automatic decrement on, the rest as on
// a first run, the save at the end writes nothing anywhere, and the run
// says why once on standard error; the settings tell that they will not be
// kept. Settings that only read say nothing but have the reason for their
// caller.
TEST_F(OtpSettingsTest, ProfileThatCannotBeOpened) {
    for (const UnopenableCase &c : unopenableCases) {
        SCOPED_TRACE(c.name);
        TempDir place;
        ScopedEnv home("HOME", std::getenv("HOME"));
        c.prepare(place.path(), xdg, home);
        const auto before = snapshot(place.path());
        const std::string failure = (place.path() / c.file).string() + ": " + c.reason;

        ::testing::internal::CaptureStderr();
        auto *settings = new OtpSettings;
        expect_first_run_defaults(*settings, 1);
        EXPECT_FALSE(settings->profileKept());
        EXPECT_EQ(settings->profileFailure(), failure);
        settings->setHashAlg(2);
        settings->setParams("5 changed");
        delete settings;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  std::string(program_invocation_short_name) + ": settings not read from " +
                      failure + "\n")
            << "one line for the run";
        EXPECT_EQ(snapshot(place.path()), before) << "nothing on disk may change";

        ::testing::internal::CaptureStderr();
        {
            const OtpSettings reader(OtpSettings::ProfileAccess::readOnly);
            EXPECT_EQ(reader.getHashAlg(), 0u);
            EXPECT_NE(reader.getDispWord(), 0);
            EXPECT_FALSE(reader.profileKept());
            EXPECT_EQ(reader.profileFailure(), c.missingForReading ? "" : failure);
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the caller's to say";
        EXPECT_EQ(snapshot(place.path()), before) << "nothing on disk may change";
        std::error_code ignored;
        fs::permissions(place.path() / "config", fs::perms::owner_all, ignored);
    }
}

struct Fields {
    const char *name;
    std::uint32_t hashAlg;
    std::uint32_t appendStr;
    std::int32_t dispWord;
    std::int32_t autoDecrement;
    POINTL position;
    const char *params;
};

const Fields roundTripCases[] = {
    // Every field off its default.
    {"typical", 2, 1, 0, 1, {312, 480}, "99 ke1234"},
    // A window dragged past the left and lower edges of the screen.
    {"negative coordinates", 1, 2, 1, 0, {-37, -5}, "4 seed"},
    // The widest values each field can hold.
    {"extremes",
     0xFFFFFFFFu,
     0x80000000u,
     INT32_MIN,
     INT32_MAX,
     {INT32_MIN, INT32_MAX},
     "2147483647 x"},
    // The empty parameters text.
    {"empty params", 0, 0, 1, 0, {100, 100}, ""},
    // Characters that a text value must escape.
    {"escapes in params", 1, 0, 1, 0, {0, 0}, "5 a=b [c]\\d \"e\" \t\r\n\x7F\xC3\xA9"},
};

TEST_F(OtpSettingsTest, SaveAndLoadGiveBackEveryField) {
    for (const Fields &f : roundTripCases) {
        SCOPED_TRACE(f.name);
        auto *settings = new OtpSettings;
        settings->setHashAlg(f.hashAlg);
        settings->setAppendStr(f.appendStr);
        settings->setDispWord(f.dispWord);
        settings->setAutoDecrement(f.autoDecrement);
        settings->setPosition(f.position.x, f.position.y);
        settings->setParams(f.params);
        delete settings;

        OtpSettings loaded;
        EXPECT_EQ(loaded.getHashAlg(), f.hashAlg);
        EXPECT_EQ(loaded.getAppendStr(), f.appendStr);
        EXPECT_EQ(loaded.getDispWord(), f.dispWord);
        EXPECT_EQ(loaded.getAutoDecrement(), f.autoDecrement);
        EXPECT_EQ(loaded.getPosition().x, f.position.x);
        EXPECT_EQ(loaded.getPosition().y, f.position.y);
        EXPECT_STREQ(loaded.getParams(), f.params);
    }
}

// The profile is read once at creation and written once at destruction:
// changes in between stay in the object.
TEST_F(OtpSettingsTest, WritesOnlyWhenDestroyed) {
    store("HashAlg", {1, 0, 0, 0});
    auto *settings = new OtpSettings;
    settings->setHashAlg(2);
    settings->setParams("7 later");
    EXPECT_EQ(hex(stored("HashAlg").value_or(Bytes{})), "01 00 00 00") << "written too early";
    EXPECT_FALSE(stored("Params").has_value()) << "written too early";
    delete settings;
    EXPECT_EQ(hex(stored("HashAlg").value_or(Bytes{})), "02 00 00 00");
}

// A settings object that only reads (the command line's) takes the stored
// values and never changes the disk: no profile is made, none written.
TEST_F(OtpSettingsTest, ReadOnlySettingsReadAndNeverWrite) {
    {
        auto *settings = new OtpSettings(OtpSettings::ProfileAccess::readOnly);
        EXPECT_EQ(settings->getHashAlg(), 0u) << "the defaults of a profile not there";
        EXPECT_NE(settings->getDispWord(), 0);
        settings->setHashAlg(2);
        delete settings;
        EXPECT_FALSE(fs::exists(configDir())) << "a profile or its folder was made";
    }
    store("HashAlg", {1, 0, 0, 0});
    store("DispWord", {0, 0, 0, 0});
    store("AppendStr", {2, 0, 0, 0});
    const auto before = snapshot(configDir());
    auto *settings = new OtpSettings(OtpSettings::ProfileAccess::readOnly);
    EXPECT_STREQ(settings->algorithmName(), "MD5");
    EXPECT_EQ(settings->getDispWord(), 0);
    EXPECT_STREQ(settings->appendText(), "\n");
    settings->setHashAlg(2);
    settings->setParams("7 later");
    delete settings;
    EXPECT_EQ(snapshot(configDir()), before);
}

// The six keys of a fresh file, in the order and with the sizes and the
// little-endian bytes of the profile's layout.
TEST_F(OtpSettingsTest, SaveWritesTheSixKeysInOrder) {
    auto *settings = new OtpSettings;
    settings->setHashAlg(2);
    settings->setAppendStr(1);
    settings->setDispWord(0);
    settings->setAutoDecrement(1);
    settings->setPosition(-2, 3);
    settings->setParams("42 seed");
    delete settings;

    std::ifstream file(profilePath());
    std::vector<std::string> keys;
    bool inside = false;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line[0] == '[') {
            inside = line.rfind("[VORLIX]", 0) == 0;
        } else if (inside && line.find('=') != std::string::npos) {
            keys.push_back(line.substr(0, line.find('=')));
        }
    }
    const std::vector<std::string> order = {"HashAlg",       "AppendStr", "DispWord",
                                            "AutoDecrement", "POINT",     "Params"};
    EXPECT_EQ(keys, order);

    EXPECT_EQ(hex(stored("HashAlg").value_or(Bytes{})), "02 00 00 00");
    EXPECT_EQ(hex(stored("AppendStr").value_or(Bytes{})), "01 00 00 00");
    EXPECT_EQ(hex(stored("DispWord").value_or(Bytes{})), "00 00 00 00");
    EXPECT_EQ(hex(stored("AutoDecrement").value_or(Bytes{})), "01 00 00 00");
    EXPECT_EQ(hex(stored("POINT").value_or(Bytes{})), "FE FF FF FF 03 00 00 00");
    EXPECT_EQ(hex(stored("Params").value_or(Bytes{})), hex(bytes_of("42 seed", 8)))
        << "a text with its terminator";
}

TEST_F(OtpSettingsTest, EmptyParamsIsStoredAsTheEmptyText) {
    auto *settings = new OtpSettings;
    settings->setParams("");
    delete settings;
    EXPECT_EQ(hex(stored("Params").value_or(Bytes{})), "00");
    OtpSettings loaded;
    EXPECT_STREQ(loaded.getParams(), "");
}

// Two windows open at once over the profile of an earlier run, the user
// changing some options in each: after both have closed, in either order,
// the profile holds both windows' changes, as the keys a window did not
// change keep what the other saved. (Of a key missing at the open, which a
// window writes with its default, the later close's value stays.)
TEST_F(OtpSettingsTest, TwoWindowsClosingInEitherOrderKeepBothWindowsChanges) {
    for (const bool first_closes_first : {true, false}) {
        SCOPED_TRACE(first_closes_first ? "the first closing first" : "the second first");
        fs::remove(profilePath());
        delete new OtpSettings; // an earlier run: the six keys stored
        auto *first = new OtpSettings;
        auto *second = new OtpSettings;
        first->setHashAlg(2);
        first->setAutoDecrement(1);
        second->setDispWord(0);
        second->setPosition(-5, 7);
        second->setParams("6 new");
        delete (first_closes_first ? first : second);
        delete (first_closes_first ? second : first);

        const OtpSettings loaded;
        EXPECT_EQ(loaded.getHashAlg(), 2u);
        EXPECT_EQ(loaded.getAutoDecrement(), 1);
        EXPECT_EQ(loaded.getDispWord(), 0);
        EXPECT_EQ(loaded.getPosition().x, -5);
        EXPECT_EQ(loaded.getPosition().y, 7);
        EXPECT_STREQ(loaded.getParams(), "6 new");
    }
}

// A stored value that the profile cannot read (POINT=data:zz) counts as
// missing, and the save writes the key's value on its line, not on a second
// one: the keys stay one line each, in their order.
TEST_F(OtpSettingsTest, UnreadableStoredValueIsReplacedOnItsLine) {
    fs::create_directories(configDir());
    std::ofstream(profilePath()) << "[VORLIX]\n"
                                    "HashAlg=data:01000000\n"
                                    "AppendStr=data:00000000\n"
                                    "DispWord=data:01000000\n"
                                    "AutoDecrement=data:00000000\n"
                                    "POINT=data:zz\n"
                                    "Params=text:7 old\n";
    auto *settings = new OtpSettings;
    EXPECT_EQ(settings->getPosition().x, 100) << "read as missing";
    settings->setPosition(12, 34);
    delete settings;
    std::ifstream file(profilePath());
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(text, "[VORLIX]\n"
                    "HashAlg=data:01000000\n"
                    "AppendStr=data:00000000\n"
                    "DispWord=data:01000000\n"
                    "AutoDecrement=data:00000000\n"
                    "POINT=data:0c00000022000000\n"
                    "Params=text:7 old\n");
}

// Values outside the listed ones stay as stored and are written back.
TEST_F(OtpSettingsTest, OutOfRangeValuesAreKept) {
    store("HashAlg", {3, 0, 0, 0});
    store("AppendStr", {7, 0, 0, 0});
    auto *settings = new OtpSettings;
    EXPECT_EQ(settings->getHashAlg(), 3u);
    EXPECT_EQ(settings->algorithmName(), nullptr);
    EXPECT_EQ(settings->getAppendStr(), 7u);
    EXPECT_EQ(settings->appendText(), nullptr);
    delete settings;
    EXPECT_EQ(hex(stored("HashAlg").value_or(Bytes{})), "03 00 00 00");
    EXPECT_EQ(hex(stored("AppendStr").value_or(Bytes{})), "07 00 00 00");
}

struct SizeCase {
    const char *name;
    const char *key;
    Bytes bytes;
    std::function<void(const OtpSettings &)> check;
};

const SizeCase sizeCases[] = {
    {"HashAlg of 1 byte reads as its number",
     "HashAlg",
     {0x02},
     [](const OtpSettings &s) { EXPECT_EQ(s.getHashAlg(), 2u); }},
    {"AutoDecrement of 3 bytes, little-endian",
     "AutoDecrement",
     {0x01, 0x02, 0x03},
     [](const OtpSettings &s) { EXPECT_EQ(s.getAutoDecrement(), 0x030201); }},
    {"DispWord of 1 zero byte is 0, not the default",
     "DispWord",
     {0x00},
     [](const OtpSettings &s) { EXPECT_EQ(s.getDispWord(), 0); }},
    {"empty DispWord reads as 0",
     "DispWord",
     {},
     [](const OtpSettings &s) { EXPECT_EQ(s.getDispWord(), 0); }},
    {"POINT of 4 bytes sets x, y 0",
     "POINT",
     {0xFE, 0xFF, 0xFF, 0xFF},
     [](const OtpSettings &s) {
         EXPECT_EQ(s.getPosition().x, -2);
         EXPECT_EQ(s.getPosition().y, 0);
     }},
    {"HashAlg of 8 bytes counts as missing",
     "HashAlg",
     {1, 0, 0, 0, 0, 0, 0, 0},
     [](const OtpSettings &s) { EXPECT_EQ(s.getHashAlg(), 0u); }},
    {"DispWord of 5 bytes counts as missing",
     "DispWord",
     {0, 0, 0, 0, 0},
     [](const OtpSettings &s) { EXPECT_EQ(s.getDispWord(), 1); }},
    {"POINT of 12 bytes counts as missing", "POINT", Bytes(12, 0),
     [](const OtpSettings &s) {
         EXPECT_EQ(s.getPosition().x, 100);
         EXPECT_EQ(s.getPosition().y, 100);
     }},
    {"Params as data without a terminator",
     "Params",
     {'5', ' ', 'a', 'b'},
     [](const OtpSettings &s) { EXPECT_STREQ(s.getParams(), "5 ab"); }},
    {"Params with a zero byte inside",
     "Params",
     {'5', ' ', 'a', 0, 'b', 'c'},
     [](const OtpSettings &s) { EXPECT_STREQ(s.getParams(), "5 a"); }},
    {"Params of no bytes",
     "Params",
     {},
     [](const OtpSettings &s) { EXPECT_STREQ(s.getParams(), ""); }},
    {"Params longer than the dialog's field", "Params", Bytes(300, 'p'),
     [](const OtpSettings &s) { EXPECT_EQ(std::string(s.getParams()), std::string(300, 'p')); }},
};

TEST_F(OtpSettingsTest, StoredValuesOfOtherSizes) {
    for (const SizeCase &c : sizeCases) {
        SCOPED_TRACE(std::string(c.name) + ": stored " + hex(c.bytes));
        std::filesystem::remove(profilePath());
        store(c.key, c.bytes);
        OtpSettings loaded;
        c.check(loaded);
    }
}

// hashAlg and appendStr as names, texts and choices: a number of no
// choice is none of them; the writer of a choice stores its number.
TEST(OtpSettingsTexts, AlgorithmNameAndAppendText) {
    ASSERT_EQ(appAnchor, NULLHANDLE);
    struct Case {
        std::uint32_t value;
        const char *name;   // algorithmName()
        const char *append; // appendText()
        std::optional<Algorithm> algorithm;
        std::optional<LineEnd> lineEnd;
    };
    const Case cases[] = {
        {0, "MD4", "", Algorithm::md4, LineEnd::none},
        {1, "MD5", "\r", Algorithm::md5, LineEnd::cr},
        {2, "SHA1", "\n", Algorithm::sha1, LineEnd::lf},
        {3, nullptr, nullptr, std::nullopt, std::nullopt},
        // Large values taken as unsigned, not as negative indices.
        {0x80000000u, nullptr, nullptr, std::nullopt, std::nullopt},
        {0xFFFFFFFFu, nullptr, nullptr, std::nullopt, std::nullopt},
    };
    OtpSettings settings; // no anchor block: no profile is touched
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        settings.setHashAlg(c.value);
        settings.setAppendStr(c.value);
        if (c.name == nullptr) {
            EXPECT_EQ(settings.algorithmName(), nullptr);
            EXPECT_EQ(settings.appendText(), nullptr);
        } else {
            EXPECT_STREQ(settings.algorithmName(), c.name);
            EXPECT_STREQ(settings.appendText(), c.append);
        }
        EXPECT_EQ(settings.algorithm(), c.algorithm);
        EXPECT_EQ(settings.lineEnd(), c.lineEnd);
        if (c.algorithm) {
            settings.setHashAlg(7);
            settings.setAlgorithm(*c.algorithm);
            EXPECT_EQ(settings.getHashAlg(), c.value);
        }
        if (c.lineEnd) {
            settings.setAppendStr(7);
            settings.setLineEnd(*c.lineEnd);
            EXPECT_EQ(settings.getAppendStr(), c.value);
        }
    }
}

// Any non-zero dispWord is six words; the writer stores 1 or 0, as the
// dialog's buttons always have.
TEST(OtpSettingsTexts, DispWordAsAForm) {
    ASSERT_EQ(appAnchor, NULLHANDLE);
    OtpSettings settings;
    for (const std::int32_t stored : {1, 2, -5, INT32_MIN, INT32_MAX}) {
        settings.setDispWord(stored);
        EXPECT_EQ(settings.form(), Form::words) << stored;
    }
    settings.setDispWord(0);
    EXPECT_EQ(settings.form(), Form::hex);
    settings.setForm(Form::words);
    EXPECT_EQ(settings.getDispWord(), 1);
    settings.setForm(Form::hex);
    EXPECT_EQ(settings.getDispWord(), 0);
}

TEST(OtpSettingsTexts, SetParamsKeepsItsOwnCopy) {
    ASSERT_EQ(appAnchor, NULLHANDLE);
    OtpSettings settings; // no anchor block: no profile is touched
    char text[] = "12 seed";
    const char *kept = settings.setParams(text);
    EXPECT_NE(kept, text);
    EXPECT_EQ(kept, settings.getParams());
    text[0] = '9';
    EXPECT_STREQ(settings.getParams(), "12 seed");
    settings.setParams("");
    EXPECT_STREQ(settings.getParams(), "");
    settings.setParams(settings.getParams()); // its own text
    EXPECT_STREQ(settings.getParams(), "");
}

} // namespace

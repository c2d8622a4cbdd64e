// The profile facility through its API, against real files.

#include "platform/api/pmshapi.h"
#include "profile_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace profile_test;

// The largest profile that opens. Tests go to both sides of it: a file of exactly 1048576 bytes
// opens, one of 1048577 is refused, and a write that would carry the profile past it fails.
constexpr std::size_t mebibyte = 1024 * 1024;

// The value of key as QueryProfileSize and QueryProfileData give it; null
// when either fails.
std::optional<std::string> stored_value(HINI profile, const char *app, const char *key) {
    ULONG size = 0;
    if (!PrfQueryProfileSize(profile, app, key, &size)) {
        return std::nullopt;
    }
    // For a text the size counts the terminating zero, so callers compare with a string that ends
    // in '\0'. A value of no bytes comes back as an empty string, which is not the same as null.
    std::string value(size, '\0');
    ULONG copied = size;
    // copied goes in as the room in the buffer and comes out as the number of bytes copied. The
    // two queries must agree on the length, or the value counts as not read.
    if (!PrfQueryProfileData(profile, app, key, value.data(), &copied) || copied != size) {
        return std::nullopt;
    }
    return value;
}

// Sorted, because a directory iterator gives entries in no particular order. Hidden names are
// listed too, so a left-over temporary file would show up under whatever name it had.
std::vector<std::string> folder_names(const fs::path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// ------------------------------------------------------------ location

TEST_F(ProfileTest, FirstOpenMakesAnEmptyPrivateFileAndItsFolders) {
    // Neither folder exists yet. Two missing levels show that the whole chain is made, and that
    // the upper folder gets the private mode as well as the last one.
    const fs::path config = scratch() / "config" / "deep";
    EnvironmentGuard::set("XDG_CONFIG_HOME", config.string());

    const HINI profile = PrfOpenProfile(anchor, "VORLIX.ini");
    ASSERT_NE(profile, NULLHANDLE);
    // Made at once, before anything is written or the profile is closed.
    const fs::path file = config / "VORLIX.ini";
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_EQ(mode_of(file), 0600u);
    EXPECT_EQ(mode_of(scratch() / "config"), 0700u);
    EXPECT_EQ(mode_of(config), 0700u);

    EXPECT_TRUE(PrfCloseProfile(profile));
    EXPECT_EQ(fs::file_size(file), 0u) << "nothing was written, so nothing is written back";
    // With XDG_CONFIG_HOME in force, the fallback folder under HOME must not be made on the side.
    EXPECT_FALSE(fs::exists(home() / ".config"));
}

TEST_F(ProfileTest, PlainNameLivesInXdgConfigHomeElseInHomeConfig) {
    const std::string xdg = (scratch() / "xdg").string();
    const std::string home_config = (home() / ".config").string();
    struct Case {
        const char *what;
        // No value leaves the variable unset, while "" sets it to an empty text. The table has
        // both, as they are different states of the environment that must lead to the same folder.
        std::optional<std::string> xdgConfigHome;
        std::optional<std::string> homeVariable;
        std::optional<std::string> expectedFolder; // none: no handle
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME set", xdg, home().string(), xdg},
        {"XDG_CONFIG_HOME set, HOME unset", xdg, std::nullopt, xdg},
        {"XDG_CONFIG_HOME unset", std::nullopt, home().string(), home_config},
        {"XDG_CONFIG_HOME empty counts as unset", "", home().string(), home_config},
        {"XDG_CONFIG_HOME relative is ignored", "rel/xdg", home().string(), home_config},
        {"neither set", std::nullopt, std::nullopt, std::nullopt},
        {"HOME empty", std::nullopt, "", std::nullopt},
        {"HOME relative", std::nullopt, "home", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EnvironmentGuard::set("XDG_CONFIG_HOME", c.xdgConfigHome);
        EnvironmentGuard::set("HOME", c.homeVariable);
        // Taken after the environment is set and before the open, so that a difference later on
        // can come only from the profile calls.
        const std::string before = describe_tree(scratch());

        const HINI profile = PrfOpenProfile(anchor, "VORLIX.ini");
        if (!c.expectedFolder) {
            EXPECT_EQ(profile, NULLHANDLE);
            // When no folder can be named, nothing may be made in the working folder either: the
            // relative values "rel/xdg" and "home" would otherwise end up as folders there.
            EXPECT_EQ(describe_tree(scratch()), before);
            continue;
        }
        ASSERT_NE(profile, NULLHANDLE);
        EXPECT_TRUE(PrfWriteProfileString(profile, "A", "k", "v"));
        EXPECT_TRUE(PrfCloseProfile(profile));
        const fs::path file = fs::path(*c.expectedFolder) / "VORLIX.ini";
        EXPECT_EQ(read_bytes(file), "[A]\nk=text:v\n");
        // Taking away the expected folder must bring the tree back to the snapshot. If it does
        // not, something was made in a second place. It also gives the next case a start without
        // any config folder.
        fs::remove_all(*c.expectedFolder);
        EXPECT_EQ(describe_tree(scratch()), before) << "made elsewhere as well";
    }
}

TEST_F(ProfileTest, NameWithDirectoryPartIsUsedAsGiven) {
    fs::create_directory(scratch() / "dir");
    const std::string absolute = (scratch() / "dir" / "a.ini").string();
    // One absolute name and two relative ones. A slash anywhere in the name is enough to bypass
    // the config folder, so "./c.ini" lands in the working folder although it names no other
    // directory.
    for (const char *name : {absolute.c_str(), "dir/b.ini", "./c.ini"}) {
        SCOPED_TRACE(name);
        const HINI profile = PrfOpenProfile(anchor, name);
        ASSERT_NE(profile, NULLHANDLE);
        EXPECT_TRUE(PrfWriteProfileData(profile, "A", "k", "\x01", 1));
        EXPECT_TRUE(PrfCloseProfile(profile));
        // The file is read back through the very name given to the open, so both must resolve it
        // against the same working folder.
        EXPECT_EQ(read_bytes(name), "[A]\nk=data:01\n");
    }
    EXPECT_FALSE(fs::exists(home() / ".config"));
}

TEST_F(ProfileTest, NoFileNameOrNoAnchorGivesNoHandle) {
    // "." and ".." hold no slash and so count as plain names. Joined to the config folder they
    // would name folders, and the open must refuse them before it makes that config folder.
    const std::string before = describe_tree(scratch());
    EXPECT_EQ(PrfOpenProfile(anchor, nullptr), NULLHANDLE) << "null name";
    EXPECT_EQ(PrfOpenProfile(anchor, ""), NULLHANDLE) << "empty name";
    EXPECT_EQ(PrfOpenProfile(anchor, "."), NULLHANDLE) << "the config folder itself";
    EXPECT_EQ(PrfOpenProfile(anchor, ".."), NULLHANDLE) << "the folder above it";
    EXPECT_EQ(PrfOpenProfile(NULLHANDLE, "VORLIX.ini"), NULLHANDLE) << "null anchor block";
    EXPECT_EQ(describe_tree(scratch()), before);
}

// Opened for reading, a profile is read as any other, and nothing on disk
// changes: a missing file is not made, writes fail, close writes nothing.
TEST_F(ProfileTest, OpenForReadingChangesNothingOnDisk) {
    const fs::path config = scratch() / "config";
    EnvironmentGuard::set("XDG_CONFIG_HOME", config.string());
    // Not even the config folder exists here. An open for writing would make folder and file; this
    // one must give up without doing either.
    EXPECT_EQ(PrfOpenProfileForReading(anchor, "VORLIX.ini"), NULLHANDLE) << "no file";
    EXPECT_FALSE(fs::exists(config)) << "the folder was made";

    fs::create_directory(config);
    const std::string text = "# mine\n[VORLIX]\nHashAlg=data:02000000\n";
    write_bytes(config / "VORLIX.ini", text);
    const std::string before = describe_tree(scratch());
    const HINI profile = PrfOpenProfileForReading(anchor, "VORLIX.ini");
    ASSERT_NE(profile, NULLHANDLE);
    // The length is given because the value holds zeros: data:02000000 is the four bytes 02 00 00
    // 00, and a string built from the literal alone would stop after the first.
    EXPECT_EQ(stored_value(profile, "VORLIX", "HashAlg"), std::string("\x02\0\0\0", 4));
    EXPECT_FALSE(PrfWriteProfileData(profile, "VORLIX", "HashAlg", "\x01\0\0\0", 4));
    EXPECT_FALSE(PrfWriteProfileString(profile, "VORLIX", "Params", "1 x"));
    // A refused write must not reach the copy in memory either, or later queries would give a
    // value that is not in the file.
    EXPECT_EQ(stored_value(profile, "VORLIX", "HashAlg"), std::string("\x02\0\0\0", 4));
    EXPECT_TRUE(PrfCloseProfile(profile));
    EXPECT_EQ(describe_tree(scratch()), before);
    EXPECT_EQ(PrfOpenProfileForReading(NULLHANDLE, "VORLIX.ini"), NULLHANDLE) << "null anchor";
}

// ------------------------------------------------------------ cannot open

// What PrfQueryOpenFailure gives, or "(none)".
std::string open_failure() {
    // Large enough for the longest path and reason in these tests, which include a file name of
    // 300 characters; a cut text would fail the comparisons.
    char buffer[8192];
    // The result is the number of bytes copied, terminator included, so 0 means that there is no
    // failure to tell. The buffer is uninitialised in that case and must not be read.
    return PrfQueryOpenFailure(buffer, sizeof buffer) > 0 ? buffer : "(none)";
}

// The line that PrfOpenProfile writes for a profile that cannot be opened.
std::string not_read(const std::string &path_and_reason) {
    // The C library's name for the running program, so the expected line holds whatever the test
    // binary is called.
    return std::string(program_invocation_short_name) + ": settings not read from " +
           path_and_reason + "\n";
}

// A profile that cannot be opened or read: no handle, nothing on disk
// changes, and why, once on standard error for a profile to be written
// back, to the caller alone for one opened for reading. A file that is not
// there is nothing to read for the latter, and no failure.
TEST_F(ProfileTest, ProfileThatCannotBeOpenedGivesNoHandleChangesNothingAndSaysWhy) {
    struct Case {
        const char *what;
        // Run just before the opens of its own case, not when the table is built. What it does to
        // files and environment stays for the cases after it, so their order matters: the plain
        // name "x.ini" needs HOME's folder and comes before the first case that sets
        // XDG_CONFIG_HOME.
        std::function<void()> prepare;
        std::string name;
        std::string path;          // as the line names it
        std::string reason;        // PrfOpenProfile's
        std::string readingReason; // PrfOpenProfileForReading's; empty: no failure
    };
    const fs::path s = scratch();
    const std::string cannot_be_made = "it is missing and cannot be made: ";
    // Folders are made for a plain name alone. A missing directory part in a given name is
    // reported, not created, which is why ENOENT is the reason here.
    const std::string missing_folder = cannot_be_made + std::strerror(ENOENT);
    const std::string read_only_folder = cannot_be_made + "the folder is read-only";
    // Distinct from a missing file: with a regular file in the middle of the path there is nothing
    // that could be made, so opening for reading reports it too, where it stays silent about a
    // missing file.
    const std::string not_a_folder = std::strerror(ENOTDIR);
    // Expected for the FIFO and the device. An ordinary open of a FIFO for reading waits until
    // someone opens it for writing, which nobody does here, so the profile opens must return with
    // this reason and not hang.
    const std::string not_regular = "it is not a regular file";
    // The file for this case is nothing but line ends, so it is refused for its size and not for
    // its content.
    const std::string too_large = "it is larger than 1 MiB";
    const std::string no_folder = "neither XDG_CONFIG_HOME nor HOME names a folder";
    const Case cases[] = {
        {"folder part is a regular file", [&] { write_bytes(s / "plain", "x"); },
         (s / "plain" / "VORLIX.ini").string(), (s / "plain" / "VORLIX.ini").string(), not_a_folder,
         not_a_folder},
        {"folder part missing", [] {}, (s / "missing" / "VORLIX.ini").string(),
         (s / "missing" / "VORLIX.ini").string(), missing_folder, ""},
        {"name taken by a folder", [&] { fs::create_directory(s / "taken"); },
         (s / "taken").string(), (s / "taken").string(), "it is a folder", "it is a folder"},
        {"plain name taken by a folder", [&] { fs::create_directories(home() / ".config/x.ini"); },
         "x.ini", (home() / ".config/x.ini").string(), "it is a folder", "it is a folder"},
        {"config folder cannot be made: a regular file is in the way",
         [&] {
             // The first case has already left this file behind. Writing it again lets this case
             // stand on its own.
             write_bytes(s / "plain", "x");
             EnvironmentGuard::set("XDG_CONFIG_HOME", (s / "plain" / "config").string());
         },
         "VORLIX.ini", (s / "plain" / "config" / "VORLIX.ini").string(), not_a_folder,
         not_a_folder},
        {"config folders made, then the file cannot be: they are taken away again",
         [&] { EnvironmentGuard::set("XDG_CONFIG_HOME", (s / "new" / "config").string()); },
         std::string(300, 'n'), (s / "new" / "config" / std::string(300, 'n')).string(),
         cannot_be_made + std::strerror(ENAMETOOLONG), ""},
        {"missing, in a read-only folder",
         [&] {
             fs::create_directory(s / "locked");
             ::chmod((s / "locked").c_str(), 0500);
         },
         (s / "locked" / "VORLIX.ini").string(), (s / "locked" / "VORLIX.ini").string(),
         read_only_folder, ""},
        {"config folder missing, in a read-only folder",
         [&] {
             // Here the profile's own folder is missing and its parent is the read-only one, so
             // the failure comes while making the folder, one step earlier than in the case
             // before.
             fs::create_directory(s / "locked-home");
             ::chmod((s / "locked-home").c_str(), 0500);
             EnvironmentGuard::set("XDG_CONFIG_HOME", (s / "locked-home" / "config").string());
         },
         "VORLIX.ini", (s / "locked-home" / "config" / "VORLIX.ini").string(), read_only_folder,
         ""},
        {"a FIFO, which root cannot read as a file either",
         [&] { ::mkfifo((s / "fifo").c_str(), 0600); }, (s / "fifo").string(),
         (s / "fifo").string(), not_regular, not_regular},
        {"a device", [] {}, "/dev/null", "/dev/null", not_regular, not_regular},
        {"a dangling symbolic link", [&] { fs::create_symlink(s / "nowhere", s / "link"); },
         (s / "link").string(), (s / "link").string(), std::strerror(ENOENT), ""},
        {"a symbolic link to itself", [&] { fs::create_symlink(s / "loop", s / "loop"); },
         (s / "loop").string(), (s / "loop").string(), std::strerror(ELOOP), std::strerror(ELOOP)},
        {"a file of 1 MiB and one byte",
         [&] { write_bytes(s / "big.ini", std::string(mebibyte + 1, '\n')); },
         (s / "big.ini").string(), (s / "big.ini").string(), too_large, too_large},
        {"a line end in the path is shown escaped", [] {},
         (s / "new\nline" / "VORLIX.ini").string(), (s / "new\\x0aline" / "VORLIX.ini").string(),
         missing_folder, ""},
        {"no configuration folder: neither XDG_CONFIG_HOME nor HOME",
         [] {
             // With no folder to join to, the failure names the profile by the plain name it was
             // given.
             EnvironmentGuard::set("XDG_CONFIG_HOME", std::nullopt);
             EnvironmentGuard::set("HOME", std::nullopt);
         },
         "VORLIX.ini", "VORLIX.ini", no_folder, no_folder},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        // Taken after prepare, so that the files and folders of the case itself do not count as
        // changes.
        const std::string before = describe_tree(s);

        ::testing::internal::CaptureStderr();
        EXPECT_EQ(PrfOpenProfile(anchor, c.name.c_str()), NULLHANDLE);
        // Compared as a whole, so a second line or a repeated one fails the test as well as a
        // wrong text.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), not_read(c.path + ": " + c.reason));
        EXPECT_EQ(open_failure(), c.path + ": " + c.reason);
        // For the name of 300 characters the two config folders can be made and the file cannot.
        // They must be gone again by now, or they would show here.
        EXPECT_EQ(describe_tree(s), before);

        ::testing::internal::CaptureStderr();
        EXPECT_EQ(PrfOpenProfileForReading(anchor, c.name.c_str()), NULLHANDLE);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the caller's to say";
        // The open before this one has just recorded a failure. Where no reason is expected for
        // reading, "(none)" shows that the newer open cleared it and did not leave the old text to
        // be taken for its own.
        EXPECT_EQ(open_failure(),
                  c.readingReason.empty() ? "(none)" : c.path + ": " + c.readingReason);
        EXPECT_EQ(describe_tree(s), before);
    }

    // An open that gives a handle leaves no failure behind, and says nothing.
    ::testing::internal::CaptureStderr();
    // The directory part matters: the last case left both variables unset, and a plain name would
    // have no folder to go to. That case also left a failure recorded, which this open has to
    // clear.
    const HINI profile = PrfOpenProfile(anchor, "./good.ini");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(profile, NULLHANDLE);
    EXPECT_EQ(open_failure(), "(none)");
    EXPECT_TRUE(PrfCloseProfile(profile));
}

// A failure comes as a terminated text, cut to the buffer.
TEST_F(ProfileTest, QueryOpenFailureCopiesWithinTheBuffer) {
    // Opened for reading, since that records the failure without writing a line to standard error.
    EXPECT_EQ(PrfOpenProfileForReading(anchor, "/dev/null"), NULLHANDLE);
    const std::string full = "/dev/null: it is not a regular file";
    char buffer[64];
    // Filled with a byte that the message does not contain, so that a missing terminator or a byte
    // written too far can be seen.
    std::memset(buffer, '\xee', sizeof buffer);
    // The text has 35 characters, so 36 bytes are copied with the terminator, well within the 64.
    EXPECT_EQ(PrfQueryOpenFailure(buffer, sizeof buffer), full.size() + 1);
    EXPECT_EQ(std::string(buffer), full);
    std::memset(buffer, '\xee', sizeof buffer);
    // Room for 6 bytes takes the 5 characters "/dev/" and the terminator. The seventh byte must
    // still hold the filling, which is why 7 bytes are compared.
    EXPECT_EQ(PrfQueryOpenFailure(buffer, 6), 6u);
    EXPECT_EQ(std::string(buffer, 7), std::string("/dev/\0\xee", 7));
    EXPECT_EQ(PrfQueryOpenFailure(buffer, 0), 0u);
    EXPECT_EQ(PrfQueryOpenFailure(nullptr, sizeof buffer), 0u);
    // An open without an anchor block is no file's failure.
    EXPECT_EQ(PrfOpenProfileForReading(NULLHANDLE, "/dev/null"), NULLHANDLE);
    // The failure for /dev/null was still there to be read until the refused open. That open
    // clears it, although it did not look at any file.
    EXPECT_EQ(PrfQueryOpenFailure(buffer, sizeof buffer), 0u);
}

// A file that its owner made unreadable. Root reads every file: as root,
// the opens are made by a child that has become another user.
TEST_F(ProfileTest, UnreadableFileGivesNoHandleAndSaysWhy) {
    const fs::path file = scratch() / "locked.ini";
    write_bytes(file, "[A]\nk=text:v\n");
    // No permission for anyone, the owner included. That stops an ordinary user but not root,
    // hence the change of user in the child.
    fs::permissions(file, fs::perms::none);
    ::chmod(scratch().c_str(), 0711); // the folder lets the other user through
    const std::string before = describe_tree(scratch());
    const std::string failure = file.string() + ": " + std::strerror(EACCES);
    // Done in a child process because giving up root cannot be undone, and the tests that follow
    // still need the old identity. The parent learns of failed expectations through the exit
    // status alone.
    const int status = wait_for(in_child([&] {
        if (::geteuid() == 0) {
            // The order is forced: groups first, then the group id, the user id last. Once the
            // user id is no longer root, the process may not change its groups any more. Setting
            // real, effective and saved id together leaves no way back to root.
            ASSERT_EQ(::setgroups(0, nullptr), 0);
            ASSERT_EQ(::setresgid(1234, 1234, 1234), 0);
            ASSERT_EQ(::setresuid(1234, 1234, 1234), 0);
        }
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(PrfOpenProfile(anchor, file.c_str()), NULLHANDLE);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), not_read(failure));
        EXPECT_EQ(PrfOpenProfileForReading(anchor, file.c_str()), NULLHANDLE);
        EXPECT_EQ(open_failure(), failure);
    }));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(describe_tree(scratch()), before);
}

TEST_F(ProfileTest, FileOfExactly1MiBOpens) {
    const std::string head = "[A]\nk=text:";
    // The head has 11 bytes and the line end 1, which leaves 1048576 - 12 = 1048564 for the text.
    std::string file = head + std::string(mebibyte - head.size() - 1, 'v') + "\n";
    ASSERT_EQ(file.size(), mebibyte);
    write_bytes("full.ini", file);

    const HINI profile = PrfOpenProfile(anchor, "./full.ini");
    ASSERT_NE(profile, NULLHANDLE);
    ULONG size = 0;
    EXPECT_TRUE(PrfQueryProfileSize(profile, "A", "k", &size));
    // One is taken off for the line end in the file and one added for the terminator, which is not
    // in the file but counts in the size: 1048565.
    EXPECT_EQ(size, mebibyte - head.size() - 1 + 1) << "the text and its terminator";
    EXPECT_TRUE(PrfCloseProfile(profile));
}

// ------------------------------------------------------------ values on disk

TEST_F(ProfileTest, EveryValueRoundTripsByteForByteSizeIncluded) {
    std::string all_bytes;
    for (int b = 0; b < 256; ++b) {
        all_bytes += static_cast<char>(b);
    }
    const std::string text_bytes = all_bytes.substr(1); // 1..255: a text has no zero
    struct Case {
        // Used as the real key in the profile too, so the names must differ from each other: a
        // repeated one would replace the earlier value under the same application.
        const char *key; // also says what the case is
        std::string value;
        bool asText; // written with PrfWriteProfileString (value without terminator)
    };
    // Several values differ only in a zero or in their length, such as "abc", "ab\0" and a single
    // zero, so a format that guessed the end of a value would mix them up. Those with zeros need
    // an explicit length. For -100 the low byte is 256 - 100 = 156, that is 9c, and the other
    // three are ff.
    const Case cases[] = {
        {"empty text", "", true},
        {"short text", "99 ke1234", true},
        {"text of every byte 1..255", text_bytes, true},
        {"text of format characters", "[x]=y\\z\n\r\t text: data:", true},
        {"data of every byte 0..255", all_bytes, false},
        {"data with embedded zeros", std::string("a\0b\0\0c", 6), false},
        {"data ending in its only zero, as a text would", std::string("ab\0", 3), false},
        {"data of one zero: the empty text", std::string(1, '\0'), false},
        {"data of two zeros", std::string(2, '\0'), false},
        {"data of no bytes", "", false},
        {"data without a terminator", "abc", false},
        {"data -100 as 4 little-endian bytes", "\x9c\xff\xff\xff", false},
    };
    // The same values under an ordinary application and under names made
    // of the characters the format gives a meaning to.
    const char *applications[] = {"VORLIX", "[odd]=app\\\n"};

    const char *name = "./values.ini";
    HINI profile = PrfOpenProfile(anchor, name);
    ASSERT_NE(profile, NULLHANDLE);
    for (const char *app : applications) {
        for (const Case &c : cases) {
            // A text is passed without a length and ends at its first zero; data is passed with
            // one, so that zeros inside it and at its end are kept.
            const BOOL stored = c.asText
                                    ? PrfWriteProfileString(profile, app, c.key, c.value.c_str())
                                    : PrfWriteProfileData(profile, app, c.key, c.value.data(),
                                                          static_cast<ULONG>(c.value.size()));
            EXPECT_TRUE(stored) << c.key;
        }
    }
    // This key holds the separator, both brackets and a line end. Written unescaped, it would
    // break its line in two or be cut at the first "=".
    EXPECT_TRUE(PrfWriteProfileString(profile, "VORLIX", "=key[1]\n", "odd key"));
    // The close is what puts the values on disk, so it has to succeed before the file is opened
    // again.
    ASSERT_TRUE(PrfCloseProfile(profile));
    EXPECT_EQ(mode_of(name), 0600u);

    // A new handle reads the file, so what is compared below has been through the disk format and
    // is not the copy that the first handle kept in memory.
    profile = PrfOpenProfile(anchor, name);
    ASSERT_NE(profile, NULLHANDLE);
    for (const char *app : applications) {
        for (const Case &c : cases) {
            // The terminator was not passed to the write but comes back from the query, so it is
            // added for texts. Data must come back exactly as given.
            const std::string expected = c.asText ? c.value + '\0' : c.value;
            const std::optional<std::string> read = stored_value(profile, app, c.key);
            ASSERT_TRUE(read.has_value()) << app << " / " << c.key;
            EXPECT_EQ(*read, expected) << app << " / " << c.key << "\n  read:     " << hex(*read)
                                       << "\n  expected: " << hex(expected);
        }
    }
    // Seven characters and the terminator make 8; the literal's own closing zero is the eighth
    // byte.
    EXPECT_EQ(stored_value(profile, "VORLIX", "=key[1]\n"), std::string("odd key", 8));
    EXPECT_TRUE(PrfCloseProfile(profile));
}

TEST_F(ProfileTest, FreshFileHoldsKeysInTheOrderFirstWritten) {
    const HINI profile = PrfOpenProfile(anchor, "./order.ini");
    ASSERT_NE(profile, NULLHANDLE);
    // The writes alternate between the two applications on purpose. B comes first and takes both
    // of its keys, z and a, although A.y was written between them; an application keeps the place
    // of its first write.
    EXPECT_TRUE(PrfWriteProfileData(profile, "B", "z", "\x01", 1));
    EXPECT_TRUE(PrfWriteProfileData(profile, "A", "y", "", 0));
    EXPECT_TRUE(PrfWriteProfileString(profile, "B", "a", "alpha"));
    EXPECT_TRUE(PrfWriteProfileString(profile, "A", "x", ""));
    EXPECT_TRUE(PrfWriteProfileData(profile, "B", "z", "\x02\xff", 2)); // replaced in place
    ASSERT_TRUE(PrfCloseProfile(profile));
    EXPECT_EQ(read_bytes("order.ini"), "[B]\n"
                                       "z=data:02ff\n"
                                       "a=text:alpha\n"
                                       "[A]\n"
                                       "y=data:\n"
                                       "x=text:\n");
}

TEST_F(ProfileTest, SaveKeepsOtherApplicationsAndEveryLineItDidNotWrite) {
    // CR-LF line ends, lines that do not parse, and applications and keys
    // that the program does not know.
    write_bytes("mixed.ini", "[Other]\r\n"
                             "first=text:kept\r\n"
                             "not a key line\r\n"
                             "[VORLIX]\r\n"
                             "HashAlg=data:0100\r\n" // two bytes, not four
                             "Unknown=data:zz\r\n"
                             "Params=text:42 seed\r\n"
                             "[Other]\r\n"
                             "second=data:ff00ff\r\n"
                             "trailing=text:no line end");
    HINI profile = PrfOpenProfile(anchor, "./mixed.ini");
    ASSERT_NE(profile, NULLHANDLE);
    // The value comes back with the two bytes it has in the file. It is not widened to the four
    // that the program writes.
    EXPECT_EQ(stored_value(profile, "VORLIX", "HashAlg"), std::string("\x01\x00", 2));
    EXPECT_EQ(stored_value(profile, "VORLIX", "Params"), std::string("42 seed", 8));
    // "zz" is not hexadecimal, so the key has no value to give. Its line must survive the save all
    // the same.
    EXPECT_EQ(stored_value(profile, "VORLIX", "Unknown"), std::nullopt);
    // The key stands under the second [Other] heading and on a last line without a line end. An
    // application split over two sections is still found as one.
    EXPECT_EQ(stored_value(profile, "Other", "trailing"), std::string("no line end", 12));
    // The line is replaced where it stands and keeps its CR-LF end.
    EXPECT_TRUE(PrfWriteProfileData(profile, "VORLIX", "HashAlg", "\x02\0\0\0", 4));
    // A new key goes to the end of its application's section, before the second [Other] heading.
    // It ends in a plain line feed, although the lines around it end in CR-LF.
    EXPECT_TRUE(PrfWriteProfileString(profile, "VORLIX", "Added", "new"));
    ASSERT_TRUE(PrfCloseProfile(profile));

    EXPECT_EQ(read_bytes("mixed.ini"), "[Other]\r\n"
                                       "first=text:kept\r\n"
                                       "not a key line\r\n"
                                       "[VORLIX]\r\n"
                                       "HashAlg=data:02000000\r\n"
                                       "Unknown=data:zz\r\n"
                                       "Params=text:42 seed\r\n"
                                       "Added=text:new\n"
                                       "[Other]\r\n"
                                       "second=data:ff00ff\r\n"
                                       "trailing=text:no line end");
}

TEST_F(ProfileTest, CloseWritesBackOnlyWhenAValueChanged) {
    const std::string original =
        "[A]\r\nk=text:v\r\nn=data:01\r\n"; // not as the writer would write it
    write_bytes("same.ini", original);
    ::chmod("same.ini", 0644);
    // A save puts a new file in place of the old one, so the same inode afterwards shows that no
    // save took place, even if the bytes would have been equal. The mode 0644 is another witness,
    // since a profile made afresh gets 0600.
    const ino_t inode = inode_of("same.ini");

    // Read only; then the same values written again: neither is a change.
    for (const bool rewrite : {false, true}) {
        SCOPED_TRACE(rewrite ? "identical values written" : "nothing written");
        const HINI profile = PrfOpenProfile(anchor, "./same.ini");
        ASSERT_NE(profile, NULLHANDLE);
        if (rewrite) {
            // A write succeeds when the value is already there, but must not mark the profile as
            // changed.
            EXPECT_TRUE(PrfWriteProfileString(profile, "A", "k", "v"));
            EXPECT_TRUE(PrfWriteProfileData(profile, "A", "n", "\x01", 1));
        }
        EXPECT_TRUE(PrfCloseProfile(profile));
        EXPECT_EQ(read_bytes("same.ini"), original);
        EXPECT_EQ(inode_of("same.ini"), inode);
        EXPECT_EQ(mode_of("same.ini"), 0644u);
    }

    const HINI profile = PrfOpenProfile(anchor, "./same.ini");
    ASSERT_NE(profile, NULLHANDLE);
    EXPECT_TRUE(PrfWriteProfileData(profile, "A", "n", "\x02", 1));
    EXPECT_TRUE(PrfCloseProfile(profile));
    // Only the digits of the changed value differ. The CR-LF ends stay, and the untouched line is
    // carried over as it was.
    EXPECT_EQ(read_bytes("same.ini"), "[A]\r\nk=text:v\r\nn=data:02\r\n");
    // The old file still exists while the new one is made, so the two cannot share an inode
    // number.
    EXPECT_NE(inode_of("same.ini"), inode) << "replaced by a new file, not written in place";
    EXPECT_EQ(mode_of("same.ini"), 0644u) << "the new file has the old one's mode";
}

// The line that a failed save of ./settings.ini writes to standard error.
std::string not_saved(int error) {
    // The path appears as it was given to the open, with its "./", and not resolved to an absolute
    // one.
    return std::string(program_invocation_short_name) +
           ": settings not saved to ./settings.ini: " + std::strerror(error) + "\n";
}

TEST_F(ProfileTest, FailedSaveLeavesTheOldFileByteForByteAndNoTemporaryAndSaysSo) {
    const std::string original = "[VORLIX]\nHashAlg=data:01000000\nParams=text:7 old\n";
    const std::string updated = "[VORLIX]\nHashAlg=data:01000000\nParams=text:6 new seed\n";
    struct Case {
        const char *what;
        SaveStep step;
        // How many bytes get through before the write fails; 0 for the steps that are not a write.
        // The new content has 54 bytes, so failing midway stops after 27, in the middle of the
        // HashAlg line.
        std::size_t written;
        int error; // as the message gives it
    };
    const Case cases[] = {
        {"temporary file cannot be made", SaveStep::createTemporary, 0, ENOSPC},
        {"write fails at once", SaveStep::write, 0, ENOSPC},
        {"write fails midway", SaveStep::write, updated.size() / 2, ENOSPC},
        {"write fails after the last byte", SaveStep::write, updated.size(), ENOSPC},
        {"fsync fails", SaveStep::flush, 0, EIO},
        {"rename fails", SaveStep::rename, 0, EIO},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from the old content, so that one that did replace the file could
        // not affect the next.
        write_bytes("settings.ini", original);
        const HINI profile = PrfOpenProfile(anchor, "./settings.ini");
        ASSERT_NE(profile, NULLHANDLE);
        EXPECT_TRUE(PrfWriteProfileString(profile, "VORLIX", "Params", "6 new seed"));
        // Set after the open and the write, which must succeed; the save that is to fail happens
        // in the close below.
        fail_next_save(c.step, c.written);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(PrfCloseProfile(profile));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), not_saved(c.error));
        EXPECT_EQ(read_bytes("settings.ini"), original);
        // "home" belongs to the test's own surroundings. Any further name would be a temporary
        // file that the failed save left behind.
        EXPECT_EQ(folder_names(scratch()), (std::vector<std::string>{"home", "settings.ini"}));
    }

    // A failure is for one save only.
    const HINI profile = PrfOpenProfile(anchor, "./settings.ini");
    // No failure is asked for this time. The same change now goes through, which also shows that
    // the failed saves before left nothing in the way.
    ASSERT_NE(profile, NULLHANDLE);
    EXPECT_TRUE(PrfWriteProfileString(profile, "VORLIX", "Params", "6 new seed"));
    EXPECT_TRUE(PrfCloseProfile(profile));
    EXPECT_EQ(read_bytes("settings.ini"), updated);
}

TEST_F(ProfileTest, FolderSyncFailingAfterTheRenameReportsFailureWithTheNewFileInPlace) {
    write_bytes("settings.ini", "[A]\nk=text:old\n");
    const HINI profile = PrfOpenProfile(anchor, "./settings.ini");
    ASSERT_NE(profile, NULLHANDLE);
    EXPECT_TRUE(PrfWriteProfileString(profile, "A", "k", "new"));
    // Syncing the folder is the last step, after the rename has already put the new file under its
    // name. The close still reports failure, because the rename may not survive a crash while the
    // folder is unsynced.
    fail_next_save(SaveStep::syncFolder);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(PrfCloseProfile(profile));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), not_saved(EIO));
    // Unlike the earlier steps, this failure does not bring the old content back: the caller gets
    // FALSE and the new value is on disk.
    EXPECT_EQ(read_bytes("settings.ini"), "[A]\nk=text:new\n");
    EXPECT_EQ(folder_names(scratch()), (std::vector<std::string>{"home", "settings.ini"}));
}

TEST_F(ProfileTest, WriteThatWouldMakeTheFileTooLargeToOpenIsRefused) {
    // "[A]\n" and "k=text:" and the text and "\n": exactly 1 MiB.
    const std::string largest(mebibyte - 12, 't');
    HINI profile = PrfOpenProfile(anchor, "./large.ini");
    ASSERT_NE(profile, NULLHANDLE);
    // The heading takes 4 bytes, "k=text:" 7 and the line end 1, so with 1048564 bytes of text the
    // file is full to the last byte.
    EXPECT_TRUE(PrfWriteProfileString(profile, "A", "k", largest.c_str()));
    // One byte more is refused at the write and not at the close, so the caller hears of it while
    // the earlier value is still in place.
    EXPECT_FALSE(PrfWriteProfileString(profile, "A", "k", (largest + 't').c_str()));
    // A value of no bytes still needs room for its line: "k2=data:" and a line end are 9 bytes.
    // The new application below needs 12, for its heading and its line.
    EXPECT_FALSE(PrfWriteProfileData(profile, "A", "k2", "", 0));
    EXPECT_FALSE(PrfWriteProfileData(profile, "B", "k", "", 0));
    ASSERT_TRUE(PrfCloseProfile(profile));
    EXPECT_EQ(fs::file_size("large.ini"), mebibyte);

    profile = PrfOpenProfile(anchor, "./large.ini");
    ASSERT_NE(profile, NULLHANDLE) << "the file written is one that opens";
    // The refused longer text must not have replaced this one, nor cut it.
    EXPECT_EQ(stored_value(profile, "A", "k"), largest + '\0');
    EXPECT_EQ(stored_value(profile, "A", "k2"), std::nullopt);
    // A full profile still takes a write that makes it smaller: the limit is on the resulting
    // size, not on the act of writing.
    EXPECT_TRUE(PrfWriteProfileString(profile, "A", "k", "short again"));
    EXPECT_TRUE(PrfCloseProfile(profile));
}

// ------------------------------------------------------------ query rules

class ProfileQueryTest : public ProfileTest {
  protected:
    void SetUp() override {
        profile = PrfOpenProfile(anchor, "./query.ini");
        ASSERT_NE(profile, NULLHANDLE);
        // The queries below are answered from these writes while the profile is still open;
        // nothing needs to be saved first.
        ASSERT_TRUE(PrfWriteProfileData(profile, "A", "four", "\x01\x02\x03\x04", 4));
        ASSERT_TRUE(PrfWriteProfileString(profile, "A", "text", "abc"));
        ASSERT_TRUE(PrfWriteProfileData(profile, "A", "empty", "", 0));
        ASSERT_TRUE(PrfWriteProfileData(profile, "A", "inner", "ab\0cd", 5));
        ASSERT_TRUE(PrfWriteProfileData(profile, "A", "raw", "xyz", 3));
    }
    void TearDown() override { PrfCloseProfile(profile); }

    // Null until the open succeeds. TearDown runs after a failed SetUp too, and closing a null
    // handle does no more than return FALSE.
    HINI profile = NULLHANDLE;
};

// A byte that no value stored for the query tests contains, so wherever it still stands, nothing
// was copied.
constexpr char untouched = '\xee';

TEST_F(ProfileQueryTest, QueryProfileData) {
    struct Case {
        const char *what;
        const char *key;
        ULONG size;
        BOOL result;
        // On success the number of bytes copied, on failure the size as passed in: one byte short
        // gives 3 back and not the 4 that would be needed. For the needed size there is
        // PrfQueryProfileSize.
        ULONG sizeAfter;
        std::string buffer; // the first 8 bytes of the buffer afterwards
    };
    const std::string fresh(8, untouched);
    // Data is copied whole or not at all, so a buffer too small stays fresh, unlike with
    // PrfQueryProfileString, which cuts. An empty value fits into size 0 and succeeds, where a
    // missing key fails.
    const Case cases[] = {
        {"missing key", "none", 8, FALSE, 8, fresh},
        {"buffer exactly full", "four", 4, TRUE, 4, "\x01\x02\x03\x04\xee\xee\xee\xee"},
        {"buffer larger", "four", 8, TRUE, 4, "\x01\x02\x03\x04\xee\xee\xee\xee"},
        {"buffer one short: nothing copied", "four", 3, FALSE, 3, fresh},
        {"size 0 for a value of 4 bytes", "four", 0, FALSE, 0, fresh},
        {"size 0 for an empty value", "empty", 0, TRUE, 0, fresh},
        {"a text, terminator included", "text", 4, TRUE, 4,
         std::string("abc\0\xee\xee\xee\xee", 8)},
        {"a text one short", "text", 3, FALSE, 3, fresh},
        {"data with a zero inside", "inner", 8, TRUE, 5, std::string("ab\0cd\xee\xee\xee", 8)},
    };
    for (const Case &c : cases) {
        // Made anew for each case, so that bytes copied by the one before cannot pass for this
        // one's.
        std::string buffer = fresh;
        ULONG size = c.size;
        EXPECT_EQ(PrfQueryProfileData(profile, "A", c.key, buffer.data(), &size), c.result)
            << c.what;
        EXPECT_EQ(size, c.sizeAfter) << c.what;
        EXPECT_EQ(buffer, c.buffer)
            << c.what << "\n  buffer:   " << hex(buffer) << "\n  expected: " << hex(c.buffer);
    }
}

TEST_F(ProfileQueryTest, QueryProfileSize) {
    struct Case {
        const char *what;
        const char *key;
        BOOL result;
        ULONG size;
    };
    const Case cases[] = {
        {"data", "four", TRUE, 4},
        {"a text counts its terminator", "text", TRUE, 4},
        {"empty value", "empty", TRUE, 0},
        {"missing key", "none", FALSE, 0},
        {"missing application", nullptr, FALSE, 0},
    };
    for (const Case &c : cases) {
        // Neither a right answer nor 0, so it shows that a missing key or application sets the
        // size to 0 and does not leave it alone.
        ULONG size = 77;
        // A null key in the table is only a mark for the missing application. It is not passed on:
        // the call asks for a key that exists under A, but under B.
        const BOOL result = c.key != nullptr ? PrfQueryProfileSize(profile, "A", c.key, &size)
                                             : PrfQueryProfileSize(profile, "B", "four", &size);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(size, c.size) << c.what;
    }
}

TEST_F(ProfileQueryTest, QueryProfileString) {
    struct Case {
        const char *what;
        const char *key;
        const char *defaultText;
        ULONG size;
        // The smaller of the size given and the text's length plus 1. For "abc" that is 4 with
        // room for 8, and 3 with room for 3, where "ab" and the terminator are copied.
        ULONG result; // bytes copied, terminator included
        std::string buffer;
    };
    const std::string fresh(8, untouched);
    // The default steps in for a missing key only: empty data gives the empty text and not "dflt".
    // Whatever is copied ends in a zero, even from data that has none, so "xyz" needs 4 bytes and
    // is cut to "xy" in 3.
    const Case cases[] = {
        {"text, room to spare", "text", "dflt", 8, 4, std::string("abc\0\xee\xee\xee\xee", 8)},
        {"text, buffer exactly full", "text", "", 4, 4, std::string("abc\0\xee\xee\xee\xee", 8)},
        {"text, buffer one short: cut", "text", "", 3, 3,
         std::string("ab\0\xee\xee\xee\xee\xee", 8)},
        {"size 1: only the terminator", "text", "", 1, 1,
         std::string("\0\xee\xee\xee\xee\xee\xee\xee", 8)},
        {"size 0: nothing copied", "text", "", 0, 0, fresh},
        {"missing key: the default", "none", "dflt", 8, 5, std::string("dflt\0\xee\xee\xee", 8)},
        {"missing key: the default, cut", "none", "dflt", 3, 3,
         std::string("df\0\xee\xee\xee\xee\xee", 8)},
        {"missing key, empty default", "none", "", 8, 1,
         std::string("\0\xee\xee\xee\xee\xee\xee\xee", 8)},
        {"missing key, no default: nothing copied", "none", nullptr, 8, 0, fresh},
        {"data with a zero inside: up to it", "inner", "", 8, 3,
         std::string("ab\0\xee\xee\xee\xee\xee", 8)},
        {"data without a zero: terminated", "raw", "", 8, 4,
         std::string("xyz\0\xee\xee\xee\xee", 8)},
        {"data without a zero, buffer exactly its size: cut", "raw", "", 3, 3,
         std::string("xy\0\xee\xee\xee\xee\xee", 8)},
        {"empty data: the empty text", "empty", "dflt", 8, 1,
         std::string("\0\xee\xee\xee\xee\xee\xee\xee", 8)},
    };
    for (const Case &c : cases) {
        std::string buffer = fresh;
        EXPECT_EQ(PrfQueryProfileString(profile, "A", c.key, c.defaultText, buffer.data(), c.size),
                  c.result)
            << c.what;
        EXPECT_EQ(buffer, c.buffer)
            << c.what << "\n  buffer:   " << hex(buffer) << "\n  expected: " << hex(c.buffer);
    }
}

// ------------------------------------------------------------ handles and arguments

TEST_F(ProfileTest, StaleHandlesAndNullArgumentsDoNothing) {
    const HINI closed = PrfOpenProfile(anchor, "./a.ini");
    ASSERT_NE(closed, NULLHANDLE);
    // The key exists in the file, so the calls below cannot fail merely because there is nothing
    // to find.
    ASSERT_TRUE(PrfWriteProfileString(closed, "A", "k", "v"));
    ASSERT_TRUE(PrfCloseProfile(closed));
    const HINI open = PrfOpenProfile(anchor, "./a.ini");
    ASSERT_NE(open, NULLHANDLE);
    EXPECT_NE(open, closed) << "a handle is never given out twice";

    struct Call {
        const char *what;
        HINI profile;
        const char *app;
        const char *key;
        bool nullBuffer;
    };
    // Each row has exactly one argument wrong and the others good, so a refusal can be put down to
    // that one.
    const Call calls[] = {
        {"null handle", NULLHANDLE, "A", "k", false},
        {"closed handle", closed, "A", "k", false},
        {"handle never given out", open + 1000, "A", "k", false},
        {"null application", open, nullptr, "k", false},
        {"null key", open, "A", nullptr, false},
        {"null buffer", open, "A", "k", true},
    };
    for (const Call &c : calls) {
        SCOPED_TRACE(c.what);
        char buffer[8];
        std::memset(buffer, untouched, sizeof buffer);
        char *data = c.nullBuffer ? nullptr : buffer;
        ULONG size = 8;
        EXPECT_FALSE(PrfQueryProfileData(c.profile, c.app, c.key, data, &size));
        // A call refused for its arguments leaves the size as it was, whereas a missing key sets
        // it to 0 in PrfQueryProfileSize.
        EXPECT_EQ(size, 8u);
        // The default is for a missing key and not for a bad call, so not even "dflt" is copied.
        EXPECT_EQ(PrfQueryProfileString(c.profile, c.app, c.key, "dflt", data, 8), 0u);
        EXPECT_FALSE(PrfWriteProfileData(c.profile, c.app, c.key, data, 1));
        EXPECT_FALSE(PrfWriteProfileString(c.profile, c.app, c.key, c.nullBuffer ? nullptr : "t"));
        // PrfQueryProfileSize takes no buffer, so for the row with the null buffer its call would
        // be a good one and succeed. There is no buffer to compare then either.
        if (!c.nullBuffer) {
            EXPECT_FALSE(PrfQueryProfileSize(c.profile, c.app, c.key, &size));
            EXPECT_EQ(size, 8u);
            EXPECT_EQ(std::string(buffer, 8), std::string(8, untouched));
        }
    }
    ULONG size = 0;
    EXPECT_FALSE(PrfQueryProfileSize(open, "A", "k", nullptr)) << "null size";
    // Here size serves only as a buffer that is not null; the argument under test is the null
    // pointer after it.
    EXPECT_FALSE(PrfQueryProfileData(open, "A", "k", &size, nullptr)) << "null size";
    EXPECT_FALSE(PrfWriteProfileString(open, "", "k", "v")) << "empty application";
    EXPECT_FALSE(PrfWriteProfileString(open, "A", "", "v")) << "empty key";
    EXPECT_FALSE(PrfCloseProfile(closed)) << "closed twice";
    EXPECT_FALSE(PrfCloseProfile(NULLHANDLE));

    // Closing would save a changed profile. The file being the same afterwards shows that none of
    // the refused writes, through whichever handle, got into the open one.
    EXPECT_TRUE(PrfCloseProfile(open));
    EXPECT_EQ(read_bytes("a.ini"), "[A]\nk=text:v\n") << "nothing above changed the file";
}

} // namespace

// What a save keeps of what the user has: lines it cannot read, a link into
// a dotfiles folder, a file or folder made read-only, the old file when the
// disk is full or the save is killed, and a whole file when two save at
// once. Runs of the program are played by this process and by children
// that the write-back's seam stops or kills at a chosen step.

#include "platform/api/pmshapi.h"
#include "profile_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace profile_test;

// A profile as an earlier run wrote it, and as the run below saves it.
const std::string stored = "[VORLIX]\n"
                           "HashAlg=data:01000000\n"
                           "DispWord=data:00000000\n"
                           "Params=text:7 old\n";
std::string saved_with(const std::string &params) {
    return "[VORLIX]\n"
           "HashAlg=data:02000000\n"
           "DispWord=data:00000000\n"
           "Params=text:" +
           params + "\n";
}
const std::string saved = saved_with("6 new");

// A run of the program: it reads its settings, the user picks SHA-1 and
// types new parameters, and it writes them back at the end.
void run_once(const char *params = "6 new") {
    const HINI profile = PrfOpenProfile(anchor, "VORLIX.ini");
    ASSERT_NE(profile, NULLHANDLE);
    char disp_word[4] = {1, 1, 1, 1};
    ULONG size = sizeof disp_word;
    EXPECT_TRUE(PrfQueryProfileData(profile, "VORLIX", "DispWord", disp_word, &size))
        << "the stored settings were not read";
    EXPECT_EQ(std::string(disp_word, sizeof disp_word), std::string(4, '\0'));
    EXPECT_TRUE(PrfWriteProfileData(profile, "VORLIX", "HashAlg", "\x02\0\0\0", 4));
    EXPECT_TRUE(PrfWriteProfileString(profile, "VORLIX", "Params", params));
    PrfCloseProfile(profile);
}

// The start of the next run, which changes nothing.
void next_start() {
    const HINI profile = PrfOpenProfile(anchor, "VORLIX.ini");
    ASSERT_NE(profile, NULLHANDLE);
    EXPECT_TRUE(PrfCloseProfile(profile));
}

// The new files of saves beside the profile's final target.
std::size_t temporaries_beside(const fs::path &target) {
    const std::string prefix = "." + target.filename().string() + ".";
    std::size_t count = 0;
    for (const auto &entry : fs::directory_iterator(target.parent_path())) {
        count += entry.path().filename().string().starts_with(prefix) ? 1 : 0;
    }
    return count;
}

// An entry's owner, group and mode, as "uid:gid 0mode".
std::string ownership_of(const fs::path &path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return "(none)";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%u:%u 0%o", static_cast<unsigned>(status.st_uid),
                  static_cast<unsigned>(status.st_gid), status.st_mode & 07777);
    return text;
}

// Every entry under root with its kind, owner, group and mode and, for a
// link, its target: what a save must leave as it was, contents aside.
std::map<std::string, std::string> layout_of(const fs::path &root) {
    std::map<std::string, std::string> layout;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        std::string kind = entry.is_symlink()        ? "link to " + fs::read_symlink(entry).string()
                           : entry.is_directory()    ? "folder"
                           : entry.is_regular_file() ? "file"
                                                     : "other";
        layout[entry.path().lexically_relative(root).string()] =
            kind + ", " + ownership_of(entry.path());
    }
    return layout;
}

// The profile in $XDG_CONFIG_HOME, and a dotfiles folder beside it.
class ProfileSaveTest : public ProfileTest {
  public:
    ProfileSaveTest() {
        fs::create_directory(config());
        ::chmod(config().c_str(), 0700);
        EnvironmentGuard::set("XDG_CONFIG_HOME", config().string());
    }

    fs::path config() const { return scratch() / "config"; }
    fs::path profile() const { return config() / "VORLIX.ini"; }
    fs::path dotfiles() const { return scratch() / "dotfiles"; }
};

// config/VORLIX.ini -> ../dotfiles/current (relative)
//                   -> <scratch>/dotfiles/VORLIX.ini (absolute)
void link_through_dotfiles(ProfileSaveTest &t) {
    fs::create_directory(t.dotfiles());
    fs::rename(t.profile(), t.dotfiles() / "VORLIX.ini");
    fs::create_symlink(t.dotfiles() / "VORLIX.ini", t.dotfiles() / "current");
    fs::create_symlink("../dotfiles/current", t.profile());
}

// A run in a child that is killed as its save comes to step; the file it
// was writing stays until the next start, which removes it.
std::function<void(const fs::path &)> killed_at(SaveStep step, std::size_t written = 0) {
    return [=](const fs::path &target) {
        const pid_t child = in_child([&] {
            interrupt_next_save(step, Interruption::kill, written);
            run_once();
        });
        const int status = wait_for(child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        EXPECT_EQ(temporaries_beside(target), step == SaveStep::syncFolder ? 0u : 1u)
            << "the kill left no new file to clean up";
        next_start();
    };
}

// A run in a child that stops as its save comes to step; meanwhile another
// run starts, and (when `saves`) saves too. Then the child goes on and
// ends its save.
std::function<void(const fs::path &)> stopped_at(SaveStep step, bool saves) {
    return [=](const fs::path &target) {
        const pid_t child = in_child([&] {
            interrupt_next_save(step, Interruption::stop);
            run_once();
        });
        ASSERT_TRUE(WIFSTOPPED(wait_for(child, WUNTRACED)));
        EXPECT_EQ(temporaries_beside(target), 1u);
        if (saves) {
            run_once("9 other");
        } else {
            next_start();
        }
        // A locked new file is a live save's and stays; one not yet locked
        // cannot be told from a killed save's and goes.
        EXPECT_EQ(temporaries_beside(target), step == SaveStep::lock ? 0u : 1u);
        ::kill(child, SIGCONT);
        const int status = wait_for(child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    };
}

// Two programs saving over and over at once, while a third starts over
// and over.
void two_saving_at_once(const fs::path &) {
    const pid_t savers[] = {
        in_child([] {
            for (int i = 0; i < 40; ++i) {
                run_once("6 new");
            }
        }),
        in_child([] {
            for (int i = 0; i < 40; ++i) {
                run_once("5 other seed");
            }
        }),
        in_child([] {
            for (int i = 0; i < 80; ++i) {
                next_start();
            }
        }),
    };
    for (const pid_t saver : savers) {
        const int status = wait_for(saver);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

void run_once_here(const fs::path &) {
    run_once();
}

TEST_F(ProfileSaveTest, SaveKeepsWhatTheUserHas) {
    const std::string mark = "\xef\xbb\xbf";
    const std::string by_hand = "; written by hand\r\n"
                                "[VORLIX]\r\n"
                                "# the algorithm\r\n"
                                "HashAlg=data:01000000\r\n"
                                "key=plain\r\n"
                                "DispWord=data:00000000\r\n"
                                "\x01\xff not a line of ours\r\n"
                                "Params=text:7 old\r\n"
                                "\r\n"
                                "[broken\r\n"
                                "Params=text:under a bad section\r\n"
                                "[Other]\r\n"
                                "width=data:2A\r\n"
                                "no line end";
    const std::string blanks = "[VORLIX] \n"
                               " HashAlg = data:01000000\n"
                               "\tDispWord\t=\tdata:00000000\n"
                               "  [ VORLIX ]\t\n"
                               "Params =text:7 old\n";
    struct Case {
        const char *what;
        std::string file; // the profile before the run
        std::function<void(ProfileSaveTest &)> arrange;
        std::function<void(const fs::path &target)> run;
        std::vector<std::string> after; // what the profile may hold afterwards
        std::string reason;             // the message's reason; empty: no message
    };
    const std::vector<Case> cases = {
        {"a byte-order mark", mark + stored, {}, run_once_here, {mark + saved}, ""},
        {"blanks around section names and keys",
         blanks,
         {},
         run_once_here,
         {"[VORLIX] \n"
          " HashAlg = data:02000000\n"
          "\tDispWord\t=\tdata:00000000\n"
          "  [ VORLIX ]\t\n"
          "Params =text:6 new\n"},
         ""},
        {"comments and unknown lines kept byte for byte in their place",
         by_hand,
         {},
         run_once_here,
         {"; written by hand\r\n"
          "[VORLIX]\r\n"
          "# the algorithm\r\n"
          "HashAlg=data:02000000\r\n"
          "key=plain\r\n"
          "DispWord=data:00000000\r\n"
          "\x01\xff not a line of ours\r\n"
          "Params=text:6 new\r\n"
          "\r\n"
          "[broken\r\n"
          "Params=text:under a bad section\r\n"
          "[Other]\r\n"
          "width=data:2A\r\n"
          "no line end"},
         ""},
        {"a link, relative then absolute, into a dotfiles folder: kept, its target saved",
         stored,
         link_through_dotfiles,
         run_once_here,
         {saved},
         ""},
        {"a read-only file",
         stored,
         [](ProfileSaveTest &t) { ::chmod(t.profile().c_str(), 0400); },
         run_once_here,
         {stored},
         "the file is read-only"},
        {"a read-only folder",
         stored,
         [](ProfileSaveTest &t) { ::chmod(t.config().c_str(), 0500); },
         run_once_here,
         {stored},
         "the folder is read-only"},
        {"a link to a read-only file: the message names the link",
         stored,
         [&](ProfileSaveTest &t) {
             link_through_dotfiles(t);
             ::chmod((t.dotfiles() / "VORLIX.ini").c_str(), 0400);
         },
         run_once_here,
         {stored},
         "the file is read-only"},
        {"a full disk halfway through the new file",
         stored,
         {},
         [&](const fs::path &) {
             fail_next_save(SaveStep::write, saved.size() / 2);
             run_once();
         },
         {stored},
         std::strerror(ENOSPC)},
        {"a file system without locks: saved all the same",
         stored,
         {},
         [](const fs::path &) {
             fail_next_save(SaveStep::lock);
             run_once();
         },
         {saved},
         ""},
        {"killed before its new file is locked",
         stored,
         {},
         killed_at(SaveStep::lock),
         {stored},
         ""},
        {"killed halfway through writing",
         stored,
         {},
         killed_at(SaveStep::write, saved.size() / 2),
         {stored},
         ""},
        {"killed before the rename", stored, {}, killed_at(SaveStep::rename), {stored}, ""},
        {"killed after the rename", stored, {}, killed_at(SaveStep::syncFolder), {saved}, ""},
        {"killed through a link",
         stored,
         link_through_dotfiles,
         killed_at(SaveStep::rename),
         {stored},
         ""},
        {"stopped before the rename while another run saves: both files whole, the later stays",
         stored,
         {},
         stopped_at(SaveStep::rename, true),
         {saved},
         ""},
        {"stopped before its new file is locked while another run starts: made anew",
         stored,
         {},
         stopped_at(SaveStep::lock, false),
         {saved},
         ""},
        {"two saving at once, over and over, while a third starts",
         stored,
         {},
         two_saving_at_once,
         {saved, saved_with("5 other seed")},
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(profile(), c.file);
        ::chmod(profile().c_str(), 0600);
        if (c.arrange) {
            c.arrange(*this);
        }
        const fs::path target = fs::canonical(profile());
        const ino_t inode = inode_of(target);
        const auto layout = layout_of(scratch());

        ::testing::internal::CaptureStderr();
        c.run(target);
        const std::string message = ::testing::internal::GetCapturedStderr();

        const std::string held = read_bytes(target);
        EXPECT_NE(std::find(c.after.begin(), c.after.end(), held), c.after.end())
            << "the profile holds " << hex(held, 400);
        if (held == c.file) {
            EXPECT_EQ(inode_of(target), inode) << "replaced by a copy of itself";
        }
        EXPECT_EQ(layout_of(scratch()), layout) << "files, links or modes changed";
        const std::string expected = c.reason.empty()
                                         ? ""
                                         : std::string(program_invocation_short_name) +
                                               ": settings not saved to " + profile().string() +
                                               ": " + c.reason + "\n";
        EXPECT_EQ(message, expected);

        ::chmod(config().c_str(), 0700);
        fs::remove_all(config());
        fs::remove_all(dotfiles());
        fs::create_directory(config());
        ::chmod(config().c_str(), 0700);
    }
}

// Root saving a user's profile, as when it runs the program with the
// user's XDG_CONFIG_HOME or through a link to the user's file: the new file
// is the user's, with the old one's group and mode; where they cannot be
// given, the old file stays as it was. A save killed once its new file was
// the user's leaves nothing for long: the next start removes it.
TEST_F(ProfileSaveTest, SaveByRootKeepsTheOwnerGroupAndMode) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root gives a file to another user";
    }
    struct Case {
        const char *what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool linked; // the profile a link into the user's dotfiles folder
        std::function<void(const fs::path &target)> run;
        std::string after;
        std::string reason; // the message's; empty: none
    };
    const Case cases[] = {
        {"a user's file, 0640", 1234, 1234, 0640, false, run_once_here, saved, ""},
        {"a user's file through a link", 1234, 1235, 0604, true, run_once_here, saved, ""},
        {"root's file in a user's group, 0660", 0, 1234, 0660, false, run_once_here, saved, ""},
        {"killed once the new file is the user's", 1234, 1234, 0640, false,
         killed_at(SaveStep::write, saved.size() / 2), stored, ""},
        {"the owner cannot be given: left as it was", 1234, 1234, 0640, false,
         [](const fs::path &) {
             fail_next_save(SaveStep::keepOwner);
             run_once();
         },
         stored, "cannot keep its owner and group: " + std::string(std::strerror(EPERM))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(profile(), stored);
        if (c.linked) {
            link_through_dotfiles(*this);
        }
        const fs::path target = fs::canonical(profile());
        ASSERT_EQ(::chown(target.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        const std::string ownership = ownership_of(target);
        const auto layout = layout_of(scratch());

        ::testing::internal::CaptureStderr();
        c.run(target);
        const std::string message = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(read_bytes(target), c.after) << "the profile holds " << hex(read_bytes(target));
        EXPECT_EQ(ownership_of(target), ownership);
        EXPECT_EQ(layout_of(scratch()), layout) << "files, links, owners or modes changed";
        EXPECT_EQ(message, c.reason.empty() ? ""
                                            : std::string(program_invocation_short_name) +
                                                  ": settings not saved to " + profile().string() +
                                                  ": " + c.reason + "\n");

        fs::remove_all(config());
        fs::remove_all(dotfiles());
        fs::create_directory(config());
        ::chmod(config().c_str(), 0700);
    }
}

// A profile that has another hard link is replaced as any other, by a whole
// new file with its owner and mode: the other name keeps the old text. (To
// write the file in place would keep the link but could leave half a file.)
TEST_F(ProfileSaveTest, HardLinkedProfileIsReplacedWholeAndTheOtherNameKeepsTheOldText) {
    write_bytes(profile(), stored);
    ::chmod(profile().c_str(), 0640);
    fs::create_directory(dotfiles());
    fs::create_hard_link(profile(), dotfiles() / "VORLIX.ini");
    const std::string ownership = ownership_of(profile());
    run_once();
    EXPECT_EQ(read_bytes(profile()), saved);
    EXPECT_EQ(ownership_of(profile()), ownership);
    EXPECT_EQ(fs::hard_link_count(profile()), 1u);
    EXPECT_EQ(read_bytes(dotfiles() / "VORLIX.ini"), stored);
    EXPECT_EQ(fs::hard_link_count(dotfiles() / "VORLIX.ini"), 1u);
    EXPECT_EQ(temporaries_beside(profile()), 0u);
}

// The keys of a window's run, as the settings write them at its end.
constexpr const char *windowKeys[] = {"HashAlg", "DispWord", "Params"};

// A window's run over windowKeys: made, it reads each key (a key that is
// missing reads as "0"); closed, it writes every key, the user's value
// where the user changed it and else the one it read, as the settings do.
class WindowRun {
  public:
    WindowRun() : handle_(PrfOpenProfile(anchor, "VORLIX.ini")) {
        EXPECT_NE(handle_, NULLHANDLE);
        for (const char *key : windowKeys) {
            char value[64];
            PrfQueryProfileString(handle_, "VORLIX", key, "0", value, sizeof value);
            values_.emplace_back(key, value);
        }
    }

    void change(const std::string &key, const std::string &value) {
        for (auto &[name, held] : values_) {
            held = name == key ? value : held;
        }
    }

    void close() {
        for (const auto &[key, value] : values_) {
            EXPECT_TRUE(PrfWriteProfileString(handle_, "VORLIX", key.c_str(), value.c_str()));
        }
        EXPECT_TRUE(PrfCloseProfile(handle_));
    }

  private:
    HINI handle_;
    std::vector<std::pair<std::string, std::string>> values_;
};

using Changes = std::vector<std::pair<std::string, std::string>>;

// Two windows open at once, each closing after the user changed some of
// its options, in either order: a key a window wrote as it read it keeps
// what the file holds at that window's close, so that neither window's
// changes are lost, nor what was changed on disk meanwhile; of a key both
// changed, the later close's value stays.
TEST_F(ProfileSaveTest, TwoWindowsClosingInEitherOrderKeepBothWindowsChanges) {
    const std::string before = "[VORLIX]\nHashAlg=text:1\nDispWord=text:1\nParams=text:7 old\n";
    struct Case {
        const char *what;
        std::string file; // before the windows open
        Changes first;    // the user's, in the window opened first
        Changes second;   // in the other
        // What changes on disk while both are open.
        std::function<void(ProfileSaveTest &)> meanwhile;
        // The profile once both have closed: the first first, then the second first.
        std::string afterFirstThenSecond;
        std::string afterSecondThenFirst;
    };
    const std::string both = "[VORLIX]\nHashAlg=text:2\nDispWord=text:0\nParams=text:6 new\n";
    const Case cases[] = {
        {"each changes keys of its own",
         before,
         {{"HashAlg", "2"}},
         {{"Params", "6 new"}, {"DispWord", "0"}},
         {},
         both,
         both},
        {"both change one key: the later close's value",
         before,
         {{"Params", "5 first"}},
         {{"Params", "5 second"}},
         {},
         "[VORLIX]\nHashAlg=text:1\nDispWord=text:1\nParams=text:5 second\n",
         "[VORLIX]\nHashAlg=text:1\nDispWord=text:1\nParams=text:5 first\n"},
        {"one changes nothing",
         before,
         {},
         {{"HashAlg", "2"}},
         {},
         "[VORLIX]\nHashAlg=text:2\nDispWord=text:1\nParams=text:7 old\n",
         "[VORLIX]\nHashAlg=text:2\nDispWord=text:1\nParams=text:7 old\n"},
        {"edited by hand meanwhile: a comment, a key neither changed, another application",
         before,
         {{"HashAlg", "2"}},
         {},
         [](ProfileSaveTest &t) {
             write_bytes(t.profile(), "; by hand\n[VORLIX]\nHashAlg=text:1\nDispWord=text:0\n"
                                      "Params=text:7 old\n[Other]\nk=text:v\n");
         },
         "; by hand\n[VORLIX]\nHashAlg=text:2\nDispWord=text:0\nParams=text:7 old\n"
         "[Other]\nk=text:v\n",
         "; by hand\n[VORLIX]\nHashAlg=text:2\nDispWord=text:0\nParams=text:7 old\n"
         "[Other]\nk=text:v\n"},
        {"a key neither changed removed by hand meanwhile stays removed",
         before,
         {{"HashAlg", "2"}},
         {{"Params", "6 new"}},
         [](ProfileSaveTest &t) {
             write_bytes(t.profile(), "[VORLIX]\nHashAlg=text:1\nParams=text:7 old\n");
         },
         "[VORLIX]\nHashAlg=text:2\nParams=text:6 new\n",
         "[VORLIX]\nHashAlg=text:2\nParams=text:6 new\n"},
        {"the file removed meanwhile: made anew with the changes",
         before,
         {{"Params", "6 new"}},
         {},
         [](ProfileSaveTest &t) { fs::remove(t.profile()); },
         "[VORLIX]\nParams=text:6 new\n",
         "[VORLIX]\nParams=text:6 new\n"},
    };
    for (const Case &c : cases) {
        for (const bool first_closes_first : {true, false}) {
            SCOPED_TRACE(std::string(c.what) +
                         (first_closes_first ? ", the first closing first" : ", the second first"));
            write_bytes(profile(), c.file);
            ::chmod(profile().c_str(), 0600);
            WindowRun first;
            WindowRun second;
            for (const auto &[key, value] : c.first) {
                first.change(key, value);
            }
            for (const auto &[key, value] : c.second) {
                second.change(key, value);
            }
            if (c.meanwhile) {
                c.meanwhile(*this);
            }
            (first_closes_first ? first : second).close();
            (first_closes_first ? second : first).close();
            const std::string expected =
                first_closes_first ? c.afterFirstThenSecond : c.afterSecondThenFirst;
            EXPECT_EQ(read_bytes(profile()), expected)
                << "the profile holds " << hex(read_bytes(profile()), 200);
            EXPECT_EQ(temporaries_beside(profile()), 0u);
        }
    }
}

// Two runs saving at the same moment, over and over, each changing a key of
// its own and writing the other's as it read it: no save ever takes back
// the other run's last change, as each merges into what the save before it
// left. Each run finds its own key as it saved it.
TEST_F(ProfileSaveTest, RunsSavingAtOnceLoseNoChange) {
    write_bytes(profile(), "[VORLIX]\nA=text:0\nB=text:0\n");
    constexpr int saves = 30;
    const auto saver = [](const std::string &own) {
        return in_child([own] {
            for (int i = 1; i <= saves; ++i) {
                const HINI profile = PrfOpenProfile(anchor, "VORLIX.ini");
                ASSERT_NE(profile, NULLHANDLE);
                std::vector<std::pair<std::string, std::string>> values;
                for (const char *key : {"A", "B"}) {
                    char value[16];
                    PrfQueryProfileString(profile, "VORLIX", key, "", value, sizeof value);
                    values.emplace_back(key, value);
                }
                for (auto &[key, value] : values) {
                    if (key == own) {
                        ASSERT_EQ(value, std::to_string(i - 1)) << own << ", before save " << i;
                        value = std::to_string(i);
                    }
                    PrfWriteProfileString(profile, "VORLIX", key.c_str(), value.c_str());
                }
                ASSERT_TRUE(PrfCloseProfile(profile));
            }
        });
    };
    const pid_t runs[] = {saver("A"), saver("B")};
    for (const pid_t run : runs) {
        const int status = wait_for(run);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    EXPECT_EQ(read_bytes(profile()), "[VORLIX]\nA=text:30\nB=text:30\n");
}

} // namespace

// What the application tests share: a fresh profile folder for every test
// on a fresh headless desktop, the main dialog made as main makes it, and
// a message loop that stops where main's would.
#pragma once

#include "globals/globals.h"
#include "globals/session.h"
#include "platform/api/pmwin.h"
#include "platform/backends/headless/headless.h"
#include "settings/choices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace apptest {

// Runs vorlix_main as main does when the desktop starts the program:
// without arguments.
int run_main();

// The passphrase that the engine gives for parameters and secret, under
// algorithm unless the parameters name theirs, in form: what the dialog
// must show. A failed check when the parameters are no challenge or give
// no passphrase.
std::string engine_passphrase(const char *parameters, const char *secret,
                              Algorithm algorithm = Algorithm::md5, Form form = Form::words);

// The fields of the settings as the profile stores them.
struct StoredSettings {
    std::uint32_t hashAlg = 0;
    std::uint32_t appendStr = 0;
    std::int32_t dispWord = 1;
    std::int32_t autoDecrement = 0;
    POINTL position{100, 100};
    std::string params;
};

// The profile file that the settings write for these fields: application
// "VORLIX" with its six keys in their order.
std::string profile_text(const StoredSettings &settings);

// $XDG_CONFIG_HOME is a new empty folder for each test, removed afterwards;
// the headless desktop starts fresh.
class ProfileFolderTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path profilePath() const { return folder / "VORLIX.ini"; }
    void storeProfile(const std::string &text) const;
    void storeProfile(const StoredSettings &settings) const {
        storeProfile(profile_text(settings));
    }
    // The profile file's bytes, or nothing when there is none.
    std::optional<std::string> profileFile() const;

    platform::HeadlessBackend &desktop = platform::headless();
    std::filesystem::path folder;
};

// A message that reached the dialog procedure, as the test recorded it.
struct Seen {
    ULONG message;
    USHORT id; // WM_COMMAND and WM_CONTROL: the low word of mp1
    bool operator==(const Seen &) const = default;
};
std::ostream &operator<<(std::ostream &out, const Seen &seen);

// The main dialog over MainDialogProc, made as a window run makes it: its
// session (anchor block, queue, settings loading the profile), then the
// dialog.
class MainDialogTest : public ProfileFolderTest {
  protected:
    void TearDown() override;

    void start();
    // Dispatches the waiting messages in order, as main's loop does, and
    // stops at WM_QUIT without dispatching what follows it. True when
    // WM_QUIT came.
    bool pump();
    // The run's end: the session goes (the settings, writing the profile,
    // then the queue and the anchor block).
    void finish();

    HWND item(ULONG id) const { return WinWindowFromID(dialog(), id); }
    HWND dialog() const { return mainWindow; }
    // An item's text as the program reads it (up to 127 characters).
    std::string text(ULONG id) const;
    void setText(ULONG id, const std::string &text) const;
    int checked(ULONG id) const;
    // The user's actions, each followed by a pump.
    void click(ULONG id);
    void type(ULONG id, const std::string &text);
    void paste(ULONG id, const std::string &text);
    void press(platform::Key key);
    // The desktop's clock moves on by ms (timers fall due), then a pump.
    void wait(platform::Milliseconds ms);
    // Every message the dialog procedure got since start, WM_INITDLG
    // included.
    const std::vector<Seen> &seen() const;

    std::optional<Session> session;
    bool quit = false; // pump has met WM_QUIT
};

} // namespace apptest

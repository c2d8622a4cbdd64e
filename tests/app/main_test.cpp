// Whole runs of main, scripted on the headless desktop the way a person
// would drive the program.
#include "tests/app/app_fixture.h"

#include "globals/globals.h"
#include "resources/otpdlg2.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fstream>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace apptest {
namespace {

using platform::HeadlessBackend;

class MainRun : public ProfileFolderTest {
  protected:
    // Runs main with the script; the run must use up every step.
    int run(std::vector<HeadlessBackend::Step> steps) {
        desktop.script(std::move(steps));
        const int status = run_main();
        EXPECT_EQ(desktop.stepsLeft(), 0u);
        EXPECT_FALSE(desktop.ranOut()) << "the program waited for input the script did not give";
        EXPECT_EQ(appAnchor, NULLHANDLE);
        EXPECT_EQ(appSettings, nullptr);
        EXPECT_EQ(mainWindow, NULLHANDLE);
        return status;
    }

    static HWND item(ULONG id) { return WinWindowFromID(mainWindow, id); }
    static std::string text(HeadlessBackend &d, ULONG id) { return d.text(item(id)); }
};

// The passphrase of "499 ke1234" with the secret "This is a test.", MD5,
// as six words: computed with Python's hashlib and the RFC 2289 dictionary.
constexpr const char *passphrase499 = "BOND FOGY DRAB NE RISE MART";

TEST_F(MainRun, ComputesCopiesAndClosesWithEscape) {
    const StoredSettings stored{1, 0, 1, 1, {300, 200}, "499 ke1234"};
    storeProfile(stored);
    const std::string stored_text = profile_text(stored);

    const int status = run({
        [&](HeadlessBackend &d) {
            // The dialog shows the stored settings.
            ASSERT_NE(mainWindow, NULLHANDLE);
            EXPECT_EQ(d.dialog(DLG_MAIN), mainWindow);
            EXPECT_TRUE(d.isVisible(mainWindow));
            EXPECT_EQ(d.position(mainWindow).x, 300);
            EXPECT_EQ(d.position(mainWindow).y, 200);
            EXPECT_EQ(d.title(mainWindow), "OTP One-Time Passphrase Generator");
            EXPECT_EQ(d.checkState(item(RB_MD5)), 1);
            EXPECT_EQ(d.checkState(item(CK_AUTODECREMENT)), 1);
            EXPECT_EQ(text(d, EF_PARAMS), "499 ke1234");
            d.type(item(EF_SECRET), "This is a test.");
            d.click(item(PB_COMPUTE));
        },
        [&](HeadlessBackend &d) {
            EXPECT_EQ(text(d, EF_PASSPHRASE), passphrase499);
            EXPECT_EQ(text(d, EF_PARAMS), "498 ke1234");
            EXPECT_EQ(text(d, EF_SECRET), "");
            d.click(item(RB_LF));
            d.click(item(PB_COPY));
        },
        [&](HeadlessBackend &d) {
            EXPECT_EQ(d.clipboardContents(), std::string(passphrase499) + "\n");
            EXPECT_EQ(profileFile(), stored_text) << "the profile is written only at the end";
            d.pressEscape();
        },
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(profileFile(), profile_text(StoredSettings{1, 2, 1, 1, {300, 200}, "498 ke1234"}));
    // The clipboard outlives the program.
    EXPECT_EQ(desktop.clipboardContents(), std::string(passphrase499) + "\n");
}

TEST_F(MainRun, EveryCloseRouteEndsWithStatusZeroAndTheSameProfile) {
    const struct {
        const char *name;
        HeadlessBackend::Step close;
    } routes[] = {
        {"exit button", [](HeadlessBackend &d) { d.click(item(PB_EXIT)); }},
        {"escape key", [](HeadlessBackend &d) { d.pressEscape(); }},
        {"system menu", [](HeadlessBackend &d) { d.closeFromSystemMenu(mainWindow); }},
    };
    for (const auto &route : routes) {
        SCOPED_TRACE(route.name);
        storeProfile(StoredSettings{0, 0, 1, 0, {100, 100}, "5 seed"});
        const int status = run({
            [](HeadlessBackend &d) {
                d.click(item(RB_SHA1));
                d.click(item(RB_HEX));
                d.type(item(EF_PARAMS), "0");
                d.dragFrame(mainWindow, 40, 30);
            },
            route.close,
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(profileFile(), profile_text(StoredSettings{2, 0, 0, 0, {40, 30}, "5 seed0"}));
    }
}

TEST_F(MainRun, AQuitFromElsewhereStillWritesTheProfile) {
    storeProfile(StoredSettings{0, 0, 1, 0, {250, 150}, "499 ke1234"});
    const int status = run({
        [](HeadlessBackend &d) {
            d.click(item(RB_MD5));
            d.type(item(EF_PARAMS), "x");
            WinPostMsg(mainWindow, WM_QUIT, MPVOID, MPVOID);
        },
    });
    EXPECT_EQ(status, 0);
    // Options as they stand; position and parameters as loaded.
    EXPECT_EQ(profileFile(), profile_text(StoredSettings{1, 0, 1, 0, {250, 150}, "499 ke1234"}));
}

// A profile that cannot be opened: the run says why once on standard
// error, the status line says at start that the settings will not be kept,
// and the run goes on with the defaults.
TEST_F(MainRun, WithoutAProfileTheRunUsesTheDefaultsAndEndsNormally) {
    // A file where the profile folder should be: the profile cannot be made.
    const std::filesystem::path blocker = folder / "not-a-folder";
    std::ofstream(blocker) << "x";
    setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);

    ::testing::internal::CaptureStderr();
    const int status = run({
        [](HeadlessBackend &d) {
            EXPECT_EQ(text(d, ST_STATUS), "Your settings will not be kept: see the terminal.");
            // The defaults of a profile that cannot be opened.
            EXPECT_EQ(d.checkState(item(RB_MD4)), 1);
            EXPECT_EQ(d.checkState(item(RB_WORDS)), 1);
            EXPECT_EQ(d.checkState(item(RB_NONE)), 1);
            EXPECT_EQ(d.checkState(item(CK_AUTODECREMENT)), 1);
            EXPECT_EQ(d.position(mainWindow).x, 100);
            EXPECT_EQ(d.position(mainWindow).y, 100);
            EXPECT_EQ(text(d, EF_PARAMS), "");
            d.type(item(EF_PARAMS), "99 test");
            d.type(item(EF_SECRET), "This is a test.");
            d.click(item(PB_COMPUTE));
        },
        [](HeadlessBackend &d) {
            EXPECT_EQ(text(d, EF_PASSPHRASE), "NOTE OUT IBIS SINK NAVE MODE");
            EXPECT_EQ(text(d, EF_PARAMS), "98 test");
            d.pressEscape();
        },
    });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string(program_invocation_short_name) + ": settings not read from " +
                  (blocker / "VORLIX.ini").string() + ": " + std::strerror(ENOTDIR) + "\n");
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(blocker));
    EXPECT_FALSE(std::filesystem::exists(profilePath()));
}

TEST_F(MainRun, SettingsThatCannotBeSavedAreNamedOnceAndTheRunEndsNormally) {
    storeProfile(StoredSettings{1, 0, 1, 0, {250, 150}, "499 ke1234"});
    const std::string stored_text = *profileFile();
    std::filesystem::permissions(profilePath(), std::filesystem::perms::owner_read);

    ::testing::internal::CaptureStderr();
    const int status = run({
        [](HeadlessBackend &d) {
            d.click(item(RB_SHA1));
            d.pressEscape();
        },
    });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string(program_invocation_short_name) + ": settings not saved to " +
                  profilePath().string() + ": the file is read-only\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(profileFile(), stored_text);
}

// What main says when it cannot open the display, and where it points.
constexpr const char *noDisplay =
    "vorlix: cannot open the display\n"
    "vorlix: to compute in a terminal, give the challenge: vorlix otp-md5 499 ke1234 "
    "(see vorlix --help)\n";

TEST_F(MainRun, WithoutADisplayItSaysSoAndEndsWithStatusOne) {
    storeProfile(StoredSettings{});
    const std::string stored_text = *profileFile();
    desktop.refuseDisplay();
    ::testing::internal::CaptureStderr();
    const int status = run_main();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), noDisplay);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(appAnchor, NULLHANDLE);
    EXPECT_EQ(appSettings, nullptr);
    EXPECT_EQ(profileFile(), stored_text) << "the profile is not touched";
}

// Runs main in a child process of its own, started afresh, with no
// display: it must have made itself undumpable with no core file all the
// same, since that comes before any window.
[[noreturn]] void run_main_without_a_display() {
    if (prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 1) {
        std::exit(2); // a child of a guarded process would prove nothing
    }
    platform::headless().refuseDisplay();
    const int status = run_main();
    rlimit core{};
    getrlimit(RLIMIT_CORE, &core);
    const bool guarded =
        prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 && core.rlim_cur == 0 && core.rlim_max == 0;
    std::exit(status == 1 && guarded ? 0 : 1);
}

TEST_F(MainRun, GuardsItsMemoryBeforeAnyWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_main_without_a_display(), ::testing::ExitedWithCode(0),
                "^vorlix: cannot open the display\nvorlix: to compute in a terminal");
}

TEST_F(MainRun, WithoutAMessageQueueItSaysSoAndEndsWithStatusOne) {
    // This thread has a queue already, so main cannot make its own.
    const HAB anchor = WinInitialize(0);
    ASSERT_NE(WinCreateMsgQueue(anchor, 0), NULLHANDLE);
    ::testing::internal::CaptureStderr();
    const int status = run_main();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), noDisplay);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(appSettings, nullptr);
    EXPECT_FALSE(std::filesystem::exists(profilePath())) << "no settings were made";
    WinTerminate(anchor); // main has taken the anchor block down already
}

} // namespace
} // namespace apptest

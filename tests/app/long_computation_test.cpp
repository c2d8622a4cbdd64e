// A computation longer than a moment: it runs in slices on a timer while
// the window goes on, shows how far it is, locks what would change it,
// and stops on Escape, on its button and on the close. The desktop's
// clock is simulated: each millisecond it moves on lets one slice run.
#include "tests/app/app_fixture.h"

#include "resources/otpdlg2.h"
#include "settings/otp_settings.h"

#include <algorithm>
#include <functional>
#include <string>

namespace apptest {
namespace {

using platform::Key;

// Long enough for several slices on any machine, short enough to run to
// its end in a test (a fraction of a second with MD4).
constexpr const char *severalSlices = "3000000 x";
// Never at its end within a test.
constexpr const char *endless = "2147483647 x";

constexpr const char *computeLabel = "Compute One-Time Passphrase";
constexpr const char *stopped = "Stopped before the end: nothing was computed or changed.";

// What takes no input while a computation runs, and what still does.
const ULONG lockedControls[] = {EF_PARAMS, EF_SECRET, PB_FETCH,        PB_DECREMENT,
                                RB_WORDS,  RB_HEX,    RB_MD4,          RB_MD5,
                                RB_SHA1,   PB_ABOUT,  CK_AUTODECREMENT};
const ULONG freeControls[] = {PB_COMPUTE, PB_COPY, EF_PASSPHRASE, RB_CR, RB_LF, RB_NONE, PB_EXIT};

class LongComputation : public MainDialogTest {
  protected:
    // Starts the dialog on parameters with the secret typed and an earlier
    // passphrase on show, and clicks Compute.
    void startComputing(const char *parameters, std::uint32_t hash_alg = 0) {
        storeProfile(StoredSettings{hash_alg, 2, 1, 1, {100, 100}, parameters});
        start();
        setText(EF_PASSPHRASE, "EARLIER");
        type(EF_SECRET, "This is a test.");
        click(PB_COMPUTE);
    }
    bool computing() const { return desktop.text(item(PB_COMPUTE)) == "Stop"; }
    std::size_t ticks() const {
        return static_cast<std::size_t>(std::count_if(
            seen().begin(), seen().end(), [](const Seen &s) { return s.message == WM_TIMER; }));
    }
    // The controls that take input now, as "locked" or "free" names them.
    std::vector<ULONG> enabled(const ULONG *ids, std::size_t count) const {
        std::vector<ULONG> on;
        for (std::size_t i = 0; i < count; ++i) {
            if (WinIsWindowEnabled(item(ids[i])) && desktop.isEnabled(item(ids[i]))) {
                on.push_back(ids[i]);
            }
        }
        return on;
    }
    std::vector<ULONG> lockedEnabled() const {
        return enabled(lockedControls, std::size(lockedControls));
    }
    std::vector<ULONG> freeEnabled() const {
        return enabled(freeControls, std::size(freeControls));
    }
    std::string status() const { return desktop.text(item(ST_STATUS)); }
    bool isProgress(const std::string &text, const char *algorithm, const char *sequence) const {
        const std::string start =
            std::string("Computing ") + algorithm + " for sequence " + sequence + ": ";
        const std::string end = "%. Escape stops it.";
        return text.starts_with(start) && text.ends_with(end);
    }
    // Lets the slices run to the end; every status line shown on the way.
    std::vector<std::string> runToTheEnd() {
        std::vector<std::string> shown{status()};
        for (int left = 100000; left > 0 && computing(); --left) {
            wait(1);
            if (shown.back() != status()) {
                shown.push_back(status());
            }
        }
        EXPECT_FALSE(computing()) << "the computation never ended";
        return shown;
    }
};

TEST_F(LongComputation, RunsInSlicesAndEndsAsAShortOneDoes) {
    startComputing(severalSlices);
    ASSERT_TRUE(computing());
    EXPECT_TRUE(isProgress(status(), "MD4", "3000000")) << status();
    EXPECT_EQ(desktop.focused(), item(PB_COMPUTE)) << "Stop has the focus";
    EXPECT_EQ(lockedEnabled(), std::vector<ULONG>{});
    EXPECT_EQ(freeEnabled(), std::vector<ULONG>(std::begin(freeControls), std::end(freeControls)));
    EXPECT_EQ(text(EF_PASSPHRASE), "EARLIER");
    EXPECT_EQ(text(EF_SECRET), "");
    EXPECT_EQ(text(EF_PARAMS), severalSlices);

    const std::vector<std::string> shown = runToTheEnd();
    EXPECT_GE(ticks(), 2u) << "more than one slice ran on the timer";
    ASSERT_GE(shown.size(), 2u);
    for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
        EXPECT_TRUE(isProgress(shown[i], "MD4", "3000000")) << shown[i];
    }
    // As a computation that never needed slices ends.
    EXPECT_EQ(text(EF_PASSPHRASE),
              engine_passphrase(severalSlices, "This is a test.", Algorithm::md4));
    EXPECT_EQ(text(EF_PARAMS), "2999999 x");
    EXPECT_EQ(shown.back(), "Computed MD4 for sequence 3000000, as six words; 2999999 is next.");
    EXPECT_EQ(desktop.text(item(PB_COMPUTE)), computeLabel);
    EXPECT_EQ(desktop.focused(), item(PB_COPY));
    EXPECT_EQ(lockedEnabled(),
              std::vector<ULONG>(std::begin(lockedControls), std::end(lockedControls)));
    const std::size_t slices = ticks();
    wait(100);
    EXPECT_EQ(ticks(), slices) << "the timer stopped with the work";
}

TEST_F(LongComputation, AShortOneNeedsNoSlice) {
    startComputing("499 ke1234", 1);
    EXPECT_FALSE(computing());
    EXPECT_EQ(ticks(), 0u);
    EXPECT_EQ(text(EF_PASSPHRASE), "BOND FOGY DRAB NE RISE MART");
    EXPECT_EQ(desktop.text(item(PB_COMPUTE)), computeLabel);
    EXPECT_EQ(lockedEnabled(),
              std::vector<ULONG>(std::begin(lockedControls), std::end(lockedControls)));
}

// However it is stopped, nothing changes but the secret, emptied at the
// start, and the status line says it was stopped.
TEST_F(LongComputation, StopsOnEscapeAndOnItsButton) {
    const struct {
        const char *name;
        std::function<void(platform::HeadlessBackend &, HWND)> stop;
        Seen message;
    } cases[] = {
        {"Escape", [](auto &d, HWND) { d.pressEscape(); }, {WM_COMMAND, DID_CANCEL}},
        {"a click on Stop", [](auto &d, HWND stop) { d.click(stop); }, {WM_COMMAND, PB_COMPUTE}},
        {"Space on Stop", [](auto &d, HWND) { d.pressSpace(); }, {WM_COMMAND, PB_COMPUTE}},
        {"Enter on Stop", [](auto &d, HWND) { d.pressEnter(); }, {WM_COMMAND, PB_COMPUTE}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startComputing(endless);
        wait(1);
        wait(1);
        ASSERT_TRUE(computing());
        c.stop(desktop, item(PB_COMPUTE));
        pump();
        EXPECT_EQ(seen().back(), c.message);
        EXPECT_FALSE(computing());
        EXPECT_EQ(status(), stopped);
        EXPECT_EQ(text(EF_PARAMS), endless);
        EXPECT_EQ(text(EF_PASSPHRASE), "EARLIER");
        EXPECT_EQ(text(EF_SECRET), "");
        EXPECT_EQ(desktop.text(item(PB_COMPUTE)), computeLabel);
        EXPECT_EQ(desktop.focused(), item(EF_SECRET)) << "ready for the secret again";
        EXPECT_EQ(lockedEnabled(),
                  std::vector<ULONG>(std::begin(lockedControls), std::end(lockedControls)));
        const std::size_t slices = ticks();
        wait(100);
        EXPECT_EQ(ticks(), slices);
        EXPECT_FALSE(quit) << "Escape stopped the work, not the program";
        // The next Escape closes the window, as ever.
        press(Key::escape);
        EXPECT_TRUE(quit);
        finish();
        quit = false;
    }
}

// The close stops the computation and ends the program as ever: the
// parameters are stored as they are, not lowered.
TEST_F(LongComputation, TheCloseStopsItAndTheRunEndsAsEver) {
    const struct {
        const char *name;
        std::function<void(platform::HeadlessBackend &, HWND)> close;
    } cases[] = {
        {"the system menu", [](auto &d, HWND frame) { d.closeFromSystemMenu(frame); }},
        {"the Exit button", [](auto &d, HWND frame) { d.click(d.controlOf(frame, PB_EXIT)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startComputing(endless);
        wait(1);
        ASSERT_TRUE(computing());
        c.close(desktop, dialog());
        ASSERT_TRUE(pump());
        EXPECT_STREQ(appSettings->getParams(), endless);
        finish();
        quit = false;
        EXPECT_EQ(profileFile(), profile_text(StoredSettings{0, 2, 1, 1, {100, 100}, endless}));
    }
}

// While it runs, what would change the computation takes no input, and
// nothing of it comes later; the line end, Copy and the passphrase field
// still work.
TEST_F(LongComputation, WhatWouldChangeItTakesNoInputMeanwhile) {
    startComputing(endless);
    ASSERT_TRUE(computing());
    const std::size_t before = seen().size();
    desktop.click(item(RB_HEX));
    desktop.click(item(RB_SHA1));
    desktop.click(item(CK_AUTODECREMENT));
    desktop.click(item(PB_DECREMENT));
    desktop.click(item(PB_FETCH));
    desktop.click(item(PB_ABOUT));
    desktop.type(item(EF_PARAMS), "9");
    desktop.type(item(EF_SECRET), "x");
    wait(1);
    EXPECT_EQ(text(EF_PARAMS), endless);
    EXPECT_EQ(text(EF_SECRET), "");
    EXPECT_EQ(checked(RB_HEX), 0);
    EXPECT_EQ(checked(RB_SHA1), 0);
    EXPECT_EQ(checked(CK_AUTODECREMENT), 1);
    for (auto it = seen().begin() + static_cast<std::ptrdiff_t>(before); it != seen().end(); ++it) {
        EXPECT_EQ(it->message, WM_TIMER) << *it;
    }
    click(RB_CR);
    EXPECT_EQ(appSettings->getAppendStr(), 1u);
    click(PB_COPY);
    EXPECT_EQ(desktop.clipboardContents(), std::optional<std::string>("EARLIER\r"));
    EXPECT_TRUE(computing());

    press(Key::escape);
    EXPECT_EQ(checked(RB_HEX), 0) << "nothing was kept for later";
    EXPECT_EQ(appSettings->getDispWord(), 1);
    EXPECT_EQ(appSettings->getHashAlg(), 0u);
    EXPECT_EQ(text(EF_PARAMS), endless);
}

// Clicks that came with Compute, before the lock, are undone: the buttons
// had checked themselves, but the work goes on with the choices it started
// from, and its passphrase belongs to what shows.
TEST_F(LongComputation, InputThatCameWithComputeIsUndone) {
    storeProfile(StoredSettings{0, 0, 1, 0, {100, 100}, severalSlices});
    start();
    type(EF_SECRET, "This is a test.");
    desktop.click(item(PB_COMPUTE));
    desktop.click(item(RB_HEX));
    desktop.click(item(RB_MD5));
    desktop.click(item(CK_AUTODECREMENT));
    pump();
    ASSERT_TRUE(computing());
    EXPECT_EQ(checked(RB_HEX), 0);
    EXPECT_EQ(checked(RB_WORDS), 1);
    EXPECT_EQ(checked(RB_MD4), 1);
    EXPECT_EQ(checked(RB_MD5), 0);
    EXPECT_EQ(checked(CK_AUTODECREMENT), 0);
    EXPECT_EQ(text(EF_PARAMS), severalSlices);
    runToTheEnd();
    EXPECT_EQ(text(EF_PASSPHRASE),
              engine_passphrase(severalSlices, "This is a test.", Algorithm::md4));
    EXPECT_EQ(text(EF_PARAMS), severalSlices) << "no decrement";
}

} // namespace
} // namespace apptest
